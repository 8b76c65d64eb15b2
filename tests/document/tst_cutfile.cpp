#include "modalscript.h"
#include "savefixture.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "textfile.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// A file that goes on after a NUL byte: opened as far as the NUL, with a message
// that says what is not shown, and written only where and when the user chooses.
class CutFileTest : public SaveFixture
{
    Q_OBJECT

private slots:
    void cutFileIsWrittenOnlyAsChosen_data();
    void cutFileIsWrittenOnlyAsChosen();
};

void CutFileTest::cutFileIsWrittenOnlyAsChosen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("nulAt");

    QTest::newRow("NUL after a line") << QByteArray("<p>\r\n\0\xe0\0b", 9) << u"<p>\n"_s << 5;
    QTest::newRow("NUL first") << QByteArray("\0<p>", 4) << QString() << 0;
    QTest::newRow("only NULs") << QByteArray(16, '\0') << QString() << 0;
    // As a text saved in UTF-16 begins: its first character's second byte is NUL.
    QTest::newRow("UTF-16 text") << QByteArray("\xff\xfe<\0p\0", 6) << u"яю<"_s << 3;
}

void CutFileTest::cutFileIsWrittenOnlyAsChosen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(int, nulAt);
    const QString file = path(u"page.html"_s);
    QVERIFY(writeBytes(file, bytes));

    QString message;
    ModalScript loading;
    loading.onMessageBox(readAndAccept(message));
    RUN_ANSWERED(form->LoadFile(file), loading);
    QVERIFY2(message.contains(u"«%1»"_s.arg(QDir::toNativeSeparators(file))), qPrintable(message));
    QVERIFY2(message.contains(u"Зрух гэтага байта ад пачатку файла: %1; не паказана байтаў: %2."_s.arg(nulAt).arg(bytes.size() - nulAt)),
             qPrintable(message));
    QCOMPARE(text(), shown);
    QCOMPARE(form->FilePath, TEditForm::UntitledName());
    QCOMPARE(form->windowTitle(), TEditForm::UntitledName());
    QVERIFY(!form->isModified());

    // Save asks where, proposing the file; a cancel leaves the file whole.
    QString proposed;
    ModalScript cancelled;
    cancelled.onFileDialog([&proposed](QFileDialog *dialog) {
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    RUN_ANSWERED(form->findChild<QAction *>(u"Save1"_s)->trigger(), cancelled);
    QCOMPARE(proposed, file);
    QCOMPARE(readBytes(file), bytes);
    QCOMPARE(form->windowTitle(), TEditForm::UntitledName());

    // Confirming the proposal is the user's choice to keep only what is shown.
    ModalScript confirmed;
    confirmed.onFileDialog([](QFileDialog *dialog) { QTest::keyClick(dialog->findChild<QLineEdit *>(u"fileNameEdit"_s), Qt::Key_Return); });
    RUN_ANSWERED(form->findChild<QAction *>(u"SaveAs1"_s)->trigger(), confirmed);
    QCOMPARE(readBytes(file), PageEncoding::encode(shown, PageEncoding::Encoding::Windows1251).bytes);
    QCOMPARE(form->FilePath, file);
    QCOMPARE(form->windowTitle(), u"page.html"_s);
    QVERIFY(!form->isModified());
}

QTEST_MAIN(CutFileTest)
#include "tst_cutfile.moc"
