/*
 * Table-driven tests of the strips that ask for a tag's attributes: a row names the strip, the
 * button that opens it and what to click and type there, and a StripsDriver plays this as a user
 * would. One test finishes the strip and compares the single string inserted; the other cancels it
 * and expects no insertion. Both then open the same strip again, because its fields must come back
 * empty either way. Each row gets a driver of its own, so no state passes between rows.
 */
#include "stripsdriver.h"
#include "testsupport.h"

class AttributePanelsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void done_data();
    void done();
    void cancel_data();
    void cancel();
};

// A panel without fields counts as a failure: all_of is true for an empty list, so otherwise a row
// naming a panel with nothing in it would pass.
static bool allFieldsEmpty(const QWidget *panel)
{
    const QList<QLineEdit *> fields = panel->findChildren<QLineEdit *>();
    return !fields.isEmpty()
        && std::all_of(fields.cbegin(), fields.cend(), [](const QLineEdit *f) { return f->text().isEmpty(); });
}

void AttributePanelsTest::done_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QStringList>("steps"); // after opening
    QTest::addColumn<QString>("inserted");

    QTest::newRow("anchor at once") << "Options1" << "SpeedButton11" << QStringList{"aok"}
                                    << "<a href=\"http://\" title=\"\" target=\"blank\" class=\"\"></a>";
    QTest::newRow("anchor typed")
        << "Options1" << "SpeedButton11"
        << QStringList{"ahref=H", "atitle=T", "atext=X", "aclass=C", "atarget=G", "aok"}
        << "<a href=\"H\" title=\"T\" target=\"G\" class=\"C\">X</a>";
    QTest::newRow("style block at once") << "Options2" << "SpeedButton12" << QStringList{"cssok"}
                                         << "<style type=\"text/css\" name=\"csstable\"></style>";
    QTest::newRow("font at once") << "Options9" << "SpeedButton19" << QStringList{"cok"}
                                  << "<font color=\"#000000\" size=\"2\" face=\"Arial\"></font>";
    QTest::newRow("font typed, size and colour taken as they are")
        << "Options9" << "SpeedButton19" << QStringList{"ctext=X", "csize=9", "ccolor=red", "cface=F", "cok"}
        << "<font color=\"red\" size=\"9\" face=\"F\">X</font>";
    QTest::newRow("link at once") << "Options10" << "SpeedButton20" << QStringList{"lok"}
                                  << "<link rel=\"home\" title=\"\" type=\"\" href=\"http://\">";
    QTest::newRow("link typed") << "Options10" << "SpeedButton20"
                                << QStringList{"lrel=R", "lhref=H", "ltitle=T", "ltype=Y", "lok"}
                                << "<link rel=\"R\" title=\"T\" type=\"Y\" href=\"H\">";
    QTest::newRow("paragraph at once") << "Options11" << "SpeedButton21" << QStringList{"pok"}
                                       << "<p align=\"left\"></p>";
    // The driver selects the field's text before typing, so right replaces the initial left
    // instead of being added to it.
    QTest::newRow("paragraph typed") << "Options11" << "SpeedButton21"
                                     << QStringList{"ptext=X", "palign=right", "pok"} << "<p align=\"right\">X</p>";
}

void AttributePanelsTest::done()
{
    QFETCH(QString, panel);
    QFETCH(QString, opener);
    QFETCH(QStringList, steps);
    QFETCH(QString, inserted);

    StripsDriver driver;
    // The opener sits on the second toolbar, which SpeedButton10 has to show before a click can
    // reach it.
    QVERIFY(driver.run(QStringList{"SpeedButton10", opener} + steps));
    // Comparing whole lists also proves that nothing else was inserted on the way.
    QCOMPARE(driver.insertions(), QStringList{inserted});
    QCOMPARE(driver.shown(), QStringList{"Panel2"});

    QVERIFY(driver.run({opener}));
    QVERIFY(allFieldsEmpty(driver.widget(panel)));
}

void AttributePanelsTest::cancel_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("cancel");

    QTest::newRow("anchor") << "Options1" << "SpeedButton11" << "acancel";
    QTest::newRow("style block") << "Options2" << "SpeedButton12" << "csscancel";
    QTest::newRow("font") << "Options9" << "SpeedButton19" << "ccancel";
    QTest::newRow("link") << "Options10" << "SpeedButton20" << "lcancel";
    QTest::newRow("paragraph") << "Options11" << "SpeedButton21" << "pcancel";
}

void AttributePanelsTest::cancel()
{
    QFETCH(QString, panel);
    QFETCH(QString, opener);
    QFETCH(QString, cancel);

    StripsDriver driver;
    QVERIFY(driver.run({"SpeedButton10", opener, cancel}));
    QCOMPARE(driver.shown(), QStringList{"Panel2"});
    QVERIFY(driver.run({opener}));
    QVERIFY(allFieldsEmpty(driver.widget(panel)));
    // Counted last, so that opening the strip again is covered as well as the cancelling.
    QCOMPARE(driver.inserted.count(), 0);
}

QTEST_MAIN(AttributePanelsTest)
#include "tst_attributepanels.moc"
