#pragma once

#include <QMainWindow>

#include <memory>

class OpenDialog;
class QMdiSubWindow;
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

private:
    static TEditForm *documentIn(const QMdiSubWindow *subWindow);
    // A new, empty document window, active and on screen.
    TEditForm *createDocument();
    QList<QMdiSubWindow *> subWindowsActiveFirst() const;
    void placeNewSubWindow(QMdiSubWindow *subWindow) const;
    // Open without the dialog: each file in a new window, as Open makes it.
    void openFiles(const QStringList &paths);

    std::unique_ptr<Ui::TFrameForm> ui;
    QTimer *Timer1;
    // Made on the first Open and kept, so that it remembers; building it costs more than the frame.
    OpenDialog &ensureOpenFileDialog();
    OpenDialog *OpenFileDialog = nullptr;
    QList<QAction *> windowListEntries;
};
