#pragma once

#include "casefile.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <memory>

class SourceEditor;
class TEditForm;

// The oracle: a plain QPlainTextEdit, set up as the editor is.
class Oracle : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Qt keeps in the view's offset the part of a pixel an earlier scroll left
    // over (it drops it only where the block the view started at is gone), and
    // rounds the caret's place with it one way or the other: a row may then be
    // told a pixel above or below where a plain-text editor, whose rows start
    // on whole pixels, shows it. That part and the part of a pixel its rows'
    // natural height falls short of their height may add up to a whole pixel:
    // the offset is whole then, but the rows are a pixel low. And scrolled down
    // to a row inside a block, Qt stops at the foot of the row above as its
    // glyphs measure it, by whole pixels cut toward zero: that row then starts a
    // pixel into the view, where the editor's, at a piece's start, starts at the
    // top. Wherever the view
    // does not start at its top row's top, the oracle is not exact, and a caret
    // a pixel higher or lower is where it shows its own.
    bool showsCaretAt(const QRect &rect) const;

protected:
    // Qt's copy turns no-break spaces into spaces; a plain-text editor keeps
    // every character as it is, and so does the editor: here the oracle is
    // wrong, and its copy is made to keep them too.
    QMimeData *createMimeDataFromSelection() const override;
    // Qt's Return on an empty line records a second undo step that changes
    // nothing: one Ctrl+Z then seems to do nothing, one Ctrl+Y brings back no
    // line, and the text stays modified. In a plain-text editor one Enter is one
    // step, as in the editor: here too the oracle is wrong, and its Return is
    // made one step. Qt's Shift+Return inserts U+2028, which a page keeps as a
    // character of its own: a plain-text editor of pages breaks the line there,
    // as the editor does, and so does the oracle's.
    void keyPressEvent(QKeyEvent *event) override;
};

// A document window and the oracle side by side, the same size, font and
// wrapping, on the same text; every operation goes to both.
class Session
{
public:
    explicit Session(const Case &setup);
    ~Session();

    // Applies the operation to both and compares them. Empty where they agree,
    // else what differs: "<what>: <detail>". Full: also the caret's rectangle,
    // the scroll bar and where each row starts.
    QString step(const Operation &operation, bool full);
    QString compare(bool full) const;

    SourceEditor *editor() const;
    QPlainTextEdit *oracle() const { return plain.get(); }
    qsizetype textLength() const;

private:
    void apply(QPlainTextEdit *target, const Operation &operation, bool isEditor);
    void press(QPlainTextEdit *target, const Operation &operation, bool isEditor);
    void pressKey(QPlainTextEdit *target, const Operation &operation, bool isEditor);
    void runCommand(QPlainTextEdit *target, const QString &command, bool isEditor);
    bool startsDrag(QPlainTextEdit *target, const Operation &operation, bool isEditor) const;
    void waitOutTripleClick();

    std::unique_ptr<TEditForm> form;
    std::unique_ptr<Oracle> plain;
    QElapsedTimer sinceDoubleClick;
};

// Any Qt warning ends the run as a divergence at once: a loop that warns for
// ever must not fill the disk. The platform's notes on what it cannot do are no faults.
void installWarningHandler();

// Kinds of difference left out of the comparison: while a fault that shows in
// most sessions is open, a fuzzing run can look past it for others. A session
// takes them from EDITOR_ORACLE_IGNORE (by commas) and writes them in its case,
// from which a replay takes them.
QStringList ignoredByEnvironment();
void setIgnored(const QStringList &kinds);
bool ignored(const QString &what);
