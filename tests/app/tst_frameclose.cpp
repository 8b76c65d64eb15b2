#include "framefixture.h"
#include "modalscript.h"
#include "programinfo.h"
#include "sourceeditor.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <memory>

// Closing the frame puts the close question to its modified documents, and
// the first Cancel stops it. Three modified documents a, b and c, opened in
// that order, and the unmodified untitled one from the start.
class FrameCloseTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closeAsksModifiedDocuments_data();
    void closeAsksModifiedDocuments();

private:
    QString pathOf(const QString &name) const { return folder->filePath(name + ".html"); }
    static QString question(const QString &path) { return "Захаваць змены для файла ''" + path + "''"; }
    QString nameOf(const ModalSeen &seen) const;
    QByteArray contentOf(const QString &name) const;

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TFrameForm> frame;
    QMap<QString, TEditForm *> documents;
};

void FrameCloseTest::init()
{
    failOnQtWarnings();
    folder = std::make_unique<QTemporaryDir>();
    frame = std::make_unique<TFrameForm>();
    QVERIFY(startUp(*frame));
    documents.clear();
    documents.insert("untitled", frame->documents().constFirst());
    for (const QString name : {"a", "b", "c"}) {
        QFile file(pathOf(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old " + name.toLatin1());
        file.close();
        press(frame.get(), Qt::CTRL | Qt::Key_N);
        TEditForm *document = frame->LastDocument();
        document->LoadFile(pathOf(name));
        QTest::keyClicks(document->editor(), "new ");
        QVERIFY(document->isModified());
        documents.insert(name, document);
    }
}

void FrameCloseTest::cleanup()
{
    frame.reset();
    QCOMPARE(leftoverTopLevels(), QWidgetList());
}

QString FrameCloseTest::nameOf(const ModalSeen &seen) const
{
    if (seen.title == ProgramInfo::title() && seen.text.startsWith("Вы карыстаецеся праграмамі"))
        return "parting";
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        if (seen.text == question(it.value()->FilePath))
            return it.key();
    }
    return seen.text;
}

QByteArray FrameCloseTest::contentOf(const QString &name) const
{
    QFile file(pathOf(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void FrameCloseTest::closeAsksModifiedDocuments_data()
{
    QTest::addColumn<bool>("viaExit");
    QTest::addColumn<QStringList>("answers"); // button texts; "" for the parting message's one button
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("closes");

    QTest::newRow("all yes") << false << QStringList{"Так", "Так", "Так"} << "c b a" << "a b c" << true;
    QTest::newRow("all no") << false << QStringList{"Не", "Не", "Не"} << "c b a" << "" << true;
    QTest::newRow("yes, no, yes") << false << QStringList{"Так", "Не", "Так"} << "c b a" << "a c" << true;
    QTest::newRow("cancel first") << false << QStringList{"Скасаваць"} << "c" << "" << false;
    QTest::newRow("yes, then cancel") << false << QStringList{"Так", "Скасаваць"} << "c b" << "c" << false;
    QTest::newRow("no, no, cancel last") << false << QStringList{"Не", "Не", "Скасаваць"} << "c b a" << "" << false;
    QTest::newRow("exit, all yes") << true << QStringList{"", "Так", "Так", "Так"} << "parting c b a" << "a b c" << true;
    QTest::newRow("exit, no, then cancel") << true << QStringList{"", "Не", "Скасаваць"} << "parting c b" << "" << false;
}

void FrameCloseTest::closeAsksModifiedDocuments()
{
    QFETCH(bool, viaExit);
    QFETCH(QStringList, answers);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    QFETCH(bool, closes);

    QMap<QString, QString> texts;
    for (const QString name : {"a", "b", "c"})
        texts.insert(name, documents[name]->editor()->toPlainText());

    QList<ModalScript::Step> steps;
    for (const QString &answer : std::as_const(answers))
        steps << (answer.isEmpty() ? ModalScript::clickOnlyButton() : ModalScript::click(answer));
    ModalScript script(steps);
    if (viaExit)
        press(frame.get(), Qt::Key_F1);
    else
        frame->close();

    QStringList names;
    for (const ModalSeen &seen : std::as_const(script.seen))
        names << nameOf(seen);
    QCOMPARE(names.join(u' '), shown);

    for (const QString name : {"a", "b", "c"}) {
        const bool isSaved = saved.split(u' ').contains(name);
        QCOMPARE(contentOf(name), isSaved ? texts[name].toLatin1() : "old " + name.toLatin1());
    }

    QCOMPARE(frame->isVisible(), !closes);
    if (closes) {
        QTRY_VERIFY(frame->documents().isEmpty());
        return;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frame->documents().size(), 4);
    for (const QString name : {"a", "b", "c"})
        QCOMPARE(documents[name]->isModified(), !saved.split(u' ').contains(name));
}

QTEST_MAIN(FrameCloseTest)
#include "tst_frameclose.moc"
