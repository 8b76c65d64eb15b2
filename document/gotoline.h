#pragma once

#include <QDialog>

#include <memory>

class SourceEditor;
namespace Ui { class GoToLine; }

// Asks for a line number and puts the editor's caret at the start of that
// line. A number out of range, or no number, is told in the prompt, which
// stays open for another.
class GoToLine : public QDialog
{
    Q_OBJECT

public:
    GoToLine(SourceEditor &editor, QWidget *parent);
    ~GoToLine() override;

public slots:
    void accept() override;

private:
    std::unique_ptr<Ui::GoToLine> ui;
    SourceEditor &editor;
    int lines;
};
