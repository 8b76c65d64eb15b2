#include "linepieces.h"
#include "menufixture.h"
#include "modalscript.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>

using namespace Qt::StringLiterals;

// Go to line, as the user types into its prompt.
class GoToLineTest : public MenuFixture
{
    Q_OBJECT

private slots:
    void goToLine_data();
    void goToLine();
};

namespace {

// "one", a line long enough to be held in pieces and to fill the view, "three" and an empty last line.
QString fourLines()
{
    QStringList words;
    for (int i = 0; i < 1500; ++i)
        words << u"слова%1"_s.arg(i);
    return u"one\n"_s + words.join(u' ') + u"\nthree\n"_s;
}

}

void GoToLineTest::goToLine_data()
{
    QTest::addColumn<QStringList>("entries"); // each typed and then Enter pressed; "Esc" presses Esc
    QTest::addColumn<int>("line"); // where the caret ends: 0 when it stays

    QTest::newRow("the first") << QStringList{u"1"_s} << 1;
    QTest::newRow("the line in pieces") << QStringList{u"2"_s} << 2;
    QTest::newRow("below the view") << QStringList{u"3"_s} << 3;
    QTest::newRow("the last, empty one") << QStringList{u"4"_s} << 4;
    QTest::newRow("with spaces around") << QStringList{u" 3 "_s} << 3;
    QTest::newRow("zero, then one in range") << QStringList{u"0"_s, u"3"_s} << 3;
    QTest::newRow("past the last, a word, nothing, then one in range")
        << QStringList{u"5"_s, u"abc"_s, QString(), u"-1"_s, u"2"_s} << 2;
    QTest::newRow("too big for a number") << QStringList{u"99999999999"_s, u"Esc"_s} << 0;
    QTest::newRow("Esc") << QStringList{u"Esc"_s} << 0;
}

void GoToLineTest::goToLine()
{
    QFETCH(QStringList, entries);
    QFETCH(int, line);

    const QString text = fourLines();
    form->editor()->loadText(text);
    form->editor()->selectCharacter(2, 0);

    QStringList problems;
    QString label;
    bool closed = false;
    ModalScript script;
    script.onWindow([&](QWidget *prompt) {
        label = prompt->findChild<QLabel *>(u"LineLabel"_s)->text();
        auto *field = prompt->findChild<QLineEdit *>(u"LineField"_s);
        QCOMPARE(field->selectedText(), u"1"_s); // the caret's line, ready to be typed over
        for (const QString &entry : entries) {
            if (entry == u"Esc"_s) {
                QTest::keyClick(field, Qt::Key_Escape);
                break;
            }
            field->selectAll();
            QTest::keyClicks(field, entry);
            QTest::keyClick(field, Qt::Key_Return);
            const QLabel *problem = prompt->findChild<QLabel *>(u"Problem"_s);
            problems << (prompt->isVisible() && problem->isVisible() ? problem->text() : u"closed"_s);
        }
        closed = !prompt->isVisible();
    });
    RUN_ANSWERED(press(Qt::CTRL | Qt::Key_G), script);

    QVERIFY(closed);
    QCOMPARE(label, u"Нумар радка (1–4):"_s);
    const QString problem = u"Няма такога радка: увядзіце лік ад 1 да 4."_s;
    // Every entry but an accepted last one is told in the prompt, which stays open.
    const bool escaped = entries.last() == u"Esc"_s;
    QStringList expected(entries.size() - 1, problem);
    if (!escaped)
        expected << u"closed"_s;
    QCOMPARE(problems, expected);

    const QTextCursor caret = form->editor()->textCursor();
    QVERIFY(!caret.hasSelection());
    const qsizetype position = LinePieces::textPosition(*form->editor()->document(), caret.position());
    if (line == 0) {
        QCOMPARE(position, 2);
        return;
    }
    const SourceEditor::Place place = form->editor()->placeOf(position);
    QCOMPARE(place.line, line);
    QCOMPARE(place.column, 1);
    QVERIFY(!LinePieces::continuesLine(caret.block()));
    // Rows laid out on the way move the line down; it is shown once they are counted.
    QTRY_VERIFY(form->editor()->viewport()->rect().contains(form->editor()->cursorRect().center()));
    QCOMPARE(this->text(), text);
}

QTEST_MAIN(GoToLineTest)
#include "tst_gotoline.moc"
