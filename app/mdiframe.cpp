#include "mdiframe.h"
#include "ui_mdiframe.h"

#include "droppedfiles.h"
#include "filedialogs.h"
#include "infowindows.h"
#include "mdiedit.h"
#include "menumerge.h"
#include "outergeometry.h"
#include "programinfo.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <algorithm>

TFrameForm::TFrameForm(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TFrameForm>())
{
    ui->setupUi(this);
    setAcceptDrops(true);
    // The layout's size is the outer one, centred on the screen.
    QRect outer(QPoint(), size());
    if (const QScreen *screen = this->screen())
        outer.moveCenter(screen->availableGeometry().center());
    create(); // where the platform knows the frame before the window is shown, it is placed at once
    keepOuterGeometry(*this, outer);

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
}

TEditForm *TFrameForm::documentIn(const QMdiSubWindow *subWindow)
{
    return subWindow ? qobject_cast<TEditForm *>(subWindow->widget()) : nullptr;
}

void TFrameForm::placeNewSubWindow(QMdiSubWindow *subWindow) const
{
    // New children cascade from the top left and take three quarters of the area, as a system MDI
    // child would, but at least the width the document's strips need, as far as the area allows.
    constexpr int step = 24;
    const QSize area = ui->MdiArea->viewport()->size();
    const int width = std::min(std::max({area.width() * 3 / 4, subWindow->sizeHint().width(), 320}), area.width());
    const QSize size(width, std::max(area.height() * 3 / 4, 240));
    const int places = std::max(1, std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step) + 1);
    const int place = int(ui->MdiArea->subWindowList().size() - 1) % places;
    subWindow->setGeometry(QRect(QPoint(place * step, place * step), size));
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

    QMdiSubWindow *subWindow = ui->MdiArea->addSubWindow(document);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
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

void TFrameForm::closeEvent(QCloseEvent *event)
{
    // Unlike QMdiArea::closeAllSubWindows(), the first refusal ends the asking and nothing closes.
    const QList<QMdiSubWindow *> subWindows = subWindowsActiveFirst();
    for (QMdiSubWindow *subWindow : subWindows) {
        TEditForm *document = documentIn(subWindow);
        if (!document->isModified())
            continue;
        ui->MdiArea->setActiveSubWindow(subWindow);
        if (!document->FormCloseQuery()) {
            event->ignore();
            return;
        }
    }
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
        QString caption = subWindow->widget()->windowTitle();
        caption.replace(u'&', QStringLiteral("&&"));
        QAction *entry = ui->Window1->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
        entry->setCheckable(true);
        entry->setChecked(subWindow == active);
        connect(entry, &QAction::triggered, subWindow,
                [this, subWindow] { ui->MdiArea->setActiveSubWindow(subWindow); });
        windowListEntries << entry;
    }
}
