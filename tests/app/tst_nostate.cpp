/*
 * Shows and closes the program's open and save dialogs with the home folder redirected to an empty
 * temporary one, then checks that nothing has appeared there. main() prepares the environment
 * before the application exists and hands the folder to the test.
 */
#include "filedialogs.h"
#include "startup.h"

#include <QApplication>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The program leaves no file of its own behind, Qt's settings of its file dialogs included.
class NoStateTest : public QObject
{
    Q_OBJECT

public:
    explicit NoStateTest(const QString &home) : home(home) {}

private slots:
    void browsingLeavesNoSettings();

private:
    QString home;
};

namespace {

// Folders and hidden entries count as well, at any depth, so even an empty .config would be found.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

}

void NoStateTest::browsingLeavesNoSettings()
{
    QTemporaryDir browsed;
    QVERIFY(browsed.isValid() && QDir(browsed.path()).mkdir(u"site"_s));
    {
        // The block ends the dialog's life before the check, because Qt's file dialog stores its
        // settings when destroyed.
        OpenDialog dialog(nullptr);
        dialog.setDirectory(browsed.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setDirectory(browsed.filePath(u"site"_s));
        dialog.reject();
    }
    {
        SaveDialog dialog(nullptr, u"Захаваць як"_s, SaveDialog::textFilters(), u"html"_s);
        dialog.setDirectory(browsed.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.reject();
    }
    QCoreApplication::processEvents();
    QCOMPARE(filesUnder(home), QStringList());
}

// The home is set before Qt first looks where the settings go.
int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    // With these set, files would go outside the temporary home and escape the check; unset, the
    // locations fall back to folders under HOME.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qunsetenv(variable);
    QApplication app(argc, argv);
    setUpApplication(app);
    NoStateTest test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nostate.moc"
