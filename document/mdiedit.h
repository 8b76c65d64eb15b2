#pragma once

#include <QWidget>

#include <memory>

class DocumentEncoding;
class FileStamp;
class SaveDialog;
namespace Ui { class TEditForm; }

// A document window: the tag strips above an editor, bound to a file or
// untitled. It carries out the file and edit commands on its own text and asks
// before its unsaved text is lost. New, Open and Exit belong to the frame: the
// window only asks for them.
class TEditForm : public QWidget
{
    Q_OBJECT

public:
    explicit TEditForm(QWidget *parent = nullptr);
    ~TEditForm() override;

    // The caption every untitled window has; a window is untitled while its caption is this.
    static QString UntitledName();

    QString FilePath;

    bool isUntitled() const;
    bool isModified() const;
    class SourceEditor *editor() const;
    // The menus that merge into the frame's menu bar while this window is active.
    QList<class QMenu *> menus() const;

    void LoadFile(const QString &path);
    bool SaveFile();

    // The close question; true when the window may close.
    bool FormCloseQuery();
    // The next close asks nothing: for a frame close that every window has already agreed to.
    void agreeToClose();

signals:
    void newRequested();
    void openRequested();
    void exitRequested();
    // Files dropped on the editor, for the frame to open as Open does.
    void filesDropped(const QStringList &paths);

public slots:
    void AppendLine(const QString &line);
    void insertAsPaste(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void New1Click();
    void Open1Click();
    void Close1Click();
    void Save1Click();
    void SaveCode1Click();
    void SaveAs1Click();
    void Exit1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    void SelectAll1Click();
    void Clear1Click();
    void Edit1Popup();
    void Edit1Closed();

private:
    // Save: to the bound file, or through the save dialog while untitled. True when the text is on disk.
    bool saveOrChooseFile();
    // Save as and Save code: binds the window to the file chosen in the dialog, then saves.
    bool chooseFileAndSave(SaveDialog &dialog);
    void bindTo(const QString &path);
    bool isMenuShortcut(const class QKeyEvent &key) const;

    struct EditState
    {
        bool clipboardHasText;
        bool hasSelection;
    };
    // What the enabling rule of the edit commands looks at, and its effect on the context menu,
    // which keeps that state until the rule runs again.
    EditState editState() const;
    void enableContextItems(const EditState &state);

    std::unique_ptr<Ui::TEditForm> ui;
    // Each is made on its first use and kept from then on: a file dialog takes
    // longer to build than the rest of the window, which most never save through.
    SaveDialog &ensureSaveFileDialog();
    SaveDialog &ensureSaveDialog1();
    SaveDialog *SaveFileDialog = nullptr;
    SaveDialog *SaveDialog1 = nullptr;
    bool closeAgreed = false;
    std::unique_ptr<DocumentEncoding> encoding;
    // While a file loads into the window, which must not go away meanwhile.
    bool loading = false;
    // The file whose first part the unbound window shows: what Save as proposes.
    QString partlyShownFile;
    // The file as this window last read or wrote it.
    std::unique_ptr<FileStamp> diskStamp;
};
