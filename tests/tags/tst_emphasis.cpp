/*
 * Runs the same four scenarios for bold, italic and underline. Their controls' names follow no
 * common pattern, so a Kind maps roles to names and the tests speak of roles alone. The scenarios
 * follow the user's way from the ask button to a prompt, from there to an insertion or on to a
 * text panel, and back by the cancel buttons. They also cover the prompt's "never", after which
 * the quick button inserts the pair of tags with no question.
 */
#include "stripsdriver.h"
#include "testsupport.h"

// The controls of one kind of emphasis, by their role.
struct Kind
{
    // Filled by position below, and since these are all strings, a swapped pair would still
    // compile. ask opens the prompt, insert writes the bare pair from it, and more goes on to the
    // text panel, which textDone or textCancel leaves. Names alone can mislead: bok is bold's
    // more, while iok is italic's textDone.
    QString ask, quick, prompt, cancel, never, insert, more, textPanel, text, textCancel, textDone, opening, closing;
    QString pair() const { return opening + closing; }
};
// A test table can hold a column of Kind only if it is a meta type; this must come after the
// complete struct and before kinds() uses it.
Q_DECLARE_METATYPE(Kind)

static const Kind bold{"SpeedButton14", "SpeedButton13", "Options3", "bcancel", "bnever", "bnotnow", "bok",
                       "Options4", "btext", "bdcancel", "bdok", "<b>", "</b>"};
static const Kind italic{"SpeedButton16", "SpeedButton15", "Options5", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4",
                         "Options6", "itext", "icancel", "iok", "<i>", "</i>"};
static const Kind underline{"SpeedButton18", "SpeedButton17", "Options7", "BitBtn5", "BitBtn6", "BitBtn7",
                            "BitBtn8", "Options8", "utext", "ucancel", "uok", "<u>", "</u>"};

class EmphasisTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void prompt_data() { kinds(); }
    void prompt();
    void textPanel_data() { kinds(); }
    void textPanel();
    void stopAsking_data() { kinds(); }
    void stopAsking();
    void stopAskingWhileTheTextPanelIsOpen_data() { kinds(); }
    void stopAskingWhileTheTextPanelIsOpen();

private:
    // Shared by the _data slots above. It is not a slot itself, so QTest does not run it as a
    // test.
    static void kinds()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("bold") << bold;
        QTest::newRow("italic") << italic;
        QTest::newRow("underline") << underline;
    }
};

void EmphasisTest::prompt()
{
    QFETCH(Kind, kind);
    StripsDriver driver;

    QVERIFY(driver.run({"SpeedButton10", kind.ask}));
    QCOMPARE(driver.shown(), (QStringList{"Panel2", kind.prompt}));
    QVERIFY(driver.run({kind.cancel}));
    QCOMPARE(driver.shown(), QStringList{"Panel2"});
    QCOMPARE(driver.inserted.count(), 0);

    QVERIFY(driver.run({kind.ask, kind.insert}));
    QCOMPARE(driver.insertions(), QStringList{kind.pair()});
    QCOMPARE(driver.shown(), QStringList{"Panel2"});
    // One insertion does not end the asking: a click at this place still reaches the ask button
    // and not another control lying there.
    QCOMPARE(driver.underPointer(kind.ask)->objectName(), kind.ask);
}

void EmphasisTest::textPanel()
{
    QFETCH(Kind, kind);
    StripsDriver driver;

    QVERIFY(driver.run({"SpeedButton10", kind.ask, kind.more}));
    QCOMPARE(driver.shown(), (QStringList{"Panel2", kind.textPanel}));

    // Cancelling goes back one step, to the prompt, and drops the text; the next run() relies on
    // this, as it starts with more and not with ask.
    QVERIFY(driver.run({kind.text + "=lost", kind.textCancel}));
    QCOMPARE(driver.shown(), (QStringList{"Panel2", kind.prompt}));
    QCOMPARE(driver.text(kind.text), QString());
    QCOMPARE(driver.inserted.count(), 0);

    QVERIFY(driver.run({kind.more, kind.text + "=<kept> \"text\"", kind.textDone}));
    QCOMPARE(driver.insertions(), QStringList{kind.opening + "<kept> \"text\"" + kind.closing});
    QCOMPARE(driver.shown(), QStringList{"Panel2"});
    QCOMPARE(driver.text(kind.text), QString());
}

void EmphasisTest::stopAsking()
{
    QFETCH(Kind, kind);
    StripsDriver driver;

    QVERIFY(driver.run({"SpeedButton10", kind.ask, kind.never}));
    QCOMPARE(driver.shown(), QStringList{"Panel2"});
    QVERIFY(driver.run({kind.quick, kind.quick}));
    // Exactly two pairs for two clicks on quick, so choosing "never" wrote nothing itself.
    QCOMPARE(driver.insertions(), (QStringList{kind.pair(), kind.pair()}));
    QCOMPARE(driver.shown(), QStringList{"Panel2"});

    // The choice holds for one kind alone, so the other two must still ask. On the second pass the
    // first one's prompt has not been closed, hence contains() and not a comparison of the whole
    // list.
    for (const Kind &other : {bold, italic, underline}) {
        if (other.ask != kind.ask) {
            QVERIFY(driver.run({other.ask}));
            QVERIFY(driver.shown().contains(other.prompt));
        }
    }
}

void EmphasisTest::stopAskingWhileTheTextPanelIsOpen()
{
    QFETCH(Kind, kind);
    // The second ask brings the prompt up while the text panel is open, and "never" is chosen
    // there. That closes the prompt but leaves the text panel.
    const QStringList neverWithTextOpen{"SpeedButton10", kind.ask, kind.more, kind.ask, kind.never};

    // The text panel still leads back to the prompt, whose buttons work as before.
    StripsDriver driver;
    QVERIFY(driver.run(neverWithTextOpen));
    QCOMPARE(driver.shown(), (QStringList{"Panel2", kind.textPanel}));
    QVERIFY(driver.run({kind.textCancel}));
    QCOMPARE(driver.shown(), (QStringList{"Panel2", kind.prompt}));
    // One pair comes from the prompt's insert and the other from quick, which the earlier "never"
    // has put within reach.
    QVERIFY(driver.run({kind.more, kind.textCancel, kind.insert, kind.quick}));
    QCOMPARE(driver.insertions(), (QStringList{kind.pair(), kind.pair()}));
    QCOMPARE(driver.shown(), QStringList{"Panel2"});

    // Its "never" can only hide it: the kind is quick already.
    StripsDriver again;
    // A new driver, because the first one has already left its prompt through insert.
    QVERIFY(again.run(neverWithTextOpen + QStringList{kind.textCancel, kind.never}));
    QCOMPARE(again.shown(), QStringList{"Panel2"});
    QVERIFY(again.run({kind.quick}));
    // A single pair shows that the second "never" neither wrote anything nor brought the question
    // back.
    QCOMPARE(again.insertions(), QStringList{kind.pair()});
}

QTEST_MAIN(EmphasisTest)
#include "tst_emphasis.moc"
