#pragma once

#include <QAccessibleWidget>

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

    // Makes Qt ask this class for every SourceEditor; once per process, however often called.
    static void installFactory();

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
    SourceEditor *editor() const;
    const QTextDocument &document() const;
    bool inText(int offset) const;
    int documentPosition(int offset) const;
    int textPosition(int documentPosition) const;
    QTextCursor cursorFor(int startOffset, int endOffset) const;
    QString textAround(int offset, QAccessible::TextBoundaryType type, int *startOffset, int *endOffset) const;
};
