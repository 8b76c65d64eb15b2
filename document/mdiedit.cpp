#include "mdiedit.h"
#include "ui_mdiedit.h"

#include "errorbox.h"
#include "filedialogs.h"
#include "sourceeditor.h"
#include "textfile.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>

TEditForm::TEditForm(QWidget *parent)
    : QWidget(parent)
    , FilePath(UntitledName())
    , ui(std::make_unique<Ui::TEditForm>())
{
    ui->setupUi(this);
    // The menus live in the layout, but they are shown only merged into the frame's menu bar.
    ui->MainMenu1->hide();
    connect(ui->Editor, &SourceEditor::filesDropped, this, &TEditForm::filesDropped);

    // A field's own Ctrl+C, Ctrl+V, Ctrl+K… would shadow the menu's shortcuts, which act on the editor.
    // Watched application-wide, so that fields a panel adds later are covered too.
    qApp->installEventFilter(this);
}

TEditForm::~TEditForm() = default;

QString TEditForm::UntitledName()
{
    return QStringLiteral("Без назовы");
}

bool TEditForm::isUntitled() const
{
    return windowTitle() == UntitledName();
}

bool TEditForm::isModified() const
{
    return ui->Editor->document()->isModified();
}

SourceEditor *TEditForm::editor() const
{
    return ui->Editor;
}

QList<QMenu *> TEditForm::menus() const
{
    return {ui->File1, ui->Edit1};
}

void TEditForm::bindTo(const QString &path)
{
    FilePath = path;
    setWindowTitle(QFileInfo(path).fileName());
}

void TEditForm::LoadFile(const QString &path)
{
    const TextFile::ReadResult result = ui->Editor->loadFile(path);
    // A name that does not exist yet is how a new file is made; a file that
    // exists but cannot be read stays unbound, so no Save can empty it.
    if (result.status != TextFile::ReadResult::Failed)
        bindTo(path);
    if (result.status != TextFile::ReadResult::Ok)
        showError(this, result.error);
}

bool TEditForm::SaveFile()
{
    const QString text = ui->Editor->rawText();
    const TextFile::Encoded encoded = TextFile::encode(text);
    if (encoded.unencodableCount > 0) {
        const qsizetype at = encoded.firstUnencodable;
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const char32_t ch = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        const QTextBlock block = ui->Editor->document()->findBlock(int(at));
        ui->Editor->selectCharacter(at, pair ? 2 : 1);
        showError(this, TextFile::unencodableMessage(FilePath, ch, block.blockNumber() + 1,
                                                     int(at - block.position()) + 1, encoded.unencodableCount));
        return false;
    }
    const TextFile::WriteResult result = TextFile::write(FilePath, encoded.bytes);
    if (!result.ok) {
        showError(this, result.error);
        return false;
    }
    ui->Editor->document()->setModified(false);
    return true;
}

void TEditForm::AppendLine(const QString &line)
{
    ui->Editor->appendLine(line);
}

void TEditForm::PasteText(const QString &text)
{
    ui->Editor->insertAsPaste(text);
}

TEditForm::SaveOutcome TEditForm::Save()
{
    if (isUntitled())
        return SaveThrough(saveFileDialog());
    return SaveFile() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

TEditForm::SaveOutcome TEditForm::SaveThrough(SaveDialog &dialog)
{
    // A file named like the untitled caption would leave the window untitled, so ask again.
    QString proposed = FilePath;
    do {
        const std::optional<QString> path = dialog.choose(proposed);
        if (!path)
            return SaveOutcome::Cancelled;
        bindTo(*path);
        proposed = *path;
    } while (isUntitled());
    return SaveFile() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

bool TEditForm::FormCloseQuery()
{
    if (!isModified())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Пацверджанне"),
                    QStringLiteral("Захаваць змены для файла ''") + FilePath + QStringLiteral("''"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Так"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Не"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Скасаваць"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        // A cancelled Save as still lets the window go; only a failed write keeps it.
        return Save() != SaveOutcome::Failed;
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TEditForm::showEvent(QShowEvent *event)
{
    // Qt hands the focus of a new sub-window to the first control of its focus
    // chain, a separator of the hidden second toolbar, and gives it back there
    // on each activation: the keys typed first would go nowhere.
    const QWidget *focus = focusWidget();
    if (!focus || !focus->isVisibleTo(this))
        ui->Editor->setFocus();
    QWidget::showEvent(event);
}

void TEditForm::closeWithoutQuestion()
{
    closeAgreed = true;
}

void TEditForm::closeEvent(QCloseEvent *event)
{
    // A close from the window system still arrives while a file loads, and
    // deleting the window then would pull the editor from under its loadFile.
    event->setAccepted(!ui->Editor->isLoading() && (closeAgreed || FormCloseQuery()));
}

void TEditForm::contextMenuEvent(QContextMenuEvent *event)
{
    // Reaches here only from the strips: the editor and the fields show their own edit menus.
    ui->PopupMenu1->exec(event->globalPos());
}

bool TEditForm::isMenuShortcut(const QKeyEvent &key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QMenu *menu : menus()) {
        const QList<QAction *> actions = menu->actions();
        for (const QAction *action : actions) {
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed)
                return true;
        }
    }
    return false;
}

bool TEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() && isAncestorOf(static_cast<QWidget *>(watched))
        && isMenuShortcut(*static_cast<QKeyEvent *>(event))) {
        event->ignore(); // not claimed by the widget, so the menu's shortcut fires
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TEditForm::New1Click()
{
    emit newRequested();
}

void TEditForm::Open1Click()
{
    emit openRequested();
}

void TEditForm::Exit1Click()
{
    emit exitRequested();
}

void TEditForm::Close1Click()
{
    // The window lives in a frame's sub-window, which is what has to close.
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
        subWindow->close();
    else
        close();
}

void TEditForm::Save1Click()
{
    Save();
}

void TEditForm::SaveAs1Click()
{
    SaveThrough(saveFileDialog());
}

void TEditForm::SaveCode1Click()
{
    SaveThrough(saveDialog1());
}

SaveDialog &TEditForm::saveFileDialog()
{
    if (!SaveFileDialog)
        SaveFileDialog = new SaveDialog(this, QStringLiteral("Захаваць як"), SaveDialog::textFilters(), QStringLiteral("txt"));
    return *SaveFileDialog;
}

SaveDialog &TEditForm::saveDialog1()
{
    if (!SaveDialog1)
        SaveDialog1 = new SaveDialog(this, QStringLiteral("Захаваць код"), SaveDialog::codeFilters(), QStringLiteral("dll"));
    return *SaveDialog1;
}

TEditForm::EditState TEditForm::applyEnablingRule()
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    const EditState state{clipboard && clipboard->hasText(), ui->Editor->hasSelection()};
    ui->Paste2->setEnabled(state.clipboardHasText);
    ui->Cut2->setEnabled(state.hasSelection);
    ui->Copy2->setEnabled(state.hasSelection);
    return state;
}

void TEditForm::Edit1Popup()
{
    const EditState state = applyEnablingRule();
    ui->Paste1->setEnabled(state.clipboardHasText);
    ui->Cut1->setEnabled(state.hasSelection);
    ui->Copy1->setEnabled(state.hasSelection);
    ui->Delete1->setEnabled(state.hasSelection);
}

void TEditForm::Edit1Closed()
{
    // A disabled action lets its key through to the focused field; the shortcuts
    // stay enabled and each command applies the rule itself.
    for (QAction *action : {ui->Cut1, ui->Copy1, ui->Paste1, ui->Delete1})
        action->setEnabled(true);
}

void TEditForm::Cut1Click()
{
    if (applyEnablingRule().hasSelection)
        ui->Editor->cutSelection();
}

void TEditForm::Copy1Click()
{
    if (applyEnablingRule().hasSelection)
        ui->Editor->copySelection();
}

void TEditForm::Paste1Click()
{
    if (applyEnablingRule().clipboardHasText)
        ui->Editor->pasteClipboard();
}

void TEditForm::Delete1Click()
{
    if (applyEnablingRule().hasSelection)
        ui->Editor->deleteSelection();
}

void TEditForm::SelectAll1Click()
{
    applyEnablingRule();
    ui->Editor->selectAll();
}

void TEditForm::Clear1Click()
{
    applyEnablingRule();
    ui->Editor->selectAll();
    ui->Editor->deleteSelection();
}
