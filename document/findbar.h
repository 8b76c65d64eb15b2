#pragma once

#include "textsearch.h"

#include <QWidget>

#include <memory>

class QKeyEvent;
class SourceEditor;
namespace Ui { class FindBar; }

// The find and replace bar below a document window's editor. It searches the
// editor's text as the user reads it and says in itself what it found, never
// in a box of its own.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QWidget *parent = nullptr);
    ~FindBar() override;

    void setEditor(SourceEditor *editor);
    // Shown with the find field focused, holding the selection if that lies on one line.
    void open();
    // The keys a field of the bar keeps for its own text, where the window's menu would otherwise act on the editor.
    static bool isFieldEditKey(const QKeyEvent &key);
    QString status() const;

public slots:
    void findNext();
    void findPrevious();
    void replace();
    void replaceAll();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TextSearch::Options options() const;
    // False, with the bar opened, when there is nothing to look for.
    bool hasNeedle();
    void present(const std::optional<TextSearch::Found> &found, bool forward);
    void showStatus(const QString &text);

    std::unique_ptr<Ui::FindBar> ui;
    SourceEditor *editor = nullptr;
    TextSearch search;
};
