#include "modalscript.h"
#include "programinfo.h"
#include "testsupport.h"
#include "translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QFileSystemModel>
#include <QScopeGuard>

#include <functional>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// Every text that Qt itself draws in the program (file dialogs, message boxes,
// the context menus of text fields and scroll bars, the document windows' window
// menu and title-bar tips) must come out in Belarusian.

enum class Surface {
    OpenDialog,
    SaveDialog,
    FileListMenu,
    SidebarMenu,
    QuestionBox,
    ErrorBox,
    EditorMenu,
    FieldMenu,
    SubWindowMenu,
    TitleBarTips,
    VerticalScrollBarMenu,
    HorizontalScrollBarMenu,
};
Q_DECLARE_METATYPE(Surface)

namespace {

// The offscreen platform can neither raise a window nor grab the keyboard for a
// popup, and says so on every menu and box; on screen neither note appears.
QtMessageHandler nextHandler = nullptr;
void dropOffscreenNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message != "This plugin does not support raise()"_L1
        && message != "This plugin does not support grabbing the keyboard"_L1)
        nextHandler(type, context, message);
}

// What may keep Latin letters: the program's own words and file suffixes (in name
// patterns such as "*.html" and in file names), key names after the tab of a menu
// entry, and the user's own paths.
bool isAllowedLatin(const QString &text)
{
    QString rest = text;
    const qsizetype tab = rest.indexOf(u'\t');
    if (tab >= 0) {
        const QString keys = rest.mid(tab + 1);
        if (QKeySequence::fromString(keys, QKeySequence::NativeText).toString(QKeySequence::NativeText) == keys)
            rest.truncate(tab);
    }
    if (QDir::isAbsolutePath(rest) && QFileInfo::exists(rest))
        return true;
    rest.remove(QRegularExpression(u"\\.(html?|txt|dll)\\b"_s));
    for (const QString &word : {ProgramInfo::title(), u"HTML"_s, u"DLL"_s})
        rest.remove(word);
    return !rest.contains(QRegularExpression(u"[A-Za-z]"_s));
}

QStringList englishIn(const QStringList &texts)
{
    QStringList english;
    for (const QString &text : texts) {
        if (!isAllowedLatin(text))
            english << text;
    }
    return english;
}

void addActionTexts(QStringList &texts, const QList<QAction *> &actions)
{
    for (const QAction *action : actions) {
        if (!action->isSeparator() && action->isVisible())
            texts << action->text();
    }
}

void addItemTexts(QStringList &texts, const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
            texts << model->index(row, column, view->rootIndex()).data().toString();
    }
}

void addHeaderTexts(QStringList &texts, const QHeaderView *header)
{
    for (int section = 0; section < header->count(); ++section) {
        if (!header->isSectionHidden(section))
            texts << header->model()->headerData(section, header->orientation()).toString();
    }
    addActionTexts(texts, header->actions());
}

// Every text a user can see or hear in a window: titles, labels, buttons, tips,
// accessible names, combo entries, list entries, column titles and menu entries.
QStringList textsOf(const QWidget *window)
{
    QStringList texts{window->windowTitle()};
    QList<const QWidget *> widgets{window};
    for (const QWidget *child : window->findChildren<QWidget *>()) {
        if (child->isVisibleTo(window))
            widgets << child;
    }
    for (const QWidget *widget : std::as_const(widgets)) {
        texts << widget->accessibleName() << widget->accessibleDescription() << widget->toolTip();
        if (auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        if (auto *field = qobject_cast<const QLineEdit *>(widget))
            texts << field->placeholderText();
        if (auto *combo = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (auto *header = qobject_cast<const QHeaderView *>(widget))
            addHeaderTexts(texts, header);
        else if (auto *view = qobject_cast<const QAbstractItemView *>(widget))
            addItemTexts(texts, view);
        if (auto *menu = qobject_cast<const QMenu *>(widget))
            addActionTexts(texts, menu->actions());
    }
    texts.removeAll(QString());
    return texts;
}

// Runs `act`, which pops up a menu, and reads the menu. Without a `choice` the menu
// closes; else its entry of that name is chosen and the question it asks is read
// and answered Yes where it offers Yes. A menu or question that did not come up fails the test.
QStringList readPopups(const std::function<void()> &act, const QString &choice = {}, int *boxes = nullptr)
{
    QStringList texts;
    ModalScript script;
    script.onMenu([&](QMenu *menu) {
        texts += textsOf(menu);
        const auto actions = menu->actions();
        const auto chosen = std::find_if(actions.cbegin(), actions.cend(), [&](const QAction *action) {
            return !choice.isEmpty() && action->objectName() == choice;
        });
        if (chosen == actions.cend()) {
            menu->close();
            return;
        }
        menu->setActiveAction(*chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    if (!choice.isEmpty()) {
        script.onMessageBox([&](QMessageBox *box) {
            texts += textsOf(box);
            if (boxes)
                ++*boxes;
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->reject();
        });
    }
    script.start();
    act();
    script.stop();
    if (!script.done())
        qWarning("%s", qPrintable(script.report()));
    return texts;
}

// The dialogs as the program sets them up: Qt's own widgets with Belarusian file
// details, labels without their patterns, no question before replacing a file.
std::unique_ptr<QFileDialog> fileDialog(QFileDialog::AcceptMode mode, const QString &folder)
{
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave) {
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setDefaultSuffix(u"txt"_s);
    }
    dialog->setNameFilters({u"HTML старонкі (*.html/*.htm) (*.html *.htm)"_s, u"Тэкставы код (*.txt) (*.txt)"_s,
                            u"Закадзіраваная перадача (*.dll) (*.dll)"_s, u"Усе файлы (*.*)"_s});
    dialog->setDirectory(folder);
    translateFileDetails(*dialog);
    return dialog;
}

// The view the dialog lists its folder in: the detail view, unless told otherwise.
QAbstractItemView *fileList(QFileDialog *dialog)
{
    return dialog->findChild<QAbstractItemView *>(dialog->viewMode() == QFileDialog::Detail ? u"treeView"_s
                                                                                            : u"listView"_s);
}

// Shows the dialog and waits until its file list holds `name` (listing is threaded).
QModelIndex shownEntry(QFileDialog *dialog, const QString &name)
{
    dialog->show();
    QAbstractItemView *view = fileList(dialog);
    const auto entry = [view, &name] {
        return view->model()->match(view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole, name, 1,
                                    Qt::MatchExactly).value(0);
    };
    return QTest::qWaitFor([&entry] { return entry().isValid(); }) ? entry() : QModelIndex();
}

QStringList contextMenuTexts(QAbstractItemView *view, const QModelIndex &entry, const QString &choice = {},
                             int *boxes = nullptr)
{
    view->setCurrentIndex(entry);
    const QPoint at = view->visualRect(entry).center();
    return readPopups([view, at] { emit view->customContextMenuRequested(at); }, choice, boxes);
}

std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons)
{
    auto box = std::make_unique<QMessageBox>(icon, ProgramInfo::title(), text, buttons);
    box->show();
    return box;
}

// The standard context menu belongs to its field and goes with it.
template<typename Field>
QStringList standardMenuTexts(const QString &text)
{
    Field field(text);
    field.selectAll();
    return textsOf(field.createStandardContextMenu());
}

// The tips of a document window's title-bar buttons, in every state of the window
// (Qt 6.4's texts). Qt shows them only over a window under a real pointer, so
// they are read the way the title bar looks them up.
QStringList titleBarTips()
{
    QStringList tips;
    for (const char *tip : {"Minimize", "Maximize", "Restore Down", "Restore", "Close", "Help", "Menu", "Shade", "Unshade"})
        tips << QCoreApplication::translate("QMdiSubWindow", tip);
    return tips;
}

// A frame with a menu bar around an MDI area holding one document window, as the program's.
struct MdiFrame
{
    QMainWindow frame;
    QMdiArea *area = new QMdiArea;
    QMdiSubWindow *document;

    MdiFrame()
    {
        frame.setMenuBar(new QMenuBar);
        frame.menuBar()->addMenu(u"Файл"_s);
        frame.setCentralWidget(area);
        document = area->addSubWindow(new QPlainTextEdit);
        frame.resize(800, 450);
        frame.show();
        document->show();
    }
};

QStringList scrollBarMenuTexts(Qt::Orientation orientation)
{
    QScrollBar bar(orientation);
    bar.resize(orientation == Qt::Vertical ? QSize(16, 200) : QSize(200, 16));
    bar.show();
    const QPoint at = bar.rect().center();
    return readPopups([&bar, at] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar.mapToGlobal(at));
        QApplication::sendEvent(&bar, &event);
    });
}

}

class QtTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { failOnQtWarnings(); }
    void cleanup();

    void noEnglishLeft_data();
    void noEnglishLeft();
    void deleteQuestionIsBelarusian();
    void fileDetails_data();
    void fileDetails();
    void listingOpensNoFile();

private:
    QStringList textsOf(Surface surface);

    QTemporaryDir m_root{QDir::tempPath() + u"/вескор-XXXXXX"_s};
    QString m_pages;
    const QString m_page = u"першая.html"_s;
};

void QtTextsTest::initTestCase()
{
    nextHandler = qInstallMessageHandler(dropOffscreenNotes);
    QVERIFY(m_root.isValid());
    // The sidebar lists the home folder by its name, and Qt keeps the dialog's
    // history under it: both stay inside the test.
    const QString home = m_root.filePath(u"хата"_s);
    m_pages = home + u"/старонкі"_s;
    QVERIFY(QDir().mkpath(m_pages + u"/тэчка"_s));
    qputenv("HOME", QFile::encodeName(home));
    QStandardPaths::setTestModeEnabled(true);
    QFile page(m_pages + u'/' + m_page);
    QVERIFY(page.open(QIODevice::WriteOnly));
    installTranslation(*qApp);
}

void QtTextsTest::cleanup()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); }));
}

QStringList QtTextsTest::textsOf(Surface surface)
{
    switch (surface) {
    case Surface::OpenDialog:
    case Surface::SaveDialog: {
        const auto dialog = fileDialog(surface == Surface::OpenDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave,
                                       m_pages);
        if (!shownEntry(dialog.get(), m_page).isValid())
            return {u"the dialog never listed its folder"_s};
        return ::textsOf(dialog.get());
    }
    case Surface::FileListMenu: {
        const auto dialog = fileDialog(QFileDialog::AcceptOpen, m_pages);
        const QModelIndex page = shownEntry(dialog.get(), m_page);
        if (!page.isValid())
            return {u"the dialog never listed its folder"_s};
        return contextMenuTexts(fileList(dialog.get()), page);
    }
    case Surface::SidebarMenu: {
        const auto dialog = fileDialog(QFileDialog::AcceptOpen, m_pages);
        auto *sidebar = dialog->findChild<QListView *>(u"sidebar"_s);
        dialog->show();
        return contextMenuTexts(sidebar, sidebar->model()->index(0, 0));
    }
    case Surface::QuestionBox:
        return ::textsOf(messageBox(QMessageBox::Question, u"Захаваць зьмены?"_s,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel).get());
    case Surface::ErrorBox:
        return ::textsOf(messageBox(QMessageBox::Critical, u"Файл не адчыняецца."_s, QMessageBox::Ok).get());
    case Surface::EditorMenu:
        return standardMenuTexts<QPlainTextEdit>(u"<p>тэкст</p>"_s);
    case Surface::FieldMenu:
        return standardMenuTexts<QLineEdit>(u"тэкст"_s);
    case Surface::SubWindowMenu: {
        MdiFrame mdi;
        return readPopups([&mdi] {
            mdi.document->showSystemMenu();
            // The menu pops up without a loop of its own; the script closes it.
            if (!QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }))
                qWarning("The window menu stayed open");
        });
    }
    case Surface::TitleBarTips:
        return titleBarTips();
    case Surface::VerticalScrollBarMenu:
        return scrollBarMenuTexts(Qt::Vertical);
    case Surface::HorizontalScrollBarMenu:
        return scrollBarMenuTexts(Qt::Horizontal);
    }
    return {};
}

void QtTextsTest::noEnglishLeft_data()
{
    QTest::addColumn<Surface>("surface");
    QTest::addColumn<int>("atLeast");

    // `atLeast` guards against a surface that came up (nearly) empty.
    QTest::newRow("open dialog") << Surface::OpenDialog << 15;
    QTest::newRow("save dialog") << Surface::SaveDialog << 15;
    QTest::newRow("context menu of the file list") << Surface::FileListMenu << 4;
    QTest::newRow("context menu of the places") << Surface::SidebarMenu << 1;
    QTest::newRow("question with Yes, No and Cancel") << Surface::QuestionBox << 4;
    QTest::newRow("error with OK") << Surface::ErrorBox << 2;
    QTest::newRow("context menu of the editor") << Surface::EditorMenu << 7;
    QTest::newRow("context menu of a field") << Surface::FieldMenu << 7;
    QTest::newRow("window menu of a document window") << Surface::SubWindowMenu << 7;
    QTest::newRow("tips of the title-bar buttons") << Surface::TitleBarTips << 9;
    QTest::newRow("context menu of a vertical scroll bar") << Surface::VerticalScrollBarMenu << 7;
    QTest::newRow("context menu of a horizontal scroll bar") << Surface::HorizontalScrollBarMenu << 7;
}

void QtTextsTest::noEnglishLeft()
{
    QFETCH(Surface, surface);
    QFETCH(int, atLeast);

    const QStringList texts = textsOf(surface);
    QVERIFY2(texts.size() >= atLeast, qPrintable(texts.join(u" | "_s)));
    QVERIFY2(englishIn(texts).isEmpty(), qPrintable(englishIn(texts).join(u" | "_s)));
}

// Qt's dialog refuses nothing that the program lets through: in save mode it takes
// a name in a missing folder, and it does not ask before replacing a file. What it
// does ask, from the file list's context menu, is whether to delete an entry.
void QtTextsTest::deleteQuestionIsBelarusian()
{
    const QString entry = u"старая.html"_s;
    QVERIFY(QFile(m_pages + u'/' + entry).open(QIODevice::WriteOnly));
    const auto dialog = fileDialog(QFileDialog::AcceptSave, m_pages);
    const QModelIndex shown = shownEntry(dialog.get(), entry);
    QVERIFY(shown.isValid());

    int boxes = 0;
    const QStringList texts = contextMenuTexts(fileList(dialog.get()), shown, u"qt_delete_action"_s, &boxes);

    QCOMPARE(boxes, 1);
    QVERIFY2(texts.filter(u"«"_s + entry + u"»"_s).size() == 1, qPrintable(texts.join(u" | "_s)));
    QVERIFY2(englishIn(texts).isEmpty(), qPrintable(englishIn(texts).join(u" | "_s)));
}

void QtTextsTest::fileDetails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("bytes"); // -1: a folder
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("type");

    QTest::newRow("empty code file") << u"код.dll"_s << qint64(0) << u"0 Б"_s << u"Файл DLL"_s;
    QTest::newRow("bytes below a kilobyte") << u"кароткая.htm"_s << qint64(1023) << u"1023 Б"_s << u"HTML-старонка"_s;
    QTest::newRow("kilobytes, two decimals") << u"старонка.HTML"_s << qint64(6000) << u"5,86 КБ"_s << u"HTML-старонка"_s;
    QTest::newRow("megabytes") << u"нататкі.txt"_s << qint64(3 << 20) << u"3,00 МБ"_s << u"Тэкставы файл"_s;
    QTest::newRow("kind the program does not write") << u"малюнак.png"_s << qint64(1024) << u"1,00 КБ"_s << u"Файл"_s;
    QTest::newRow("folder: no size") << u"тэчка"_s << qint64(-1) << QString() << u"Тэчка"_s;
}

void QtTextsTest::fileDetails()
{
    QFETCH(QString, name);
    QFETCH(qint64, bytes);
    QFETCH(QString, size);
    QFETCH(QString, type);

    QTemporaryDir folder(m_root.filePath(u"XXXXXX"_s));
    const QString path = folder.filePath(name);
    if (bytes < 0) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(bytes));
    }
    const auto dialog = fileDialog(QFileDialog::AcceptOpen, folder.path());
    dialog->selectNameFilter(u"Усе файлы (*.*)"_s);
    const QModelIndex entry = shownEntry(dialog.get(), name);
    QVERIFY(entry.isValid());
    QCOMPARE(entry.siblingAtColumn(1).data().toString(), size);
    QCOMPARE(entry.siblingAtColumn(2).data().toString(), type);
}

void QtTextsTest::listingOpensNoFile()
{
#ifdef Q_OS_LINUX
    // Names that do not settle a type, which Qt's own provider would look inside
    // for; in a folder such as /proc that reading never ends.
    QTemporaryDir folder(m_root.filePath(u"XXXXXX"_s));
    const QStringList names{u"нататкі"_s, u"README"_s, u"data.bin"_s, u"page.html"_s};
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<html>\r\n") > 0);
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN | IN_ACCESS) >= 0);

    const auto dialog = fileDialog(QFileDialog::AcceptOpen, folder.path());
    dialog->setNameFilter(u"*"_s); // names without a dot, too
    auto *files = dialog->findChild<QFileSystemModel *>();
    QVERIFY(files);
    for (const QString &name : names) {
        QVERIFY2(shownEntry(dialog.get(), name).isValid(), qPrintable(name));
        // Type and icon come with the details the model gathers for each entry.
        const QModelIndex entry = files->index(folder.filePath(name));
        QVERIFY2(QTest::qWaitFor([&] { return !files->type(entry).isEmpty(); }), qPrintable(name));
        QVERIFY(!files->fileIcon(entry).isNull());
    }
    dialog->hide();

    QStringList opened;
    char events[4096] __attribute__((aligned(alignof(inotify_event))));
    for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;) {
        for (const char *at = events; at < events + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0) // the folder itself is read to list it; an entry must not be
                opened << QString::fromUtf8(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(u", "_s)));
#else
    QSKIP("needs inotify");
#endif
}

QTEST_MAIN(QtTextsTest)
#include "tst_qttexts.moc"
