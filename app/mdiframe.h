#pragma once

#include <QMainWindow>

#include <memory>

class OpenDialog;
class QMdiSubWindow;
class QSessionManager;
class RecoveryJournal;
class QTimer;
class TEditForm;
namespace Ui { class TFrameForm; }

// The frame: an MDI area of document windows under one menu bar, into which
// the active document's menus merge. It creates the documents (New, Open),
// opens the information windows and, on closing, asks every document first.
class TFrameForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFrameForm(QWidget *parent = nullptr);
    ~TFrameForm() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Files dropped anywhere on the frame but an editor or a field.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // A document window that would be smaller than what it shows grows.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void New1Click();
    void Open1Click();
    void Exit1Click();
    void HTML1Click();
    void N2Click();
    void N3Click();
    void Window1Popup();
    void MdiAreaSubWindowActivated();
    void Timer1Timer();
    // F10: the menu bar's first menu.
    void openFirstMenu();

private:
    // Asks each modified window, the active first, whether to save it; false at the first Cancel.
    bool askModifiedWindows();
    // The session ends (logout, shutdown): the journals are written, then the close question asked.
    void commitSession(QSessionManager &manager);
    void offerLeftJournals();
    static TEditForm *documentIn(const QMdiSubWindow *subWindow);
    // A new, empty document window, active and on screen.
    TEditForm *createDocument();
    QList<QMdiSubWindow *> subWindowsActiveFirst() const;
    void placeNewSubWindow(QMdiSubWindow *subWindow) const;
    // Every strip's controls stay whole and uncovered, above a few rows of the editor: a document
    // window never gets smaller than that, and where the frame's area is smaller, the area scrolls.
    static void keepWhole(QMdiSubWindow &subWindow);
    // Scrolls the area so that the widget of a document window is in it.
    void scrollTo(const QWidget &widget);
    // Open without the dialog: each file in a new window, as Open makes it.
    void openFiles(const QStringList &paths);

    std::unique_ptr<Ui::TFrameForm> ui;
    QTimer *Timer1;
    // Made on the first Open and kept, so that it remembers; building it costs more than the frame.
    OpenDialog &ensureOpenFileDialog();
    OpenDialog *OpenFileDialog = nullptr;
    QList<QAction *> windowListEntries;
    std::unique_ptr<RecoveryJournal> recovery;
};
