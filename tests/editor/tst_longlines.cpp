#include "linepieces.h"
#include "longlinelayout.h"
#include "mdiedit.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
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

private:
    SourceEditor *editor() const { return form->editor(); }
    QTextDocument *document() const { return editor()->document(); }
    const LongLineLayout &layout() const { return *static_cast<LongLineLayout *>(document()->documentLayout()); }
    int caret() const { return int(LinePieces::textPosition(*document(), editor()->textCursor().position())); }
    void placeCaret(int position);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(editor(), Qt::Key(key), modifiers); }
    QList<int> rows() const;
    QList<QTextLine> referenceRows(const QString &text, QTextLayout &reference) const;
    QPoint pointOf(int row, qreal x) const;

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
    const QString text = lineOf(90000) + run + u"\n<br>\n"_s + lineOf(200);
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
    // Nothing is laid out before it is shown: the end of the line waits.
    QTRY_VERIFY(document()->firstBlock().layout()->lineCount() > 0);
    QCOMPARE(LinePieces::lineEnd(document()->firstBlock()).layout()->lineCount(), 0);
}

QTEST_MAIN(LongLinesTest)
#include "tst_longlines.moc"
