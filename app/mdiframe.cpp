#include "mdiframe.h"
#include "ui_mdiframe.h"

#include "droppedfiles.h"
#include "filedialogs.h"
#include "infowindows.h"
#include "mdiedit.h"
#include "menumerge.h"
#include "outergeometry.h"
#include "programinfo.h"
#include "recoveryjournal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <functional>

#ifdef Q_OS_UNIX
#include "endsignals.h"
#endif

namespace {

// Calls back once the window's next paint is done: the widgets of a window are painted
// while it handles its update request.
void afterNextPaint(QWidget *window, std::function<void()> then)
{
    class Watch : public QObject
    {
    public:
        Watch(QWidget *window, std::function<void()> then)
            : QObject(window)
            , then(std::move(then))
        {
            window->installEventFilter(this);
        }

    private:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::UpdateRequest) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, parent(), std::move(then));
                deleteLater();
            }
            return false;
        }

        std::function<void()> then;
    };
    new Watch(window, std::move(then));
}

}

TFrameForm::TFrameForm(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TFrameForm>())
{
    ui->setupUi(this);
    setAcceptDrops(true);
    connect(new QShortcut(Qt::Key_F10, this), &QShortcut::activated, this, &TFrameForm::openFirstMenu);
    // Tab into a control outside the area brings it in, as the area's scroll bars would.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && ui->MdiArea->viewport()->isAncestorOf(now))
            scrollTo(*now);
    });
    // The layout's size is the outer one, centred on the screen.
    QRect outer(QPoint(), size());
    if (const QScreen *screen = this->screen())
        outer.moveCenter(screen->availableGeometry().center());
    create(); // where the platform knows the frame before the window is shown, it is placed at once
    keepOuterGeometry(*this, outer);

    recovery = std::make_unique<RecoveryJournal>(this);
#ifdef Q_OS_UNIX
    connect(new EndSignals(this), &EndSignals::received, this, [this](int signal) {
        recovery->writeAllNow();
        EndSignals::endAs(signal);
    });
#endif
#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TFrameForm::commitSession);
#endif

    // The first document is made once the frame is on screen and the event loop runs.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TFrameForm::Timer1Timer);
    Timer1->start();
}

TFrameForm::~TFrameForm() = default;

void TFrameForm::Timer1Timer()
{
    Timer1->stop();
    New1Click();
    // Once the first window is on screen, so that the start-up does not wait for the journals' folder.
    afterNextPaint(this, [this] { offerLeftJournals(); });
}

void TFrameForm::offerLeftJournals()
{
    recovery->offerLeftJournals([this] { return createDocument(); });
}

TEditForm *TFrameForm::documentIn(const QMdiSubWindow *subWindow)
{
    return subWindow ? qobject_cast<TEditForm *>(subWindow->widget()) : nullptr;
}

// As in other desktop programs; the arrows go on from there, Esc leaves.
void TFrameForm::openFirstMenu()
{
    const QList<QAction *> menus = ui->MainMenu1->actions();
    if (menus.isEmpty())
        return;
    ui->MainMenu1->setActiveAction(menus.constFirst());
    // Its first command lit, so that Enter takes it and the arrows start from it.
    QMenu *first = menus.constFirst()->menu();
    const QList<QAction *> commands = first->actions();
    const auto command = std::find_if(commands.cbegin(), commands.cend(),
                                      [](const QAction *a) { return !a->isSeparator() && a->isEnabled(); });
    if (command != commands.cend())
        first->setActiveAction(*command);
}

void TFrameForm::placeNewSubWindow(QMdiSubWindow *subWindow) const
{
    // New children cascade from the top left and take three quarters of the area, as a system MDI
    // child would; their minimum keeps them as wide as their strips, even past the area.
    constexpr int step = 24;
    const QSize area = ui->MdiArea->viewport()->size();
    const int width = std::min(std::max(area.width() * 3 / 4, 320), area.width());
    const QSize size(width, std::max(area.height() * 3 / 4, 240));
    const int places = std::max(1, std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step) + 1);
    const int place = int(ui->MdiArea->subWindowList().size() - 1) % places;
    subWindow->setGeometry(QRect(QPoint(place * step, place * step), size));
}

bool TFrameForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(watched))
            keepWhole(*subWindow);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrameForm::keepWhole(QMdiSubWindow &subWindow)
{
    // A window down to its title bar has a minimum of its own, which it gives back when restored.
    if (!subWindow.isMinimized() && !subWindow.isShaded())
        subWindow.setMinimumSize(subWindow.minimumSizeHint());
}

void TFrameForm::scrollTo(const QWidget &widget)
{
    const QWidget *viewport = ui->MdiArea->viewport();
    const QRect placed(widget.mapTo(viewport, QPoint()), widget.size());
    // By the least that shows it whole, or that fills the area with it where it is larger.
    const auto bring = [](QScrollBar *bar, int start, int end, int length) {
        const bool fits = end - start <= length;
        if (fits ? start < 0 : start > 0)
            bar->setValue(bar->value() + start);
        else if (fits ? end > length : end < length)
            bar->setValue(bar->value() + end - length);
    };
    bring(ui->MdiArea->horizontalScrollBar(), placed.left(), placed.left() + placed.width(), viewport->width());
    bring(ui->MdiArea->verticalScrollBar(), placed.top(), placed.top() + placed.height(), viewport->height());
}

void TFrameForm::New1Click()
{
    createDocument();
}

TEditForm *TFrameForm::createDocument()
{
    auto *document = new TEditForm;
    connect(document, &TEditForm::newRequested, this, &TFrameForm::New1Click);
    connect(document, &TEditForm::openRequested, this, &TFrameForm::Open1Click);
    connect(document, &TEditForm::exitRequested, this, &TFrameForm::Exit1Click);
    // After the drop has ended: loading runs an event loop of its own.
    connect(document, &TEditForm::filesDropped, this, &TFrameForm::openFiles, Qt::QueuedConnection);

    recovery->watch(document);

    QMdiSubWindow *subWindow = ui->MdiArea->addSubWindow(document);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    subWindow->installEventFilter(this);
    keepWhole(*subWindow);
    placeNewSubWindow(subWindow);
    subWindow->show();
    ui->MdiArea->setActiveSubWindow(subWindow);
    return document;
}

OpenDialog &TFrameForm::ensureOpenFileDialog()
{
    if (!OpenFileDialog)
        OpenFileDialog = new OpenDialog(this);
    return *OpenFileDialog;
}

void TFrameForm::Open1Click()
{
    if (const std::optional<QString> path = ensureOpenFileDialog().chooseFile())
        openFiles({*path});
}

void TFrameForm::openFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        createDocument()->LoadFile(path);
    }
}

void TFrameForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFrameForm::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // After the drop has ended: loading runs an event loop of its own.
    QTimer::singleShot(0, this, [this, files] { openFiles(files); });
}

void TFrameForm::Exit1Click()
{
    // A plain message: no icon, unlike the questions and errors.
    QMessageBox box(QMessageBox::NoIcon, ProgramInfo::title(),
                    QStringLiteral("Вы карыстаецеся праграмамі Ліфарэ? Калі б ён гэта ведаў, то быў бы "
                                   "вельмі задаволены. Калі хочаце яго абрадаваць, пашліце ліст з "
                                   "водгукам на Э-мэй *")
                        + ProgramInfo::authorEmail() + QStringLiteral("*"),
                    QMessageBox::Ok, this);
    box.exec();
    close();
}

void TFrameForm::HTML1Click()
{
    showTutorialWindow();
}

void TFrameForm::N2Click()
{
    showHelpWindow();
}

void TFrameForm::N3Click()
{
    showAuthorWindow();
}

QList<QMdiSubWindow *> TFrameForm::subWindowsActiveFirst() const
{
    QList<QMdiSubWindow *> subWindows = ui->MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(subWindows.begin(), subWindows.end());
    return subWindows;
}

bool TFrameForm::askModifiedWindows()
{
    const QList<QMdiSubWindow *> subWindows = subWindowsActiveFirst();
    for (QMdiSubWindow *subWindow : subWindows) {
        TEditForm *document = documentIn(subWindow);
        if (!document->isModified())
            continue;
        ui->MdiArea->setActiveSubWindow(subWindow);
        if (!document->FormCloseQuery())
            return false;
    }
    return true;
}

void TFrameForm::commitSession(QSessionManager &manager)
{
    // Whatever the user answers, or whether the session lets them answer at all.
    recovery->writeAllNow();
#ifndef QT_NO_SESSIONMANAGER
    if (manager.allowsInteraction()) {
        const bool agreed = askModifiedWindows();
        manager.release();
        if (!agreed)
            manager.cancel();
    }
#endif
}

void TFrameForm::closeEvent(QCloseEvent *event)
{
    // Unlike QMdiArea::closeAllSubWindows(), the first refusal ends the asking and nothing closes.
    if (!askModifiedWindows()) {
        event->ignore();
        return;
    }
    const QList<QMdiSubWindow *> subWindows = subWindowsActiveFirst();
    for (QMdiSubWindow *subWindow : subWindows) {
        documentIn(subWindow)->agreeToClose();
        subWindow->close();
    }
    event->accept();
}

void TFrameForm::MdiAreaSubWindowActivated()
{
    const TEditForm *document = documentIn(ui->MdiArea->currentSubWindow());
    const QList<QMenu *> menus = mergeByGroupIndex({ui->File1, ui->Window1},
                                                   document ? document->menus() : QList<QMenu *>());
    ui->MainMenu1->clear();
    for (QMenu *menu : menus)
        ui->MainMenu1->addMenu(menu);
}

void TFrameForm::Window1Popup()
{
    qDeleteAll(windowListEntries);
    windowListEntries.clear();

    const QList<QMdiSubWindow *> subWindows = ui->MdiArea->subWindowList();
    if (subWindows.isEmpty())
        return;
    windowListEntries << ui->Window1->addSeparator();
    const QMdiSubWindow *active = ui->MdiArea->activeSubWindow();
    for (qsizetype i = 0; i < subWindows.size(); ++i) {
        QMdiSubWindow *subWindow = subWindows[i];
        const TEditForm *document = documentIn(subWindow);
        QString caption = document->caption() + (document->isWindowModified() ? QStringLiteral("*") : QString());
        caption.replace(u'&', QStringLiteral("&&"));
        QAction *entry = ui->Window1->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
        entry->setCheckable(true);
        entry->setChecked(subWindow == active);
        connect(entry, &QAction::triggered, subWindow,
                [this, subWindow] { ui->MdiArea->setActiveSubWindow(subWindow); });
        windowListEntries << entry;
    }
}
