/*
 * Plays sequences of steps in the list strips and compares all insertions in order, the strips
 * left open and the texts of chosen fields. A list is written whole by olok, or in parts: olindex
 * writes the opening tag and goes on to the items, liplus writes an item and stays, and liok
 * writes the last one together with the closing tag. The stand-alone items have a strip and fields
 * of their own and write no list tag.
 */
#include "stripsdriver.h"
#include "testsupport.h"

class ListsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void lists_data();
    void lists();
};

void ListsTest::lists_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("fields"); // "name=text" at the end

    // The type 1 is there at the first opening, while the start has no preset text; finishing
    // empties both fields.
    QTest::newRow("empty list at once")
        << QStringList{"SpeedButton10", "SpeedButton22", "olok"}
        << QStringList{"<ol type=\"1\" start=\"\"></ol>"} << QStringList{"Panel2"}
        << QStringList{"oltype=", "olno="};
    // The item strip opens with the number 1, and writing an item empties it. It does not count
    // on: the values are 1, then nothing, then nothing, and liok adds the closing tag to the
    // third.
    QTest::newRow("list of three items")
        << QStringList{"SpeedButton10", "SpeedButton22", "olindex", "liplus", "liplus", "liok"}
        << QStringList{"<ol type=\"1\" start=\"\">", "<li value=\"1\"></li>", "<li value=\"\"></li>",
                       "<li value=\"\"></li></ol>"}
        << QStringList{"Panel2"} << QStringList{"litext=", "lino="};
    // The typed 3 goes with the first item alone. The empty last column means that no field is
    // checked, not that the fields are empty.
    QTest::newRow("typed list and items")
        << QStringList{"SpeedButton10", "SpeedButton22", "olno=3", "oltype=I", "olindex",
                       "litext=first", "lino=3", "liplus", "litext=<second>", "liok"}
        << QStringList{"<ol type=\"I\" start=\"3\">", "<li value=\"3\">first</li>",
                       "<li value=\"\"><second></li></ol>"}
        << QStringList{"Panel2"} << QStringList{};
    // olindex has already written the opening tag, and cancelling the items neither takes it back
    // nor closes it.
    QTest::newRow("cancelled items leave the list open")
        << QStringList{"SpeedButton10", "SpeedButton22", "olindex", "litext=x", "licancel"}
        << QStringList{"<ol type=\"1\" start=\"\">"} << QStringList{"Panel2"}
        << QStringList{"litext=", "lino="};
    // Going on to the items emptied the type, and opening the list panel again does not put the 1
    // back.
    QTest::newRow("second list while items are open has an empty type")
        << QStringList{"SpeedButton10", "SpeedButton22", "olindex", "SpeedButton22", "olindex"}
        << QStringList{"<ol type=\"1\" start=\"\">", "<ol type=\"\" start=\"\">"}
        << QStringList{"Panel2", "Options13"} << QStringList{};
    QTest::newRow("cancelled list panel loses its type")
        << QStringList{"SpeedButton10", "SpeedButton22", "olno=5", "olcancel", "SpeedButton22", "olok"}
        << QStringList{"<ol type=\"\" start=\"\"></ol>"} << QStringList{"Panel2"} << QStringList{};
    // Both item strips are open at once. liplus2 uses up its own 1 and liok2 then writes an empty
    // value, while lino in the other strip still holds 1.
    QTest::newRow("stand-alone items use their own fields")
        << QStringList{"SpeedButton10", "SpeedButton22", "olindex", "litext=kept", "SpeedButton23",
                       "liplus2", "litext2=x", "liok2"}
        << QStringList{"<ol type=\"1\" start=\"\">", "<li value=\"1\"></li>", "<li value=\"\">x</li>"}
        << QStringList{"Panel2", "Options13"} << QStringList{"litext=kept", "lino=1", "litext2=", "lino2="};
    QTest::newRow("stand-alone items cancelled")
        << QStringList{"SpeedButton10", "SpeedButton23", "litext2=x", "licancel2"} << QStringList{}
        << QStringList{"Panel2"} << QStringList{"litext2=", "lino2="};
}

void ListsTest::lists()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, inserted);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, fields);

    StripsDriver driver;
    QVERIFY(driver.run(steps));
    QCOMPARE(driver.insertions(), inserted);
    QCOMPARE(driver.shown(), shown);
    // text() uses the field without checking that it was found, and strips are built when first
    // shown, so a row may name only fields of strips that its steps have opened.
    for (const QString &field : fields) {
        const QString name = field.section(u'=', 0, 0);
        // The name is put in front again so that a failure tells which field was wrong.
        QCOMPARE(name + "=" + driver.text(name), field);
    }
}

QTEST_MAIN(ListsTest)
#include "tst_lists.moc"
