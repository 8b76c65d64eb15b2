#include "documentbuilder.h"
#include "linepieces.h"
#include "longlinelayout.h"
#include "mdiedit.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

// The editing operations on a line just below and just above the length from
// which the editor holds a line in pieces: each must give the same result,
// and the rows must be those of the text laid out as one block.
class LongLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editing_data();
    void editing();
    void loadedInPieces();
    void likePlainEditor_data();
    void likePlainEditor();
    void adoptedAtTheEditorsWidth_data();
    void adoptedAtTheEditorsWidth();
    void farMoveShowsCaret_data();
    void farMoveShowsCaret();

private:
    SourceEditor *editor() const { return form->editor(); }
    QTextDocument *document() const { return editor()->document(); }
    const LongLineLayout &layout() const { return *static_cast<LongLineLayout *>(document()->documentLayout()); }
    int caret() const { return int(LinePieces::textPosition(*document(), editor()->textCursor().position())); }
    void placeCaret(int position);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(editor(), Qt::Key(key), modifiers); }
    QList<int> rows() const;
    void showLikeEditor(QPlainTextEdit &plain, const QString &text) const;
    static QList<int> rowsOf(const QPlainTextEdit &plain);
    QList<QTextLine> referenceRows(const QString &text, QTextLayout &reference) const;
    QPoint pointOf(int row, qreal x) const;
    int positionOf(const QString &token, const QString &text) const;
    void run(QPlainTextEdit *target, const QStringList &steps, const QString &text);

    QTemporaryDir settings;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TEditForm> form;
};

namespace {

// Words of a minified page, so that the line wraps at word boundaries; the
// shorter line is the start of the longer one.
QString lineOf(int length)
{
    const QString words = u"<p class=\"tekst\">Беларусь край лясоў і азёр</p><a href=\"/naviny/1.html\">Навіны</a> "_s;
    QString line;
    while (line.size() < length)
        line += words;
    line.truncate(length);
    return line;
}

// What an operation did: the text (LF for each break), the caret, and anything else it must have left.
struct Outcome
{
    QString text;
    int caret;
    QString extra;
};

// A run no row can hold, with no space in it: base64 (which has break
// opportunities after its slashes) or digits (which have none).
QString runOf(int length, bool base64)
{
    const QString letters = base64 ? u"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo+/abcdefgh0123456789"_s : u"0123456789"_s;
    QString run;
    for (int i = 0; run.size() < length; ++i)
        run += letters.at((i * 7 + i / letters.size()) % letters.size());
    return run;
}

}

void LongLinesTest::initTestCase()
{
    QVERIFY(settings.isValid());
    keepQtSettingsIn(settings.path());
}

void LongLinesTest::init()
{
    QVERIFY(freshWindow(dir, form));
    editor()->setFocus();
}

void LongLinesTest::cleanup()
{
    form.reset();
    dir.reset();
}

void LongLinesTest::placeCaret(int position)
{
    QTextCursor cursor(document());
    cursor.setPosition(LinePieces::documentPosition(*document(), position));
    editor()->setTextCursor(cursor);
}

// Where each row the editor shows starts, as positions of the text.
QList<int> LongLinesTest::rows() const
{
    QList<int> starts;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        layout().layOutNow(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            if (i > 0 || !layout().startsOnRowBefore(block))
                starts << int(LinePieces::textPosition(*document(), block.position() + block.layout()->lineAt(i).textStart()));
        }
    }
    return starts;
}

// The rows of the text laid out as one block per line, at the editor's width.
// A plain editor as this one is set up, showing the text at its size.
void LongLinesTest::showLikeEditor(QPlainTextEdit &plain, const QString &text) const
{
    plain.setFrameShape(editor()->frameShape());
    plain.setLineWrapMode(editor()->lineWrapMode());
    plain.setWordWrapMode(editor()->wordWrapMode());
    plain.setVerticalScrollBarPolicy(editor()->verticalScrollBarPolicy());
    plain.setHorizontalScrollBarPolicy(editor()->horizontalScrollBarPolicy());
    plain.setFont(editor()->font());
    plain.document()->setDefaultFont(document()->defaultFont());
    plain.document()->setDocumentMargin(document()->documentMargin());
    plain.setPlainText(text);
    plain.resize(editor()->size());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
}

QList<int> LongLinesTest::rowsOf(const QPlainTextEdit &plain)
{
    QList<int> starts;
    for (QTextBlock block = plain.document()->begin(); block.isValid(); block = block.next()) {
        // A new width leaves the lines out of the view unlaid out until they are asked for.
        plain.document()->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            starts << block.position() + block.layout()->lineAt(i).textStart();
    }
    return starts;
}

QList<QTextLine> LongLinesTest::referenceRows(const QString &text, QTextLayout &reference) const
{
    reference.setText(text);
    reference.setFont(document()->defaultFont());
    reference.setTextOption(document()->defaultTextOption());
    reference.beginLayout();
    const qreal width = editor()->viewport()->width() - 2 * document()->documentMargin();
    QList<QTextLine> lines;
    for (QTextLine line = reference.createLine(); line.isValid(); line = reference.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(document()->documentMargin(), lines.size() * line.height()));
        lines << line;
    }
    reference.endLayout();
    return lines;
}

QPoint LongLinesTest::pointOf(int row, qreal x) const
{
    const qreal height = QFontMetricsF(document()->defaultFont()).lineSpacing();
    return QPoint(qRound(x), qRound(document()->documentMargin() + (row + 0.5) * height));
}

void LongLinesTest::editing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("length");

    const QStringList operations = {
        u"type at the end"_s,         u"undo the typing"_s,        u"backspace in the middle"_s,
        u"delete at the start"_s,     u"insertion undone"_s,       u"select all and copy"_s,
        u"append a line"_s,           u"cut a middle part"_s,      u"End then Home"_s,
        u"Shift+End from the start"_s, u"Down from the start"_s,   u"a word that needs a new row"_s,
        u"Right over a piece's start"_s, u"Left over a piece's start"_s, u"Backspace at a piece's start"_s,
        u"Delete at a piece's end"_s, u"Enter inside a piece"_s,   u"Down and Up keep the column"_s,
        u"End and Home on each row"_s, u"click on each row"_s,      u"triple click"_s,
        u"Enter at middle only"_s, u"Enter at seam only"_s, u"paste two long lines"_s,    u"place of a character"_s,   u"grow by typing"_s,
    };
    for (const QString &operation : operations) {
        QTest::addRow("%s, below", qPrintable(operation)) << operation << LinePieces::longBlock - 96;
        QTest::addRow("%s, above", qPrintable(operation)) << operation << LinePieces::longBlock + 904;
    }
}

void LongLinesTest::editing()
{
    QFETCH(QString, operation);
    QFETCH(int, length);
    const QString line = lineOf(length);
    editor()->loadText(line);
    QTRY_VERIFY(editor()->document()->documentLayout()->documentSize().height() > 2); // shown, and wrapped
    const int middle = length / 2;
    // Where the second piece starts on the longer line; just a place on the shorter.
    const int seam = LinePieces::seams(line).first();
    QTextLayout reference;
    const QList<QTextLine> lines = referenceRows(line, reference);

    const std::map<QString, std::function<Outcome()>> cases = {
        {u"type at the end"_s, [&] {
             placeCaret(length);
             typeText(editor(), u"xy"_s);
             return Outcome{line + u"xy"_s, length + 2, {}};
         }},
        {u"undo the typing"_s, [&] {
             placeCaret(length);
             typeText(editor(), u"xy"_s);
             key(Qt::Key_Z, Qt::ControlModifier);
             return Outcome{line, length, editor()->document()->isModified() ? u"modified"_s : QString()};
         }},
        {u"backspace in the middle"_s, [&] {
             placeCaret(middle);
             key(Qt::Key_Backspace);
             return Outcome{line.left(middle - 1) + line.mid(middle), middle - 1, {}};
         }},
        {u"delete at the start"_s, [&] {
             placeCaret(0);
             key(Qt::Key_Delete);
             return Outcome{line.mid(1), 0, {}};
         }},
        {u"insertion undone"_s, [&] {
             placeCaret(middle);
             form->insertAsPaste(u"<br>"_s);
             const bool inserted = editor()->rawText() == line.left(middle) + u"<br>"_s + line.mid(middle) && caret() == middle + 4;
             key(Qt::Key_Z, Qt::ControlModifier);
             return Outcome{line, middle, inserted ? QString() : u"not inserted"_s};
         }},
        {u"select all and copy"_s, [&] {
             key(Qt::Key_A, Qt::ControlModifier);
             editor()->copySelection();
             return Outcome{line, length, QGuiApplication::clipboard()->text() == line ? QString() : u"copied otherwise"_s};
         }},
        {u"append a line"_s, [&] {
             placeCaret(middle);
             form->AppendLine(u"<p>"_s);
             return Outcome{line + u"\n<p>"_s, length + 4, {}};
         }},
        {u"cut a middle part"_s, [&] {
             editor()->selectCharacter(seam - 5, 10);
             editor()->cutSelection();
             const QString cut = QGuiApplication::clipboard()->text();
             return Outcome{line.left(seam - 5) + line.mid(seam + 5), seam - 5, cut == line.mid(seam - 5, 10) ? QString() : cut};
         }},
        {u"End then Home"_s, [&] {
             placeCaret(0);
             key(Qt::Key_End);
             // End stops at the end of the first row, not of the line.
             const int end = caret();
             key(Qt::Key_Home);
             const int rowEnd = lines.first().textLength();
             return Outcome{line, 0, end == rowEnd || end == rowEnd - 1 ? QString() : u"End went to %1"_s.arg(end)};
         }},
        {u"Shift+End from the start"_s, [&] {
             placeCaret(0);
             key(Qt::Key_End, Qt::ShiftModifier);
             const int end = caret();
             return Outcome{line, end, editor()->selectedRawText() == line.left(end) ? QString() : u"selection differs"_s};
         }},
        {u"Down from the start"_s, [&] {
             placeCaret(0);
             key(Qt::Key_Down);
             return Outcome{line, lines.at(1).textStart(), {}};
         }},
        {u"a word that needs a new row"_s, [&] {
             placeCaret(length);
             const QString word(120, u'w');
             typeText(editor(), u' ' + word);
             // The editor's row count, for its scroll bar, follows the change.
             QTextLayout grown;
             const qsizetype expected = referenceRows(line + u' ' + word, grown).size();
             const qreal counted = editor()->document()->documentLayout()->documentSize().height();
             return Outcome{line + u' ' + word, length + 121, counted == expected ? QString() : u"%1 rows counted"_s.arg(counted)};
         }},
        {u"Right over a piece's start"_s, [&] {
             placeCaret(seam - 1);
             key(Qt::Key_Right);
             key(Qt::Key_Right);
             return Outcome{line, seam + 1, {}};
         }},
        {u"Left over a piece's start"_s, [&] {
             placeCaret(seam + 1);
             key(Qt::Key_Left);
             key(Qt::Key_Left);
             return Outcome{line, seam - 1, {}};
         }},
        {u"Backspace at a piece's start"_s, [&] {
             placeCaret(seam + 1);
             key(Qt::Key_Left);
             key(Qt::Key_Backspace);
             return Outcome{line.left(seam - 1) + line.mid(seam), seam - 1, {}};
         }},
        {u"Delete at a piece's end"_s, [&] {
             placeCaret(seam);
             key(Qt::Key_Delete);
             return Outcome{line.left(seam) + line.mid(seam + 1), seam, {}};
         }},
        {u"Enter inside a piece"_s, [&] {
             placeCaret(middle);
             key(Qt::Key_Return);
             placeCaret(seam);
             key(Qt::Key_Return);
             return Outcome{line.left(seam) + u'\n' + line.mid(seam, middle - seam) + u'\n' + line.mid(middle), seam + 1, {}};
         }},
        {u"Enter at middle only"_s, [&] {
             placeCaret(middle);
             key(Qt::Key_Return);
             return Outcome{line.left(middle) + u'\n' + line.mid(middle), middle + 1, {}};
         }},
        {u"Enter at seam only"_s, [&] {
             placeCaret(seam);
             key(Qt::Key_Return);
             return Outcome{line.left(seam) + u'\n' + line.mid(seam), seam + 1, {}};
         }},
        {u"Down and Up keep the column"_s, [&] {
             const int column = 20;
             placeCaret(column);
             const qreal x = lines.first().cursorToX(column);
             QString wrong;
             for (int row = 1; row < lines.size(); ++row) {
                 key(Qt::Key_Down);
                 if (caret() != lines.at(row).xToCursor(x))
                     wrong += u"down to row %1 at %2; "_s.arg(row).arg(caret());
             }
             for (int row = int(lines.size()) - 2; row >= 0; --row) {
                 key(Qt::Key_Up);
                 if (caret() != lines.at(row).xToCursor(x))
                     wrong += u"up to row %1 at %2; "_s.arg(row).arg(caret());
             }
             return Outcome{line, column, wrong};
         }},
        {u"End and Home on each row"_s, [&] {
             QString wrong;
             for (int row = 0; row < lines.size(); ++row) {
                 const QTextLine &each = lines.at(row);
                 placeCaret(each.textStart() + 3);
                 key(Qt::Key_End);
                 int end = each.textStart() + each.textLength();
                 if (row + 1 < lines.size() && line.at(end - 1).isSpace())
                     --end;
                 if (caret() != end)
                     wrong += u"End on row %1 at %2; "_s.arg(row).arg(caret());
                 placeCaret(each.textStart() + 3);
                 key(Qt::Key_Home);
                 if (caret() != each.textStart())
                     wrong += u"Home on row %1 at %2; "_s.arg(row).arg(caret());
             }
             return Outcome{line, lines.last().textStart(), wrong};
         }},
        {u"click on each row"_s, [&] {
             placeCaret(0);
             QString wrong;
             int last = 0;
             for (int row = 0; row < lines.size(); ++row) {
                 const QTextLine &each = lines.at(row);
                 const QPoint point = pointOf(row, each.cursorToX(each.textStart() + each.textLength() / 2) + 1);
                 if (pointOf(row + 1, 0).y() >= editor()->viewport()->height())
                     break;
                 QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, point, 400);
                 last = each.xToCursor(point.x());
                 if (caret() != last)
                     wrong += u"row %1 at %2 for %3; "_s.arg(row).arg(caret()).arg(last);
             }
             return Outcome{line, caret(), wrong};
         }},
        {u"triple click"_s, [&] {
             const QPoint point = pointOf(1, 30);
             QTest::mouseDClick(editor()->viewport(), Qt::LeftButton, {}, point);
             QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, point);
             return Outcome{line, length, editor()->selectedRawText() == line ? QString() : u"selected otherwise"_s};
         }},
        {u"paste two long lines"_s, [&] {
             QGuiApplication::clipboard()->setText(line + u'\n' + line);
             placeCaret(middle);
             editor()->pasteClipboard();
             return Outcome{line.left(middle) + line + u'\n' + line + line.mid(middle), middle + 2 * length + 1, {}};
         }},
        {u"place of a character"_s, [&] {
             placeCaret(0);
             typeText(editor(), u"x\n"_s);
             const SourceEditor::Place place = editor()->placeOf(2 + seam + 3);
             const bool right = place.line == 2 && place.column == seam + 4;
             return Outcome{u"x\n"_s + line, 2, right ? QString() : u"line %1, column %2"_s.arg(place.line).arg(place.column)};
         }},
        {u"grow by typing"_s, [&] {
             // Typing into a piece until it is longer than a line held whole.
             placeCaret(seam);
             const QString words = u"ab cd "_s.repeated(LinePieces::longBlock / 6 + 1);
             typeText(editor(), words);
             return Outcome{line.left(seam) + words + line.mid(seam), seam + int(words.size()), {}};
         }},
    };
    const Outcome expected = cases.at(operation)();
    QCOMPARE(editor()->rawText().replace(QChar::ParagraphSeparator, u'\n'), expected.text);
    QCOMPARE(caret(), expected.caret);
    QCOMPARE(expected.extra, QString());
    // The rows are the rows of the text held whole, line by line.
    QList<int> starts;
    int start = 0;
    for (const QString &each : expected.text.split(u'\n')) {
        QTextLayout whole;
        for (const QTextLine &row : referenceRows(each, whole))
            starts << start + row.textStart();
        start += int(each.size()) + 1;
    }
    QCOMPARE(rows(), starts);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QVERIFY(block.length() - 1 <= LinePieces::longBlock);
        QVERIFY(block.length() > 1 || !LinePieces::continuesLine(block));
    }
}

void LongLinesTest::loadedInPieces()
{
    // A page on one line, with a run no row can hold and letters outside the BMP.
    const QString run = u"𝔸"_s.repeated(3000);
    const QString text = lineOf(400000) + run + u"\n<br>\n"_s + lineOf(200);
    editor()->loadText(text);
    QCOMPARE(editor()->rawText().replace(QChar::ParagraphSeparator, u'\n'), text);
    int pieces = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QVERIFY(block.length() - 1 <= LinePieces::longBlock);
        QVERIFY(!block.text().front().isLowSurrogate());
        pieces += LinePieces::continuesLine(block) ? 1 : 0;
    }
    QVERIFY(pieces > 8);
    QCOMPARE(editor()->placeOf(text.indexOf(u"<br>"_s)).line, 2);
    // Past the first pieces, nothing is laid out before it is shown: the end of the line waits.
    QTRY_VERIFY(document()->firstBlock().layout()->lineCount() > 0);
    QCOMPARE(LinePieces::lineEnd(document()->firstBlock()).layout()->lineCount(), 0);
}

// A position for a step: a number, "end", "lN" (the start of line N, from 0)
// or "sN" (where the text's Nth seam is, from 1), each with an optional +k or -k.
int LongLinesTest::positionOf(const QString &token, const QString &text) const
{
    static const QRegularExpression form(u"^(end|l\\d+|s\\d+|\\d+)([+-]\\d+)?$"_s);
    const QRegularExpressionMatch match = form.match(token);
    if (!match.hasMatch())
        return -1;
    const QString base = match.captured(1);
    int position = 0;
    if (base == u"end") {
        position = int(text.size());
    } else if (base.startsWith(u'l')) {
        for (int line = base.mid(1).toInt(); line > 0; --line)
            position = int(text.indexOf(u'\n', position)) + 1;
    } else if (base.startsWith(u's')) {
        int seam = base.mid(1).toInt();
        for (QTextBlock block = document()->begin(); block.isValid() && seam > 0; block = block.next()) {
            if (LinePieces::continuesLine(block) && --seam == 0)
                position = int(LinePieces::textPosition(*document(), block.position()));
        }
    } else {
        position = base.toInt();
    }
    return position + match.captured(2).toInt();
}

namespace {

QTextCursor cursorAt(QPlainTextEdit *target, int anchor, int position)
{
    // The source editor counts the seams; a plain editor has none.
    const QTextDocument &document = *target->document();
    const bool pieces = qobject_cast<SourceEditor *>(target);
    QTextCursor cursor(target->document());
    cursor.setPosition(pieces ? LinePieces::documentPosition(document, anchor) : anchor);
    cursor.setPosition(pieces ? LinePieces::documentPosition(document, position) : position, QTextCursor::KeepAnchor);
    return cursor;
}

int textPositionIn(QPlainTextEdit *target, int documentPosition)
{
    return qobject_cast<SourceEditor *>(target) ? int(LinePieces::textPosition(*target->document(), documentPosition))
                                                : documentPosition;
}

}

// The steps of a row, on the source editor in its window or on a plain editor.
void LongLinesTest::run(QPlainTextEdit *target, const QStringList &steps, const QString &text)
{
    for (const QString &step : steps) {
        const QString verb = step.section(u' ', 0, 0);
        const QString rest = step.section(u' ', 1);
        if (verb == u"select") {
            target->setTextCursor(cursorAt(target, positionOf(rest.section(u' ', 0, 0), text), positionOf(rest.section(u' ', 1, 1), text)));
        } else if (verb == u"caret") {
            const int at = positionOf(rest, text);
            target->setTextCursor(cursorAt(target, at, at));
        } else if (verb == u"key") {
            const QKeyCombination combination = QKeySequence::fromString(rest)[0];
            QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
        } else if (verb == u"type") {
            typeText(target, rest);
        } else if (verb == u"view") {
            // The view so many rows high and a few pixels more, where the document's top margin
            // decides how far the view goes to show a row at its bottom.
            const qreal row = QFontMetricsF(document()->defaultFont()).lineSpacing();
            const int height = qRound(rest.section(u' ', 0, 0).toInt() * row) + rest.section(u' ', 1, 1).toInt();
            QWidget *window = qobject_cast<SourceEditor *>(target) ? static_cast<QWidget *>(form.get()) : target;
            window->resize(window->width(), window->height() + height - target->viewport()->height());
            QCoreApplication::processEvents();
            QCOMPARE(target->viewport()->height(), height);
        } else if (verb == u"width") {
            // The view so many pixels wide, where the text is laid out anew.
            const int width = rest.toInt();
            QWidget *window = qobject_cast<SourceEditor *>(target) ? static_cast<QWidget *>(form.get()) : target;
            window->resize(window->width() + width - target->viewport()->width(), window->height());
            QCoreApplication::processEvents();
            QCOMPARE(target->viewport()->width(), width);
        } else if (verb == u"wheel") {
            const QPointF at = target->viewport()->rect().center();
            QWheelEvent wheel(at, target->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * rest.toInt()), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target->viewport(), &wheel);
        } else if (verb == u"clip") {
            if (rest.startsWith(u"line:"))
                QGuiApplication::clipboard()->setText(lineOf(rest.mid(5).toInt()) + u"\n"_s + lineOf(rest.mid(5).toInt() / 2));
            else if (rest.startsWith(u"digits:"))
                QGuiApplication::clipboard()->setText(runOf(rest.mid(7).toInt(), false));
            else
                QGuiApplication::clipboard()->setText(rest);
        } else if (verb == u"insert") {
            // The window's insertion at the caret; on a plain editor an edit block of its own.
            if (qobject_cast<SourceEditor *>(target)) {
                form->insertAsPaste(rest);
            } else {
                QTextCursor cursor = target->textCursor();
                cursor.beginEditBlock();
                cursor.insertText(rest);
                cursor.endEditBlock();
                target->setTextCursor(cursor);
            }
        } else if (verb == u"command") {
            // The window's commands, and what they do in a plain editor.
            if (qobject_cast<SourceEditor *>(target)) {
                form->findChild<QAction *>(rest)->trigger();
            } else {
                QTextCursor cursor = target->textCursor();
                if (rest == u"Cut1")
                    target->cut();
                else if (rest == u"Delete1" || rest == u"Clear1") {
                    if (rest == u"Clear1")
                        cursor.select(QTextCursor::Document);
                    cursor.removeSelectedText();
                    target->setTextCursor(cursor);
                } else if (rest == u"Paste1")
                    target->paste();
                else if (rest == u"Undo1")
                    target->undo();
                else if (rest == u"Redo1")
                    target->redo();
            }
        } else if (verb == u"click" || verb == u"sclick" || verb == u"dclick" || verb == u"tclick" || verb == u"drop"
                   || verb == u"dclickdrag") {
            // At the place a text position is drawn in the source editor, the same pixel in both;
            // "below": as far down as the view goes, under the last row; "right": right of the row's end.
            const auto pointAt = [&](const QString &token) {
                const int at = positionOf(token, text);
                return editor()->cursorRect(cursorAt(editor(), at, at)).center() + QPoint(1, 0);
            };
            QPoint point = pointAt(rest.section(u' ', 0, 0));
            if (rest.section(u' ', 1) == u"below")
                point.setY(target->viewport()->height() - 2);
            if (rest.section(u' ', 1) == u"right")
                point.setX(target->viewport()->width() - 2);
            if (verb == u"dclickdrag") {
                // The second press of a double click held and moved on, which selects by words.
                const QPoint to = pointAt(rest.section(u' ', 1));
                QTest::mouseDClick(target->viewport(), Qt::LeftButton, {}, point);
                QMouseEvent move(QEvent::MouseMove, to, target->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
                QCoreApplication::sendEvent(target->viewport(), &move);
                QTest::mouseRelease(target->viewport(), Qt::LeftButton, {}, to);
            } else if (verb == u"drop") {
                // Text dragged in from elsewhere; a widget takes a drop only where the drag entered.
                QMimeData dragged;
                dragged.setText(u"ab"_s);
                QDragEnterEvent enter(point, Qt::CopyAction, &dragged, Qt::LeftButton, {});
                QCoreApplication::sendEvent(target->viewport(), &enter);
                QDropEvent drop(point, Qt::CopyAction, &dragged, Qt::LeftButton, {});
                QCoreApplication::sendEvent(target->viewport(), &drop);
            } else if (verb == u"click" || verb == u"sclick") {
                QTest::mouseClick(target->viewport(), Qt::LeftButton, verb == u"sclick" ? Qt::ShiftModifier : Qt::KeyboardModifiers(),
                                  point, 400);
            } else {
                QTest::mouseDClick(target->viewport(), Qt::LeftButton, {}, point);
            }
            if (verb == u"tclick")
                QTest::mouseClick(target->viewport(), Qt::LeftButton, {}, point);
        } else {
            QFAIL(qPrintable(u"unknown step: "_s + step));
        }

    }
}

void LongLinesTest::likePlainEditor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("steps");

    const QString longLine = lineOf(10000);
    const QString digits = runOf(9000, false);
    const QString base64 = runOf(9000, true);
    const QStringList all = {u"key Ctrl+A"_s};
    struct Over
    {
        const char *name;
        QStringList steps;
    };
    // What replaces a selection: each after Ctrl+A on a long line, and over a
    // selection from the start of a later line across its first seam.
    const QList<Over> overSelection = {
        {"Delete", {u"key Delete"_s}},
        {"a letter", {u"type x"_s}},
        {"Backspace", {u"key Backspace"_s}},
        {"Enter", {u"key Return"_s}},
        {"Ctrl+V", {u"clip ab"_s, u"key Ctrl+V"_s}},
        {"Shift+Ins", {u"clip ab"_s, u"key Shift+Insert"_s}},
        {"Ctrl+X", {u"key Ctrl+X"_s}},
        {"Shift+Del", {u"key Shift+Delete"_s}},
        {"window's Cut", {u"command Cut1"_s}},
        {"window's Delete", {u"command Delete1"_s}},
        {"window's Paste", {u"clip ab"_s, u"command Paste1"_s}},
    };
    for (const Over &over : overSelection) {
        QTest::addRow("Ctrl+A, %s", over.name) << longLine << all + over.steps;
        QTest::addRow("Ctrl+A, %s, the last line long", over.name) << u"<p>\n"_s + longLine << all + over.steps;
        QTest::addRow("Ctrl+A, %s, undone and redone", over.name) << longLine << all + over.steps + QStringList{u"key Ctrl+Z"_s, u"key Ctrl+Shift+Z"_s};
        QTest::addRow("a later line's start across its first seam, %s", over.name)
            << u"<p>\n"_s + longLine << QStringList{u"select l1 s1+10"_s} + over.steps;
        QTest::addRow("a later line's start across its first seam, %s, undone", over.name)
            << u"<p>\n"_s + longLine << QStringList{u"select l1 s1+10"_s} + over.steps + QStringList{u"key Ctrl+Z"_s};
        QTest::addRow("a later line's start to its end, %s", over.name)
            << u"<p>\n"_s + longLine + u"\n<br>"_s << QStringList{u"select l1 l2-1"_s} + over.steps;
        QTest::addRow("a piece's start to a later piece, %s", over.name)
            << longLine << QStringList{u"select s1 s2+3"_s} + over.steps;
    }
    QTest::newRow("window's Clear, the last line long") << u"<p>\n"_s + longLine << QStringList{u"command Clear1"_s};
    QTest::newRow("window's Clear, one long line") << longLine << QStringList{u"command Clear1"_s};
    QTest::newRow("Enter over a selection to the end of a text ending with a break")
        << longLine + u"\n"_s << QStringList{u"select 5000 end"_s, u"key Return"_s};
    QTest::newRow("Enter over a selection from a seam to the end")
        << longLine + u"\n"_s << QStringList{u"select s1 end"_s, u"key Return"_s};

    // The word keys in runs without spaces, on both sides of a seam.
    for (const auto &[kind, run] : {std::pair{"digits", digits}, std::pair{"base64", base64}}) {
        QTest::addRow("Ctrl+Delete before a seam, %s", kind) << run << QStringList{u"caret s1-3"_s, u"key Ctrl+Delete"_s};
        QTest::addRow("Ctrl+Backspace after a seam, %s", kind) << run << QStringList{u"caret s1+3"_s, u"key Ctrl+Backspace"_s};
        QTest::addRow("Ctrl+Left after a seam, %s", kind) << run << QStringList{u"caret s1+3"_s, u"key Ctrl+Left"_s};
        QTest::addRow("Ctrl+Right before a seam, %s", kind) << run << QStringList{u"caret s1-3"_s, u"key Ctrl+Right"_s};
        QTest::addRow("Ctrl+Shift+Right twice before a seam, %s", kind) << run << QStringList{u"caret s1-3"_s, u"key Ctrl+Shift+Right"_s, u"key Ctrl+Shift+Right"_s};
        QTest::addRow("Ctrl+Left at a seam, %s", kind) << run << QStringList{u"caret s1"_s, u"key Ctrl+Left"_s};
    }
    // Over a selection Left and Right go to its start or end; Shift and an arrow back to a seam select nothing.
    QTest::newRow("Right over a selection to a seam") << longLine << QStringList{u"select s1-1 s1"_s, u"key Right"_s};
    QTest::newRow("Left after Shift+Right and Shift+Left at a seam") << longLine << QStringList{u"caret s1"_s, u"key Shift+Right"_s, u"key Shift+Left"_s, u"key Left"_s};
    QTest::newRow("Backspace after Shift+Right and Shift+Left at a seam") << longLine << QStringList{u"caret s1"_s, u"key Shift+Right"_s, u"key Shift+Left"_s, u"key Backspace"_s};
    QTest::newRow("Ctrl+Right at a seam between words") << longLine << QStringList{u"caret s1"_s, u"key Ctrl+Right"_s};
    QTest::newRow("Ctrl+Backspace at a seam between words") << longLine << QStringList{u"caret s1"_s, u"key Ctrl+Backspace"_s};

    // Ctrl+K in a piece goes to the line's end; Ctrl+U does nothing in a plain editor either.
    QTest::newRow("Ctrl+K in a piece") << longLine + u"\n<br>"_s << QStringList{u"caret s2+5"_s, u"key Ctrl+K"_s};
    QTest::newRow("Ctrl+K at a long line's end") << longLine + u"\n<br>"_s << QStringList{u"caret l1-1"_s, u"key Ctrl+K"_s};
    QTest::newRow("Ctrl+K over a selection") << longLine << QStringList{u"select s1-5 s2+5"_s, u"key Ctrl+K"_s};
    QTest::newRow("Ctrl+U in a piece") << u"<p>\n"_s + longLine + u"\n<br>"_s << QStringList{u"caret s3+7"_s, u"key Ctrl+U"_s};
    QTest::newRow("Shift+Ins with an empty clipboard text, short line")
        << u"abc def"_s << QStringList{u"select 4 7"_s, u"clip"_s, u"key Shift+Insert"_s};
    QTest::newRow("Ctrl+V with an empty clipboard text, long line")
        << longLine << QStringList{u"select 10 6000"_s, u"clip"_s, u"key Ctrl+V"_s};
    QTest::newRow("redo of a long paste")
        << u"<p>"_s << QStringList{u"clip line:9000"_s, u"caret 1"_s, u"key Ctrl+V"_s, u"key Ctrl+Z"_s, u"key Ctrl+Shift+Z"_s};
    QString marks;
    for (int i = 0; marks.size() < 5432; ++i) {
        marks += QChar(u'a' + (i * 7) % 26);
        for (int m = (i * 5) % 4; m > 0; --m)
            marks += QChar(char16_t(0x0300 + (i * 13 + m * 29) % 0x70));
        if (i % 10 == 9)
            marks += u' ';
    }
    QTest::newRow("a paste of letters with combining marks") << QString() << QStringList{u"clip "_s + marks, u"key Ctrl+V"_s};
    // Rows over many seams, as loaded: a piece goes on the row before as one layout of the line
    // lays it out, which breaks after any space, shapes letters with their marks and measures
    // tabs from the row's start.
    QString stops;
    QString tabs;
    for (int i = 0; stops.size() < 40000; ++i) {
        const QString word = u"Навіныabcdefgh"_s.left(1 + (i * 5) % 13);
        stops += word + (i % 3 ? u" "_s : u" .html\">"_s);
        tabs += word + (i % 4 ? u" "_s : u"\t"_s);
    }
    QTest::newRow("rows over seams before full stops") << stops << QStringList{};
    QString marked;
    quint32 seed = 12348;
    const auto draw = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % below);
    };
    while (marked.size() < 54000) {
        marked += QChar(u'a' + draw(26));
        for (int m = draw(4); m > 0; --m)
            marked += QChar(char16_t(0x0300 + draw(0x70)));
        if (draw(10) == 0)
            marked += u' ';
    }
    QTest::newRow("rows over seams in letters with combining marks") << marked << QStringList{};
    // Among combining marks Qt's x may land at the end of the row's run of text, in one layout of
    // the line the row's end: Up and Page Up there stop on the row they left, as in a plain editor.
    QStringList ups = {u"caret 20000"_s};
    for (int i = 0; i < 60; ++i)
        ups << u"key Up"_s;
    QTest::newRow("Up over rows of letters with combining marks") << marked << ups;
    // Qt cuts one layout's text items every 4096 characters, a piece's elsewhere.
    QStringList upsFromTheEnd = {u"caret end"_s};
    for (int i = 0; i < 30; ++i)
        upsFromTheEnd << u"key Up"_s;
    QTest::newRow("Up from the end of 8304 letters with combining marks") << marked.left(8304) << upsFromTheEnd;
    QTest::newRow("Page Up over rows of letters with combining marks")
        << marked << QStringList{u"caret 20000"_s, u"key PgUp"_s, u"key PgUp"_s, u"key PgUp"_s, u"key PgUp"_s, u"key PgUp"_s, u"key PgUp"_s};
    QTest::newRow("rows over seams in words and tabs") << tabs << QStringList{};
    QTest::newRow("a tab inserted on the rest of a row after a seam") << longLine << QStringList{u"caret s1+3"_s, u"insert \t"_s};
    QTest::newRow("a space typed at a seam in digits") << digits << QStringList{u"caret s1"_s, u"type  "_s};
    for (const int length : {4098, 9000, 30000})
        QTest::addRow("a paste of %d digits into an empty page", length) << QString() << QStringList{u"clip digits:%1"_s.arg(length), u"key Ctrl+V"_s};
    QTest::newRow("undo of a long paste")
        << u"<p>"_s << QStringList{u"clip line:9000"_s, u"caret 1"_s, u"key Ctrl+V"_s, u"key Ctrl+Z"_s};
    // The window's insertion is one undo step as Qt's own in an edit block: a letter typed after one line joins it,
    // after a break it does not, and an empty insertion is no step.
    QString astral;
    for (char32_t i = 0; astral.size() < 6000; ++i) {
        const char32_t character = U'\U0001F300' + i % 64;
        astral += u"a"_s + QString::fromUcs4(&character, 1);
    }
    QTest::newRow("Backspace after a long insertion ending in an astral character")
        << QString() << QStringList{u"insert "_s + astral, u"key Backspace"_s};
    QTest::newRow("a letter after an insertion of one line, undone")
        << u"abc"_s << QStringList{u"caret 3"_s, u"insert E"_s, u"type x"_s, u"key Ctrl+Z"_s};
    QTest::newRow("a letter after an insertion of two lines, undone")
        << u"abc"_s << QStringList{u"caret 3"_s, u"insert \nE"_s, u"type x"_s, u"key Ctrl+Z"_s};
    QTest::newRow("a letter after an insertion of two lines into a piece, undone")
        << longLine << QStringList{u"caret s2+5"_s, u"insert \nE"_s, u"type x"_s, u"key Ctrl+Z"_s};
    QTest::newRow("an empty insertion") << u"abc"_s << QStringList{u"caret 2"_s, u"insert "_s};
    QTest::newRow("two Backspaces after a long insertion, undone")
        << QString() << QStringList{u"insert "_s + lineOf(4135), u"key Backspace"_s, u"key Backspace"_s, u"key Ctrl+Z"_s};
    // Backspace at a seam takes the space the seam follows, and the line is cut anew in the same step.
    const QString words = u"abcd "_s.repeated(2000);
    QTest::newRow("Backspace at a seam, undone")
        << words << QStringList{u"caret s1"_s, u"key Backspace"_s, u"key Ctrl+Z"_s};
    QTest::newRow("Backspace at a seam, undone, redone and undone")
        << words << QStringList{u"caret s1"_s, u"key Backspace"_s, u"key Ctrl+Z"_s, u"key Ctrl+Shift+Z"_s, u"key Ctrl+Z"_s};
    QTest::newRow("Ctrl+Backspace over pieces to a line's start, undone and redone")
        << digits << QStringList{u"caret 4103"_s, u"key Ctrl+Backspace"_s, u"key Ctrl+Z"_s, u"key Ctrl+Shift+Z"_s};
    QTest::newRow("Backspace at a seam, a letter, undone")
        << words << QStringList{u"caret s1"_s, u"key Backspace"_s, u"type a"_s, u"key Ctrl+Z"_s};
    // Backspaces and Deletes that meet in the text are one undo step, across a seam and after a line cut anew.
    const QList<Over> removalsAtSeam = {
        {"two Backspaces across a seam", {u"caret s1+1"_s, u"key Backspace"_s, u"key Backspace"_s}},
        {"two Deletes across a seam", {u"caret s1-1"_s, u"key Delete"_s, u"key Delete"_s}},
        {"Backspace and Delete at a seam", {u"caret s1"_s, u"key Backspace"_s, u"key Delete"_s}},
        {"Delete and Backspace at a seam", {u"caret s1"_s, u"key Delete"_s, u"key Backspace"_s, u"key Backspace"_s}},
    };
    for (const Over &removals : removalsAtSeam) {
        QTest::addRow("%s, undone", removals.name) << words << removals.steps + QStringList{u"key Ctrl+Z"_s};
        QTest::addRow("%s, undone and redone", removals.name)
            << words << removals.steps + QStringList{u"key Ctrl+Z"_s, u"key Ctrl+Shift+Z"_s};
    }

    QTest::newRow("Down after a click, a column kept from before")
        << longLine << QStringList{u"caret 20"_s, u"key Down"_s, u"click 300"_s, u"key Down"_s};
    // Page Up and Down keep the caret's column as a plain editor does, over rows of several pieces.
    QTest::newRow("Page Down in a long line") << longLine << QStringList{u"caret 37"_s, u"key PgDown"_s};
    QTest::newRow("Page Down twice, then Page Up") << longLine << QStringList{u"caret 37"_s, u"key PgDown"_s, u"key PgDown"_s, u"key PgUp"_s};
    QTest::newRow("Page Up near the end of a long line") << longLine << QStringList{u"caret 9990"_s, u"key PgUp"_s};
    QTest::newRow("Page Down from a seam") << longLine << QStringList{u"caret s1"_s, u"key PgDown"_s};
    QTest::newRow("Down, then Page Down, a column kept") << longLine << QStringList{u"caret 37"_s, u"key Down"_s, u"key PgDown"_s, u"key Up"_s};
    QTest::newRow("Page Up from the last seam") << longLine << QStringList{u"caret s9"_s, u"key PgUp"_s};
    QTest::newRow("Shift+Page Down from a seam") << longLine << QStringList{u"caret s1"_s, u"key Shift+PgDown"_s};
    QTest::newRow("Page Down, then Down, a column kept") << longLine << QStringList{u"caret 37"_s, u"key PgDown"_s, u"key Down"_s};
    // Shift pressed on its own, or a copy, sets no column anew.
    QTest::newRow("End, Down, Shift+Down, a column kept") << longLine << QStringList{u"caret 37"_s, u"key End"_s, u"key Down"_s, u"key Shift+Down"_s, u"key Shift+Down"_s, u"key Shift+Down"_s};
    QTest::newRow("End, Down, Ctrl+C, Down, a column kept") << longLine << QStringList{u"caret 37"_s, u"key End"_s, u"key Down"_s, u"key Ctrl+C"_s, u"key Down"_s, u"key Ctrl+C"_s, u"key Down"_s};
    // A step on rows of pieces, then Qt's own on short lines above them, keeps to the same column.
    QTest::newRow("Up twice from a short line above a long one") << u"f\n\nQ\n"_s + longLine << QStringList{u"caret 4"_s, u"key Up"_s, u"key Up"_s};
    QTest::newRow("Page Up from a short line above a long one") << u"f\n\nQ\n"_s + longLine << QStringList{u"caret 4"_s, u"key PgUp"_s};
    QTest::newRow("Page Up from a short line into a long one") << longLine + u"\n<br>"_s << QStringList{u"caret end"_s, u"key PgUp"_s};
    QTest::newRow("Page Down on the last row, over a selection") << longLine << QStringList{u"select 10 end"_s, u"key PgDown"_s};
    QTest::newRow("Page Down in base64") << base64 << QStringList{u"caret 23"_s, u"key PgDown"_s, u"key PgDown"_s};
    QTest::newRow("a click soon after a double click elsewhere")
        << longLine << QStringList{u"dclick 40"_s, u"click 400"_s};
    QTest::newRow("triple click on a long first line")
        << longLine + u"\n<br>"_s << QStringList{u"tclick 30"_s};
    QTest::newRow("triple click on a long line's last piece")
        << u"s ў \t\t4"_s + runOf(4090, true) << QStringList{u"tclick 4000"_s};
    QTest::newRow("triple click on a long line, then a letter")
        << longLine + u"\n<br>"_s << QStringList{u"tclick 30"_s, u"type x"_s};
    // A press in a selection leaves it for a drag; with none, the release places the caret.
    QTest::newRow("a click in a selection, on a row of two pieces")
        << longLine << QStringList{u"select s1-30 s1+30"_s, u"click s1-3"_s};
    QTest::newRow("double click on a word that goes on past a seam")
        << digits << QStringList{u"dclick 30"_s};
    // A character from a taller fallback font makes the rows of its script item taller, an
    // item going on over several pieces: its last, from where the one before ended, and the
    // one after a tab, which starts items anew.
    QTest::newRow("an emoji at the end of a long line, in its last script item")
        << base64 + u"\U0001F600"_s << QStringList{u"caret end"_s};
    QTest::newRow("an emoji in a script item that starts after a tab")
        << base64 + u'\t' + base64.left(3500) + u"\U0001F600"_s + base64.left(300) << QStringList{u"caret end"_s};
    // A row inside a word longer than a row is as tall as the items to the word's end.
    QTest::newRow("rows of a word longer than a row, an emoji at its end past a seam")
        << QString(4100, u'w') + u"\U0001F600"_s << QStringList{u"caret 0"_s};
    QTest::newRow("Shift+click into a long line after a triple click on a short one")
        << u"<p>\n"_s + longLine << QStringList{u"tclick 1"_s, u"sclick s1+2"_s};
    // Shift+click after a double click extends the word by words, in the line held whole.
    QTest::newRow("Shift+click in a double-clicked word that goes on past a seam")
        << digits << QStringList{u"dclick 30"_s, u"key Shift+Home"_s, u"sclick 60"_s};
    QTest::newRow("Shift+click after a double click, on a word past a seam")
        << longLine << QStringList{u"dclick 5"_s, u"sclick s1+2"_s};
    QTest::newRow("a click below the text, on a last row of two pieces")
        << lineOf(4500) << QStringList{u"select s3+5 end"_s, u"key Delete"_s, u"caret 0"_s, u"click s3+2 below"_s};
    QTest::newRow("a drag after a double click, on a short line")
        << u"<p>один два три чатыры</p>"_s << QStringList{u"dclickdrag 5 15"_s};
    QTest::newRow("a drag after a double click, on a row of one piece of a long line")
        << longLine << QStringList{u"dclickdrag 5 60"_s};
    // Words a row holds one of, so that each seam, after a space, ends a row.
    QTest::newRow("a click right of a row that ends at a seam")
        << (QString(60, u'w') + u' ').repeated(100) << QStringList{u"click s1-3 right"_s};
    QTest::newRow("a drag after a double click, onto a word past a seam")
        << longLine << QStringList{u"dclickdrag 5 s1+2"_s};
    QTest::newRow("a drop on a row of two pieces")
        << longLine << QStringList{u"drop s1-3"_s};
    // Qt scrolls a row at the bottom into view clear of the top margin where the top row is in the first line.
    QTest::newRow("Ctrl+End in a long line, the view a little over whole rows")
        << longLine << QStringList{u"view 20 2"_s, u"key Ctrl+End"_s};
    QTest::newRow("the caret placed at a long line's end, the view a little over whole rows")
        << longLine << QStringList{u"view 20 2"_s, u"caret end"_s};
    QTest::newRow("a line break inserted at a long line's last seam, the view a little over whole rows")
        << longLine << QStringList{u"view 20 2"_s, u"caret s9"_s, u"insert \n<br>\n"_s};
    QTest::newRow("a paste of a long line and a short one, the view a little over whole rows")
        << QString() << QStringList{u"view 20 2"_s, u"clip "_s + lineOf(9000) + u"\n<br>"_s, u"key Ctrl+V"_s};
    QTest::newRow("Page Down far into a long line after the wheel, the view a little over whole rows")
        << longLine << QStringList{u"view 20 2"_s, u"caret s5"_s, u"wheel -1"_s, u"key PgDown"_s};
    QTest::newRow("Page Up far into a long line after the wheel, the view a little over whole rows")
        << longLine << QStringList{u"view 20 2"_s, u"caret s5"_s, u"wheel -1"_s, u"key PgUp"_s};
    QTest::newRow("the window's Undo of a letter at a long line's end, the view a little over whole rows")
        << longLine << QStringList{u"view 20 2"_s, u"caret end"_s, u"type x"_s, u"key Ctrl+Home"_s, u"command Undo1"_s};
    QTest::newRow("the window's Redo of a letter at a long line's end, the view a little over whole rows")
        << longLine << QStringList{u"view 20 2"_s, u"caret end"_s, u"type x"_s, u"key Ctrl+Z"_s, u"key Ctrl+Home"_s, u"command Redo1"_s};
    // Qt places a piece's first row at the view's top a part of a pixel higher than a plain editor's row.
    QTest::newRow("Return at a long line's end, the view of whole rows from a piece's first row")
        << longLine << QStringList{u"view 8 0"_s, u"caret end"_s, u"key Return"_s};
    // Laid out anew at a new width, Qt counts each line above the last rows as one row: a view lower
    // than that goes to the end.
    QTest::newRow("Ctrl+End in a long second line, then a narrower view")
        << lineOf(4000) + u"\n"_s + lineOf(4100) << QStringList{u"width 1100"_s, u"view 20 2"_s, u"key Ctrl+End"_s, u"width 700"_s};
    QTest::newRow("Ctrl+End in a long second line, then a narrower view a little over whole rows")
        << lineOf(4000) + u"\n"_s + lineOf(4100) << QStringList{u"width 1100"_s, u"view 12 6"_s, u"key Ctrl+End"_s, u"width 700"_s, u"view 20 2"_s};
    // A first piece whose one row goes on in the next: the view still shows the top margin above it.
    QTest::newRow("a removal from the start that leaves the first piece on the second's first row")
        << longLine << QStringList{u"select 0 s1-3"_s, u"key Delete"_s};
    QTest::newRow("an empty insertion over a selection from the start to the first seam's row")
        << longLine << QStringList{u"select 0 s1-3"_s, u"insert "_s};
    // The view stays at the end the user scrolled to only until the text changes.
    QTest::newRow("an insertion into an empty text after the wheel")
        << QString() << QStringList{u"view 12 6"_s, u"wheel 3"_s, u"insert "_s + lineOf(3000)};
}

void LongLinesTest::likePlainEditor()
{
    QFETCH(QString, text);
    QFETCH(QStringList, steps);
    const QString keys = steps.join(u' ');
    if ((keys.contains(u"Ctrl+K") || keys.contains(u"Ctrl+U")) && QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty())
        QSKIP("Only X11 binds Ctrl+K and Ctrl+U to deleting to a line's end and the whole line");

    editor()->loadText(text);
    QTRY_VERIFY(document()->firstBlock().layout()->lineCount() > 0);
    QPlainTextEdit plain;
    showLikeEditor(plain, text);
    QCOMPARE(plain.viewport()->width(), editor()->viewport()->width());

    QGuiApplication::clipboard()->clear();
    run(&plain, steps, text);
    QCoreApplication::processEvents();
    const QString expectedClipboard = QGuiApplication::clipboard()->text();
    const QTextCursor expected = plain.textCursor();
    const QList<int> plainRows = rowsOf(plain);
    const int plainMaximum = plain.verticalScrollBar()->maximum();
    const int plainValue = plain.verticalScrollBar()->value();
    const int plainCaretX = plain.cursorRect().x();
    const int plainCaretY = plain.cursorRect().y();
    QGuiApplication::clipboard()->clear();
    plain.hide();
    editor()->activateWindow();
    editor()->setFocus();
    run(editor(), steps, text);
    // What is shown once the editor is idle, as a user sees it.
    QCoreApplication::processEvents();

    QCOMPARE(editor()->rawText(), plain.document()->toRawText());
    QCOMPARE(textPositionIn(editor(), editor()->textCursor().anchor()), expected.anchor());
    QCOMPARE(textPositionIn(editor(), editor()->textCursor().position()), expected.position());
    QCOMPARE(QGuiApplication::clipboard()->text(), expectedClipboard);
    QCOMPARE(document()->isUndoAvailable(), plain.document()->isUndoAvailable());
    QCOMPARE(document()->isRedoAvailable(), plain.document()->isRedoAvailable());
    QCOMPARE(rows(), plainRows);
    // Where the view is, as the user sees it once both are laid out; the editor keeps a
    // triple-clicked line's start in view.
    QCoreApplication::processEvents();
    if (!steps.join(u' ').contains(u"tclick"))
        QCOMPARE(editor()->verticalScrollBar()->value(), plainValue);
    QCOMPARE(editor()->cursorRect().x(), plainCaretX);
    // Qt keeps a part of a pixel of a scroll in its offset, which may differ by a pixel from the plain editor's.
    if (!steps.join(u' ').contains(u"tclick"))
        QVERIFY2(qAbs(editor()->cursorRect().y() - plainCaretY) <= 1,
                 qPrintable(u"caret at y %1, the plain editor's at %2"_s.arg(editor()->cursorRect().y()).arg(plainCaretY)));
    // Far pieces not shown are only guessed at: the scroll bar once all are laid out.
    QCoreApplication::processEvents();
    QCOMPARE(editor()->verticalScrollBar()->maximum(), plainMaximum);
}

// A document filled while the editor is resized is still laid out to the
// editor's width once it is taken.
void LongLinesTest::adoptedAtTheEditorsWidth_data()
{
    QTest::addColumn<int>("resize");
    QTest::newRow("same width") << 0;
    QTest::newRow("narrower while filled") << -150;
    QTest::newRow("wider while filled") << 200;
}

void LongLinesTest::adoptedAtTheEditorsWidth()
{
    QFETCH(int, resize);
    const QString text = lineOf(900) + u'\n' + lineOf(9000) + u"\n\n"_s + lineOf(300);
    std::unique_ptr<QTextDocument> filled = editor()->newDocument();
    form->resize(form->width() + resize, form->height());
    QCoreApplication::processEvents();
    fillDocument(*filled, text);
    editor()->adoptDocument(std::move(filled));
    QCoreApplication::processEvents();

    QPlainTextEdit plain;
    showLikeEditor(plain, text);
    QCOMPARE(plain.viewport()->width(), editor()->viewport()->width());
    QCOMPARE(rows(), rowsOf(plain));
    QCOMPARE(editor()->verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
}

// A line far longer than the view, shown only at its start: each way to its end shows the end.
void LongLinesTest::farMoveShowsCaret_data()
{
    QTest::addColumn<QString>("move");
    for (const char *move : {"Ctrl+End", "Ctrl+End, a letter", "setTextCursor", "scroll bar to the end", "scroll bar clicks", "wheel"})
        QTest::newRow(move) << QString::fromLatin1(move);
}

void LongLinesTest::farMoveShowsCaret()
{
    QFETCH(QString, move);
    // The wheel over a page of more than a megabyte: its notches, a few rows each, must not stop short.
    editor()->loadText(u"<p>\n"_s + lineOf(move == u"wheel" ? 1100000 : 300000));
    QTRY_VERIFY(document()->firstBlock().layout()->lineCount() > 0);
    QScrollBar &bar = *editor()->verticalScrollBar();
    if (move.startsWith(u"Ctrl+End")) {
        QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
        if (move.endsWith(u"letter"))
            QTest::keyClick(editor(), Qt::Key_X);
    } else if (move == u"setTextCursor") {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        editor()->setTextCursor(cursor);
    } else if (move == u"scroll bar to the end") {
        bar.triggerAction(QAbstractSlider::SliderToMaximum);
    } else if (move == u"wheel") {
        // A notch of a mouse wheel at a time, as many as the rows take; each one moves the view.
        const QPointF at = editor()->viewport()->rect().center();
        for (int notches = 0; bar.value() < bar.maximum() && notches < 100000; ++notches) {
            const int before = bar.value();
            QWheelEvent wheel(at, editor()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(editor()->viewport(), &wheel);
            QCoreApplication::processEvents();
            QVERIFY2(bar.value() > before, qPrintable(u"notch %1 left the view at %2 of %3"_s.arg(notches).arg(before).arg(bar.maximum())));
        }
    } else {
        // Clicks below the slider, a page each, as many as the rows take.
        for (int clicks = 0; bar.value() < bar.maximum() && clicks < 10000; ++clicks) {
            bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    const QRect view = editor()->viewport()->rect();
    if (move.startsWith(u"Ctrl+End") || move == u"setTextCursor") {
        QVERIFY(editor()->textCursor().atEnd());
        QVERIFY2(view.contains(editor()->cursorRect()), qPrintable(u"caret at y %1 of %2"_s.arg(editor()->cursorRect().y()).arg(view.height())));
    }
    // The last row is drawn at the bottom of the view once the rows shown are laid out.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const auto endAtBottom = [&] {
        const QRect last = editor()->cursorRect(end);
        return view.contains(last) && last.bottom() > view.bottom() - 2 * last.height();
    };
    QTRY_VERIFY2(endAtBottom(), qPrintable(u"the end at y %1 of %2"_s.arg(editor()->cursorRect(end).y()).arg(view.height())));
    QCOMPARE(bar.value(), bar.maximum());
}

QTEST_MAIN(LongLinesTest)
#include "tst_longlines.moc"
