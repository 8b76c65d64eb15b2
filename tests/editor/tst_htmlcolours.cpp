/*
 * Checks HtmlColours through a real SourceEditor and, for long lines, against a plain
 * QTextDocument that holds the same text unbroken. One helper turns the spans of a whole document
 * into a string with a letter per character, so expected colourings can be written beside their
 * source text and two documents compared directly. The remaining tests count known blocks to limit
 * how much is read, and count pixels in a grab of the viewport to see what was really painted.
 * Asking for spans itself makes blocks known, so those counts depend on the order of the calls
 * before them.
 */
#include "htmlcolours.h"
#include "linepieces.h"
#include "sourceeditor.h"

#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using Kind = HtmlColours::Kind;

// The colours of HTML source in the editor: what each character is coloured
// as, across line breaks and the seams of a long line, how far the editor
// looks to colour what it shows, and what the view shows.
class HtmlColoursTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void kinds_data();
    void kinds();
    void seamsAreNoCharacters();
    void onlyWhatIsShownIsColoured();
    void farIntoALongLineReadsOnlyNear();
    void paintedInColourButSelected();
    void readableOnTheBackground();

private:
    // Built anew by init() for each test function and each data row, so no text, caret or known
    // colours pass from one to the next.
    std::unique_ptr<SourceEditor> editor;
};

namespace {

// One letter per character: . text, t tag, a attribute name, v value, c comment, e entity, d doctype;
// | for a line break.
QString kindsOf(QTextDocument &document, HtmlColours &colours)
{
    // A kind absent from this table would give a null character, which matches no expected string.
    static const QHash<Kind, QChar> letters{{Kind::Text, u'.'},          {Kind::TagName, u't'}, {Kind::AttributeName, u'a'},
                                            {Kind::AttributeValue, u'v'}, {Kind::Comment, u'c'}, {Kind::Entity, u'e'},
                                            {Kind::Doctype, u'd'}};
    QString result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block that goes on the line before adds no break, so a line held in pieces gives the
        // same string as one held whole.
        if (block != document.begin() && !LinePieces::continuesLine(block))
            result += u'|';
        // The length of a block counts its separator, hence the minus one. Characters that no span
        // covers stay dots.
        QString line(block.length() - 1, u'.');
        // Each replacement is as long as what it replaces, so the starts of later spans still fit.
        for (const HtmlColours::Span &span : colours.spansOf(block))
            line.replace(span.start, span.length, QString(span.length, letters.value(span.kind)));
        result += line;
    }
    return result;
}

double luminance(const QColor &colour)
{
    // Undoes the sRGB gamma of one channel in 0..1, as the WCAG relative luminance needs; the
    // weights below add up to 1, so white gives 1 and black 0.
    const auto channel = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
}

}

void HtmlColoursTest::init()
{
    editor = std::make_unique<SourceEditor>();
    editor->resize(600, 300);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
}

void HtmlColoursTest::cleanup()
{
    editor.reset();
}

void HtmlColoursTest::kinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kinds");

    // The equals sign belongs to the name and the quotes to the value: class= gives six a, "x"
    // three v. Spaces between attributes stay text.
    QTest::newRow("tag with attributes") << u"<p class=\"x\" id=y>Hi</p>"_s << u"tt.aaaaaavvv.aaavt..tttt"_s;
    QTest::newRow("single quotes, a > inside") << u"<a title='a>b'>"_s << u"tt.aaaaaavvvvvt"_s;
    QTest::newRow("no tag after <") << u"a < b <3"_s << u"........"_s;
    // A lone & is text, but &z counts as an entity even without its semicolon.
    QTest::newRow("entities") << u"&amp; & x &#1038;y &z"_s << u"eeeee.....eeeeeee..ee"_s;
    QTest::newRow("doctype") << u"<!DOCTYPE html>x"_s << u"ddddddddddddddd."_s;
    // Shares the doctype's kind, from <? to the closing >.
    QTest::newRow("processing instruction") << u"<?xml version=\"1.0\"?>"_s << u"ddddddddddddddddddddd"_s;
    QTest::newRow("comment over lines, dashes inside") << u"<!-- a\n<b> - -- \n-->x"_s << u"cccccc|ccccccccc|ccc."_s;
    QTest::newRow("tag over a line break") << u"<a\nhref=x\n>Ў</a>"_s << u"tt|aaaaav|t.tttt"_s;
    QTest::newRow("line break ends an unquoted value") << u"<a b=c\nd>"_s << u"tt.aav|at"_s;
    QTest::newRow("quoted value over a line break") << u"<a b=\"c\nd\">"_s << u"tt.aavv|vvt"_s;
    // Only the closing tag ends the content, in whatever case: the 17 characters between stay
    // text, though a<b and <i> would otherwise open tags.
    QTest::newRow("a script's content is no HTML")
        << u"<script>if (a<b) x=\"<i>\";</SCRIPT><b>"_s << u"tttttttt.................tttttttttttt"_s;
    QTest::newRow("a style's, over a line break") << u"<style media=x>\np<i{}</style>"_s
                                                  << u"tttttt.aaaaaavt|.....tttttttt"_s;
    // The whole name must match: after <scripts> the text is HTML again, so <b> is a tag.
    QTest::newRow("a tag named nearly so") << u"<scripts>a<b>"_s << u"ttttttttt.ttt"_s;
    QTest::newRow("self-closing") << u"<br/><img src=a />"_s << u"ttttttttt.aaaav.tt"_s;
}

void HtmlColoursTest::kinds()
{
    QFETCH(QString, text);
    QFETCH(QString, kinds);
    editor->loadText(text);
    QCOMPARE(kindsOf(*editor->document(), editor->colours()), kinds);
}

void HtmlColoursTest::seamsAreNoCharacters()
{
    // Tags, values and a comment cut at seams: coloured as in one block of a plain document.
    QString line;
    // The first pass and every 50th after it add a comment and an unquoted value thousands of
    // characters long, beside the short links.
    for (int i = 0; line.size() < 6 * LinePieces::longBlock; ++i) {
        line += u"<a href=\"/naviny/%1.html\" title=ўсё>Навіны &amp; падзеі</a> "_s.arg(i);
        if (i % 50 == 0)
            line += u"<!-- "_s + QString(3000, u'ж') + u" --> <a href="_s + QString(5000, u'x') + u"> "_s;
    }
    editor->loadText(line + u"\n<b>end</b>"_s);
    // Without a cut line the comparison below would hold for no reason.
    QVERIFY(LinePieces::isPiece(editor->document()->firstBlock()));

    QTextDocument plain;
    plain.setPlainText(line + u"\n<b>end</b>"_s);
    HtmlColours oracle(plain);
    // The short second line shows that the state left by the last piece is right too.
    QCOMPARE(kindsOf(*editor->document(), editor->colours()), kindsOf(plain, oracle));
}

void HtmlColoursTest::onlyWhatIsShownIsColoured()
{
    QStringList lines;
    for (int i = 0; i < 50000; ++i)
        lines << u"<li class=\"row\">Радок %1</li>"_s.arg(i);
    editor->loadText(lines.join(u'\n'));
    QTest::qWait(50);
    // Taken before typing, which adds no block, for the count at the end.
    const int blocks = editor->document()->blockCount();
    QVERIFY2(editor->colours().knownBlocks() < 100, qPrintable(QString::number(editor->colours().knownBlocks())));
    // Colouring must leave no undo step and must not mark the text as changed.
    QCOMPARE(editor->document()->availableUndoSteps(), 0);
    QVERIFY(!editor->document()->isModified());

    // A comment opened at the top turns what is shown below into the comment, at once and no further.
    QTest::keyClicks(editor.get(), u"<!--"_s);
    QTest::qWait(50);
    QVERIFY(editor->colours().knownBlocks() < 100);
    const QTextBlock shown = editor->document()->findBlockByNumber(5);
    const QList<HtmlColours::Span> spans = editor->colours().spansOf(shown);
    QCOMPARE(spans.size(), 1);
    QCOMPARE(spans.first().kind, Kind::Comment);
    // One span over the whole line, without the block's separator.
    QCOMPARE(spans.first().length, shown.length() - 1);
    const QImage view = editor->viewport()->grab().toImage();
    QVERIFY(pixelsOf(view, HtmlColours::colourOf(Kind::Comment)) > 0);
    QCOMPARE(pixelsOf(view, HtmlColours::colourOf(Kind::AttributeName)), 0);

    // Far down, the comment goes on: the blocks above are read as far as needed, once.
    QCOMPARE(editor->colours().spansOf(editor->document()->lastBlock()).first().kind, Kind::Comment);
    // The last block's colours depend on all that precedes it, so every block but the last is
    // known: 49,999 for 50,000 lines.
    QCOMPARE(editor->colours().knownBlocks(), blocks - 1);
}

void HtmlColoursTest::farIntoALongLineReadsOnlyNear()
{
    // A minified page of 2 M characters: its end is coloured from the text just before it, as it would be
    // from the start, and the rest of the line is never read.
    QString line;
    for (int i = 0; line.size() < 2'000'000; ++i)
        line += u"<a href=\"/naviny/%1.html\" title=ўсё>Навіны &amp; падзеі</a> "_s.arg(i);
    editor->loadText(line);
    QTextBlock last = editor->document()->lastBlock();
    // Marks coloured characters with k whatever their kind, so this test compares only where
    // colour lies.
    QString nearTheEnd(last.length() - 1, u'.');
    for (const HtmlColours::Span &span : editor->colours().spansOf(last))
        nearTheEnd.replace(span.start, span.length, QString(span.length, u'k'));
    QVERIFY(editor->colours().knownBlocks() < 100);

    QTextDocument plain;
    plain.setPlainText(line);
    HtmlColours oracle(plain);
    QString whole = kindsOf(plain, oracle).right(nearTheEnd.size());
    // Brings the reference to the same two letters, k for coloured and a dot for text.
    whole.replace(QRegularExpression(u"[^.]"_s), u"k"_s);
    QCOMPARE(nearTheEnd, whole);
}

void HtmlColoursTest::paintedInColourButSelected()
{
    editor->loadText(u"<p class=\"x\">Тэкст</p>"_s);
    QTest::qWait(20);
    QImage view = editor->viewport()->grab().toImage();
    for (Kind kind : {Kind::TagName, Kind::AttributeName, Kind::AttributeValue})
        QVERIFY2(pixelsOf(view, HtmlColours::colourOf(kind)) > 0, qPrintable(HtmlColours::colourOf(kind).name()));

    // The selected text is drawn as selected, in the selection's colours only.
    editor->selectAll();
    QTest::qWait(20);
    view = editor->viewport()->grab().toImage();
    for (Kind kind : {Kind::TagName, Kind::AttributeName, Kind::AttributeValue})
        QCOMPARE(pixelsOf(view, HtmlColours::colourOf(kind)), 0);
    // Shows that the text was drawn at all, as the zero counts above would also hold for an empty
    // view.
    QVERIFY(pixelsOf(view, editor->palette().highlightedText().color()) > 0);
    QCOMPARE(editor->rawText(), u"<p class=\"x\">Тэкст</p>"_s);
}

void HtmlColoursTest::readableOnTheBackground()
{
    const double background = luminance(editor->palette().base().color());
    for (Kind kind : {Kind::TagName, Kind::AttributeName, Kind::AttributeValue, Kind::Comment, Kind::Entity, Kind::Doctype}) {
        const double colour = luminance(HtmlColours::colourOf(kind));
        // The lighter goes on top, so the ratio is at least 1 on light and dark palettes alike. On
        // white, 1.05 / (L + 0.05) >= 4.5 allows a luminance of up to about 0.183.
        const double contrast = (std::max(colour, background) + 0.05) / (std::min(colour, background) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(u"%1: %2"_s.arg(HtmlColours::colourOf(kind).name()).arg(contrast)));
    }
}

QTEST_MAIN(HtmlColoursTest)
#include "tst_htmlcolours.moc"
