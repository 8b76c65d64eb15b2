/*
 * Gives each save test a shown document window and a scratch folder, then takes both down again. A
 * row that needs other process conditions calls runRowIn, which starts the same program for that
 * one row and turns its output into a skip, a failure or a pass. Environment variables carry the
 * child's mark and its folder, so init and the rows can tell which side they are on. The order in
 * cleanup matters: limits are lifted first, then the widgets go, then the folder.
 */
#include "savefixture.h"

#include "sourceeditor.h"
#include "testhelpers.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Set in a child run.
const char childVariable[] = "VESKOR_FAULTS_CHILD";

// Gives the owner back what a row took away, so the folder can go.
void restorePermissions(const QString &folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}

bool isChild()
{
    return qEnvironmentVariableIsSet(childVariable);
}
// Root with its capabilities writes into read-only files: found out by trying.
bool permissionsBind()
{
    // Any failure to set up the probe also gives false, so callers treat it like permissions that
    // do not bind.
    QTemporaryDir probe;
    const QString file = probe.filePath(u"probe"_s);
    if (!writeBytes(file, "x") || !QFile::setPermissions(file, QFile::ReadOwner))
        return false;
    QFile attempt(file);
    return !attempt.open(QIODevice::WriteOnly | QIODevice::Append);
}

void SaveFixture::initTestCase()
{
    QVERIFY(settings.isValid());
    keepQtSettingsIn(settings.path());
}

void SaveFixture::init()
{
    failOnQtWarnings();
    // A child that is handed a folder leaves dir null, so cleanup neither changes nor removes what
    // the parent side provided.
    if (isChild() && qEnvironmentVariableIsSet(folderVariable)) {
        folder = qEnvironmentVariable(folderVariable);
    } else {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        folder = dir->path();
    }
    form = std::make_unique<TEditForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->editor()->setFocus();
}

void SaveFixture::cleanup()
{
    // Emptied before the call, so a limit is lifted once and the next row starts without one.
    if (liftLimit)
        std::exchange(liftLimit, nullptr)();
    // The form goes before the area: an area that had become its parent would delete it, and the
    // unique_ptr would then delete it again.
    form.reset();
    area.reset();
    if (dir) {
        restorePermissions(folder);
        dir.reset();
    }
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows)
        QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
}

QString SaveFixture::text() const
{
    return form->editor()->rawText().replace(QChar::ParagraphSeparator, u'\n');
}

void SaveFixture::runRowIn(const QStringList &wrapper, const QString &folderForChild)
{
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), u"1"_s);
    if (!folderForChild.isEmpty())
        environment.insert(QString::fromLatin1(folderVariable), folderForChild);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    // For the wrapper {setpriv, --inh-caps=-all} the child gets --inh-caps=-all, this program's
    // path and "function:tag", which limits the run to one row.
    const QStringList arguments = wrapper.mid(1) + QStringList{QCoreApplication::applicationFilePath(), function + u':' + tag};
    child.start(wrapper.constFirst(), arguments);
    if (!child.waitForStarted())
        QSKIP(qPrintable(u"%1 cannot be run: %2"_s.arg(wrapper.constFirst(), child.errorString())));
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    const QString testClass = QString::fromLatin1(metaObject()->className());
    // Without this line the wrapper failed before the tests began, which says nothing about the
    // row, so it is skipped.
    if (!output.contains(u"Start testing of "_s + testClass))
        QSKIP(qPrintable(u"%1 could not set up the row: %2"_s.arg(wrapper.join(u' '), output.trimmed())));
    const QRegularExpression skip(u"^SKIP   : .*$"_s, QRegularExpression::MultilineOption);
    if (const QRegularExpressionMatch skipped = skip.match(output); skipped.hasMatch())
        QSKIP(qPrintable(u"in the child: "_s + skipped.captured()));
    // The exit code alone would not show that this very row ran, so its PASS line is required too.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(u"PASS   : %1::%2(%3)"_s.arg(testClass, function, tag)), qPrintable(output));
}
