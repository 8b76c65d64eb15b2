/*
 * Presses F9 and checks which page the browser is given and what is in it. A FakeBrowser is
 * registered with QDesktopServices for file addresses and notes each one, and XDG_RUNTIME_DIR
 * points to a temporary folder where the copies have to appear. An unmodified file is opened
 * itself; changed or untitled text is shown through a copy, which for text from a file gets a
 * <base> with the file's folder. The last tests cover the messages shown when no page can be
 * opened.
 */
#include "filehelpers.h"
#include "menufixture.h"
#include "modalscript.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

// A browser that only notes which page it was given.
class FakeBrowser : public QObject
{
    Q_OBJECT

public:
    // Grows with each page; emptied before a preview, so that it holds the pages of that preview
    // alone.
    QList<QUrl> opened;

public slots:
    // Called through its name, given as a string to setUrlHandler: it has to stay a slot taking a
    // QUrl, and a new name has to be changed there too.
    void openPage(const QUrl &url) { opened << url; }
};

// "Паглядзець у браўзеры" with a fake browser behind the desktop's file addresses.
class PreviewTest : public MenuFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unmodifiedFileItself();
    void copy_data();
    void copy();
    void oneCopyForAllPreviews();
    void unencodableCharacter();
    void noBrowser();

private:
    // F9 with nothing expected to come up; the pages the browser was given.
    QList<QUrl> preview();

    QTemporaryDir runtime;
    FakeBrowser browser;
};

void PreviewTest::initTestCase()
{
    QVERIFY(runtime.isValid());
    // Set before any preview, so that no copy goes to the user's real runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QDesktopServices::setUrlHandler(u"file"_s, &browser, "openPage");
}

void PreviewTest::cleanupTestCase()
{
    // The handler is registered for the whole program and points to this object's browser, so it
    // is removed before the browser is destroyed.
    QDesktopServices::unsetUrlHandler(u"file"_s);
}

QList<QUrl> PreviewTest::preview()
{
    browser.opened.clear();
    press(Qt::Key_F9);
    return browser.opened;
}

void PreviewTest::unmodifiedFileItself()
{
    QVERIFY(writeBytes(path(u"page.html"_s), "<p>\xcc\xb3\xf0</p>"));
    form->LoadFile(path(u"page.html"_s));
    QCOMPARE(preview(), QList<QUrl>{QUrl::fromLocalFile(path(u"page.html"_s))});
    // No copy may be made for an unmodified file. This test is declared first, so no earlier one
    // has left a copy in the folder.
    QCOMPARE(QDir(runtime.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void PreviewTest::copy_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: an untitled window
    QTest::addColumn<QString>("typed"); // at the end of the text
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("copy"); // with BASE for the <base> of the file's folder

    // The <base> goes right behind the whole opening tag, here one with a space in it, and before
    // what the head holds.
    QTest::newRow("modified, in the head") << QByteArray("<html><head ><title>\xcc\xb3\xf0</title></head></html>") << u"!"_s
                                           << u"page.html"_s
                                           << QByteArray("<html><head >BASE<title>\xcc\xb3\xf0</title></head></html>!");
    QTest::newRow("modified, after <html> without a head") << QByteArray("<!DOCTYPE html>\r\n<HTML lang=be><p>a") << u"b"_s
                                                           << u"page.html"_s
                                                           << QByteArray("<!DOCTYPE html>\r\n<HTML lang=be>BASE<p>ab");
    QTest::newRow("modified, after the doctype alone") << QByteArray("<!doctype html>\r\n<p>a") << u"b"_s << u"page.html"_s
                                                       << QByteArray("<!doctype html>BASE\r\n<p>ab");
    QTest::newRow("modified, no tags to go by") << QByteArray("Мір") << u"!"_s << u"page.html"_s
                                                << QByteArray("BASEМір!");
    // The name only begins with "head", so the <base> goes to the very start, as in a page without
    // tags.
    QTest::newRow("<header> is no head") << QByteArray("<header>x") << u"!"_s << u"page.html"_s
                                         << QByteArray("BASE<header>x!");
    // The file on disk is notes.txt; its copy has to be named .html.
    QTest::newRow("a text file shown as a page") << QByteArray("<p>a") << u"b"_s << u"notes.html"_s
                                                 << QByteArray("BASE<p>ab");
    QTest::newRow("declared UTF-8 stays UTF-8") << QByteArray("<head><meta charset=\"utf-8\"></head>Мір") << u"!"_s
                                                << u"page.html"_s
                                                << QByteArray("<head>BASE<meta charset=\"utf-8\"></head>Мір!");
    // There is no file and so no folder for a <base>. The typed text is written in Windows-1251:
    // the three letters are the bytes cc b3 f0.
    QTest::newRow("untitled: no base") << QByteArray() << u"<head></head>Мір"_s << u"Без назовы.html"_s
                                       << QByteArray("<head></head>\xcc\xb3\xf0");
}

void PreviewTest::copy()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QByteArray, copy);

    // A name that needs escaping in an address and in an attribute: it ends as
    // site%20&amp;%20%22pages%22/ in the <base>.
    const QString folder = path(u"site & \"pages\""_s);
    const QString page = folder + (name == u"notes.html"_s ? u"/notes.txt"_s : u"/page.html"_s);
    if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBytes(page, file));
        form->LoadFile(page);
    }
    form->editor()->moveCursor(QTextCursor::End);
    typeText(form->editor(), typed);
    QVERIFY(form->isModified());

    const QList<QUrl> opened = preview();
    QCOMPARE(opened.size(), 1);
    const QString shown = opened.first().toLocalFile();
    QCOMPARE(QFileInfo(shown).fileName(), name);
    // The slash keeps out a folder whose name merely starts with the runtime folder's.
    QVERIFY2(shown.startsWith(runtime.path() + u'/'), qPrintable(shown));
    // The address ends with a slash, since a browser would otherwise drop the last folder when it
    // resolves relative links.
    const QByteArray base = "<base href=\"" + QUrl::fromLocalFile(folder + u'/').toEncoded().replace("&", "&amp;") + "\">";
    QCOMPARE(readBytes(shown), QByteArray(copy).replace("BASE", base));
    // The window's own text and file are as they were.
    QVERIFY(form->isModified());
    if (!file.isEmpty())
        QCOMPARE(readBytes(page), file);
    QVERIFY(!text().contains(u"<base"_s));
}

void PreviewTest::oneCopyForAllPreviews()
{
    typeText(form->editor(), u"a"_s);
    const QList<QUrl> first = preview();
    typeText(form->editor(), u"b"_s);
    const QList<QUrl> second = preview();
    // The second preview has to give the same address, with the file behind it written anew.
    QCOMPARE(first, second);
    QCOMPARE(readBytes(second.value(0).toLocalFile()), "ab");
}

void PreviewTest::unencodableCharacter()
{
    typeText(form->editor(), u"<head></head>\na→b"_s);
    // preview() is for when nothing comes up; here a message does, so the list is emptied by hand.
    browser.opened.clear();
    QString message;
    ModalScript script;
    script.onMessageBox(readAndAccept(message));
    RUN_ANSWERED(press(Qt::Key_F9), script);
    QCOMPARE(message, u"Старонку нельга паказаць у браўзеры: знак «→» (U+2192) у радку 2, слупку 2 нельга запісаць "
                      "у кадыроўцы Windows-1251."_s);
    // The character named in the message is also selected in the editor, ready to be replaced.
    QCOMPARE(form->editor()->selectedRawText(), u"→"_s);
    QVERIFY(browser.opened.isEmpty());
}

void PreviewTest::noBrowser()
{
    QVERIFY(writeBytes(path(u"page.html"_s), "<p>"));
    form->LoadFile(path(u"page.html"_s));
    QDesktopServices::unsetUrlHandler(u"file"_s);
    // ignoreMessage fails the test if the warning doesn't come, so the test relies on a platform
    // plugin that can't open documents.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"does not support QPlatformServices::openDocument"_s));
    QString message;
    ModalScript script;
    script.onMessageBox(readAndAccept(message));
    RUN_ANSWERED(press(Qt::Key_F9), script);
    // Put back before the comparison, which leaves the function when it fails.
    QDesktopServices::setUrlHandler(u"file"_s, &browser, "openPage");
    QCOMPARE(message, u"Старонку «%1» няма чым паказаць: у сістэме не знойдзены браўзер."_s.arg(
                          QDir::toNativeSeparators(path(u"page.html"_s))));
}

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
