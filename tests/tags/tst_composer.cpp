/*
 * Tests two promises of the strips' insertions: the typed text goes between the tag's pieces
 * exactly as typed, and the clipboard plays no part in it. The first is checked with texts that
 * escaping or trimming would change. The second takes a snapshot of the clipboard, runs one long
 * sequence of steps covering the kinds of insertion, and compares the snapshot afterwards while a
 * spy watches for change signals.
 */
#include "stripsdriver.h"
#include "testsupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

// Every kind of insertion the strips can make.
static const QStringList everyInsertion = {
    "SpeedButton2", "SpeedButton10", "SpeedButton24",
    "SpeedButton11", "atext=a", "aok", "SpeedButton12", "cssok", "SpeedButton19", "cok",
    "SpeedButton20", "lok", "SpeedButton21", "pok",
    "SpeedButton14", "bnotnow", "SpeedButton16", "BitBtn4", "itext=i", "iok",
    "SpeedButton18", "BitBtn6", "SpeedButton17",
    "SpeedButton22", "olok", "SpeedButton22", "olindex", "liplus", "liok",
    "SpeedButton23", "liplus2", "liok2",
};

class ComposerTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void joinsPiecesUnchanged_data();
    void joinsPiecesUnchanged();
    void clipboardIsLeftAlone_data();
    void clipboardIsLeftAlone();
};

void ComposerTest::joinsPiecesUnchanged_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("single fragment") << QStringList{"SpeedButton10", "SpeedButton24"} << "<br>";
    // bok leads from the prompt to the text panel and bdok finishes there with nothing typed, so
    // the two tags meet directly.
    QTest::newRow("empty field adds nothing")
        << QStringList{"SpeedButton10", "SpeedButton14", "bok", "bdok"} << "<b></b>";
    // The driver splits a step at its first equals sign, so the quotes of "x" are typed too and
    // end up inside the tag's own: align=""x"".
    QTest::newRow("quotes and angle brackets unchanged")
        << QStringList{"SpeedButton10", "SpeedButton21", "ptext=say \"<hi>\" & 'bye'", "palign=\"x\"", "pok"}
        << "<p align=\"\"x\"\">say \"<hi>\" & 'bye'</p>";
    QTest::newRow("spaces kept")
        << QStringList{"SpeedButton10", "SpeedButton16", "BitBtn4", "itext=  two  words ", "iok"}
        << "<i>  two  words </i>";
}

void ComposerTest::joinsPiecesUnchanged()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, inserted);

    StripsDriver driver;
    QVERIFY(driver.run(steps));
    QCOMPARE(driver.insertions(), QStringList{inserted});
}

// Every format with its data; an image, held as an object, also by its pixels.
static QStringList snapshot(const QMimeData *data)
{
    // A marker instead of an empty list, so that no data at all differs from data without formats.
    if (!data)
        return {"no data"};
    QStringList result;
    // Base64 turns bytes of whatever kind into text that can be compared and printed in a failure
    // message.
    for (const QString &format : data->formats())
        result << format + ": " + QString::fromLatin1(data->data(format).toBase64());
    if (data->hasImage()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // PNG loses nothing, so a changed pixel shows up as a changed string.
        qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG");
        result << "image: " + QString::fromLatin1(png.toBase64());
    }
    return result;
}

void ComposerTest::clipboardIsLeftAlone_data()
{
    // The entry "image" is this table's own word for setImageData(), not a format name; an empty
    // list means a cleared clipboard.
    QTest::addColumn<QStringList>("formats");
    QTest::newRow("text") << QStringList{"text/plain"};
    QTest::newRow("image") << QStringList{"image"};
    QTest::newRow("several formats") << QStringList{"text/plain", "text/html", "image", "text/uri-list"};
    QTest::newRow("nothing") << QStringList{};
}

void ComposerTest::clipboardIsLeftAlone()
{
    QFETCH(QStringList, formats);

    QClipboard *clipboard = QGuiApplication::clipboard();
    if (formats.isEmpty()) {
        clipboard->clear();
    } else {
        auto *data = new QMimeData;
        if (formats.contains("text/plain"))
            data->setText("kept text");
        if (formats.contains("text/html"))
            data->setHtml("<p>kept</p>");
        if (formats.contains("text/uri-list"))
            data->setUrls({QUrl("file:///tmp/kept.html")});
        if (formats.contains("image")) {
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::red);
            data->setImageData(image);
        }
        // The clipboard takes ownership of data, so it is not deleted here.
        clipboard->setMimeData(data);
    }
    const QStringList before = snapshot(clipboard->mimeData());
    // Made after the test's own write, which must not count. The spy also notices a write that
    // puts the same content back, which comparing snapshots would miss.
    QSignalSpy changed(clipboard, &QClipboard::dataChanged);

    StripsDriver driver;
    QVERIFY(driver.run(everyInsertion));
    QCOMPARE(driver.appended.count(), 1);
    // The steps add up to 15: one <br>, five attribute strips, one for each of three kinds of
    // emphasis, a list at once, a list's opening with two items, and two stand-alone items.
    // SpeedButton2 gives the appended line instead.
    QCOMPARE(driver.inserted.count(), 15);
    QCOMPARE(snapshot(clipboard->mimeData()), before);
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(ComposerTest)
#include "tst_composer.moc"
