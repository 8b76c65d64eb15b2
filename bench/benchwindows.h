#pragma once

#include "probes.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <memory>

class RecoveryJournal;
class TEditForm;

// A window on screen with the editor a case drives: Veskor's document window
// (with its recovery journal on, in a folder of its own),
// or a bare QPlainTextEdit with Qt's defaults and the same font, standing for
// what Qt alone does.
class BenchWindow
{
public:
    virtual ~BenchWindow();

    virtual QWidget *window() const = 0;
    virtual QPlainTextEdit *editor() const = 0;
    // The document from a file, until the first paint that shows it.
    virtual bool load(const QString &path) = 0;

    // Shown at the document window's design size, active, the editor focused and painted.
    bool show();
    Probes::PaintCounter &paints() { return *paintCounter; }
    bool waitForPaint() { return paintCounter->waitForNext(); }

    // The caret at a position, scrolled into view and painted.
    bool placeCaret(int position);

protected:
    void watchPaints();

private:
    Probes::PaintCounter *paintCounter = nullptr;
};

class VeskorWindow : public BenchWindow
{
public:
    VeskorWindow();
    ~VeskorWindow() override;

    TEditForm &form() const { return *documentWindow; }
    QWidget *window() const override;
    QPlainTextEdit *editor() const override;
    bool load(const QString &path) override;

private:
    std::unique_ptr<TEditForm> documentWindow;
    QTemporaryDir journalFolder;
    std::unique_ptr<RecoveryJournal> journal;
};

class BareWindow : public BenchWindow
{
public:
    BareWindow();

    QWidget *window() const override { return edit.get(); }
    QPlainTextEdit *editor() const override { return edit.get(); }
    bool load(const QString &path) override;
    // What a bare editor does with a text in memory, until painted.
    bool showText(const QString &text);

private:
    std::unique_ptr<QPlainTextEdit> edit;
};

// The file's text, read and decoded the way both sides share.
QString readDocument(const QString &path);
