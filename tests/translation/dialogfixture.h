#pragma once

#include "testsupport.h"
#include "translation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// Qt's own dialogs in Belarusian, over a home folder of the test's own with a
// folder of pages in it: Qt keeps the dialog's history under the home folder,
// and the dialog's sidebar lists the home folder by its name.
class DialogFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        nextHandler = qInstallMessageHandler(dropOffscreenNotes);
        QVERIFY(root.isValid());
        const QString home = root.filePath(QStringLiteral("хата"));
        pages = home + QStringLiteral("/старонкі");
        QVERIFY(QDir().mkpath(pages + QStringLiteral("/тэчка")));
        qputenv("HOME", QFile::encodeName(home));
        QStandardPaths::setTestModeEnabled(true);
        QFile file(pages + u'/' + page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        installTranslation(*qApp);
    }

    void init() { failOnQtWarnings(); }

    void cleanup()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); }));
    }

protected:
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/вескор-XXXXXX")};
    QString pages;
    const QString page = QStringLiteral("першая.html");

private:
    // The offscreen platform can neither raise a window nor grab the keyboard for a
    // popup, and says so on every menu and box; on screen neither note appears.
    static void dropOffscreenNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message != QLatin1String("This plugin does not support raise()")
            && message != QLatin1String("This plugin does not support grabbing the keyboard"))
            nextHandler(type, context, message);
    }

    static inline QtMessageHandler nextHandler = nullptr;
};

// The dialogs as the program sets them up: Qt's own widgets with Belarusian file
// details, labels without their patterns, no question before replacing a file.
inline std::unique_ptr<QFileDialog> fileDialog(QFileDialog::AcceptMode mode, const QString &folder)
{
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave) {
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setDefaultSuffix(QStringLiteral("txt"));
    }
    dialog->setNameFilters({QStringLiteral("HTML старонкі (*.html/*.htm) (*.html *.htm)"), QStringLiteral("Тэкставы код (*.txt) (*.txt)"),
                            QStringLiteral("Закадзіраваная перадача (*.dll) (*.dll)"), QStringLiteral("Усе файлы (*.*)")});
    dialog->setDirectory(folder);
    translateFileDetails(*dialog);
    return dialog;
}

// The view the dialog lists its folder in: the detail view, unless told otherwise.
inline QAbstractItemView *fileList(QFileDialog *dialog)
{
    return dialog->findChild<QAbstractItemView *>(dialog->viewMode() == QFileDialog::Detail ? QStringLiteral("treeView")
                                                                                            : QStringLiteral("listView"));
}

// Shows the dialog and waits until its file list holds `name` (listing is threaded).
inline QModelIndex shownEntry(QFileDialog *dialog, const QString &name)
{
    dialog->show();
    QAbstractItemView *view = fileList(dialog);
    const auto entry = [view, &name] {
        return view->model()->match(view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole, name, 1,
                                    Qt::MatchExactly).value(0);
    };
    return QTest::qWaitFor([&entry] { return entry().isValid(); }) ? entry() : QModelIndex();
}
