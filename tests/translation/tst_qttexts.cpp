#include "dialogfixture.h"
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

#include <functional>
#include <memory>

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

class QtTextsTest : public DialogFixture
{
    Q_OBJECT

private slots:
    void noEnglishLeft_data();
    void noEnglishLeft();
    void deleteQuestionIsBelarusian();

private:
    QStringList textsOf(Surface surface);
};

QStringList QtTextsTest::textsOf(Surface surface)
{
    switch (surface) {
    case Surface::OpenDialog:
    case Surface::SaveDialog: {
        const auto dialog = fileDialog(surface == Surface::OpenDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave,
                                       pages);
        if (!shownEntry(dialog.get(), page).isValid())
            return {u"the dialog never listed its folder"_s};
        return ::textsOf(dialog.get());
    }
    case Surface::FileListMenu: {
        const auto dialog = fileDialog(QFileDialog::AcceptOpen, pages);
        const QModelIndex entry = shownEntry(dialog.get(), page);
        if (!entry.isValid())
            return {u"the dialog never listed its folder"_s};
        return contextMenuTexts(fileList(dialog.get()), entry);
    }
    case Surface::SidebarMenu: {
        const auto dialog = fileDialog(QFileDialog::AcceptOpen, pages);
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
    QVERIFY(QFile(pages + u'/' + entry).open(QIODevice::WriteOnly));
    const auto dialog = fileDialog(QFileDialog::AcceptSave, pages);
    const QModelIndex shown = shownEntry(dialog.get(), entry);
    QVERIFY(shown.isValid());

    int boxes = 0;
    const QStringList texts = contextMenuTexts(fileList(dialog.get()), shown, u"qt_delete_action"_s, &boxes);

    QCOMPARE(boxes, 1);
    QVERIFY2(texts.filter(u"«"_s + entry + u"»"_s).size() == 1, qPrintable(texts.join(u" | "_s)));
    QVERIFY2(englishIn(texts).isEmpty(), qPrintable(englishIn(texts).join(u" | "_s)));
}


QTEST_MAIN(QtTextsTest)
#include "tst_qttexts.moc"
