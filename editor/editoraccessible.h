#pragma once

#include <QAccessibleWidget>

#include <memory>

class QTextCursor;
class QTextDocument;
class SourceEditor;

// The editor as screen readers see it: Qt's answers for a plain-text editor,
// counted in positions of the text. Qt's own interface would count the seams
// between the pieces of a long line (see linepieces.h) and read them out as
// line breaks.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface
{
public:
    explicit EditorAccessible(SourceEditor *editor);
    ~EditorAccessible() override;

    // Makes Qt ask this class for every SourceEditor, and tell screen readers of
    // its changes, caret and selection in positions of the text; once per
    // process, however often called.
    static void installFactory();
    // Screen readers are told of the changes to the editor's new document from its length now.
    static void documentAdopted(SourceEditor *editor);

    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;

    int cursorPosition() const override;
    void setCursorPosition(int position) override;

    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    static void sendInTextPositions(QAccessibleEvent *event);
    // Changes are heard only while accessibility is active: the length is taken anew when it becomes so.
    void measure();
    // Qt's event, which counts seams, as a screen reader must get it; null when the text did not change.
    std::unique_ptr<QAccessibleEvent> inTextPositions(QAccessibleEvent *event);

    SourceEditor *editor() const;
    const QTextDocument &document() const;
    bool inText(int offset) const;
    int documentPosition(int offset) const;
    int textPosition(int documentPosition) const;
    QTextCursor cursorFor(int startOffset, int endOffset) const;
    QString textAround(int offset, QAccessible::TextBoundaryType type, int *startOffset, int *endOffset) const;

    // The length of the text as screen readers were last told of it: Qt tells
    // how many characters a change removed, seams included, once they are gone.
    const QTextDocument *toldDocument = nullptr;
    int toldLength = 0;
};
