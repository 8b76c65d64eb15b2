#include "mdiedit.h"
#include "ui_mdiedit.h"

#include "documentencoding.h"
#include "documentloader.h"
#include "errorbox.h"
#include "filedialogs.h"
#include "filestamp.h"
#include "gotoline.h"
#include "journalentry.h"
#include "leftcopies.h"
#include "linepieces.h"
#include "preview.h"
#include "programinfo.h"
#include "replacequestion.h"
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

namespace {

// What a read had to do differently: a warning, where a failure is an error.
void showReadNotice(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, ProgramInfo::title(), text, QMessageBox::Ok, parent);
    box.exec();
}

}

TEditForm::TEditForm(QWidget *parent)
    : QWidget(parent)
    , FilePath(UntitledName())
    , ui(std::make_unique<Ui::TEditForm>())
    , encoding(std::make_unique<DocumentEncoding>())
    , diskStamp(std::make_unique<FileStamp>())
    , preview(std::make_unique<Preview>())
{
    ui->setupUi(this);
    setCaption(UntitledName());
    connect(ui->Editor, &QPlainTextEdit::modificationChanged, this, &QWidget::setWindowModified);
    ui->Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    ui->Find->setEditor(ui->Editor);
    // The menus live in the layout, but they are shown only merged into the frame's menu bar.
    ui->MainMenu1->hide();
    connect(ui->Editor, &SourceEditor::filesDropped, this, &TEditForm::filesDropped);
    connect(ui->Editor, &SourceEditor::textChanged, this, [this] {
        lastEdited = QDateTime::currentDateTimeUtc();
        emit edited();
    });
    connect(ui->Editor, &SourceEditor::modificationChanged, this, &TEditForm::modificationChanged);

    // A field's own Ctrl+C, Ctrl+V, Ctrl+K… would shadow the menu's shortcuts, which act on the editor.
    // Watched application-wide, so that fields a panel adds later are covered too.
    qApp->installEventFilter(this);
}

TEditForm::~TEditForm() = default;

QString TEditForm::UntitledName()
{
    return QStringLiteral("Без назовы");
}

QString TEditForm::caption() const
{
    return windowTitle().chopped(3).replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
}

bool TEditForm::isUntitled() const
{
    return caption() == UntitledName();
}

void TEditForm::setCaption(const QString &name)
{
    // Qt's mark goes where "[*]" stands; one in the name itself is written twice to stay as it is.
    setWindowTitle(QString(name).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")) + QStringLiteral("[*]"));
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
    partlyShownFile.clear();
    FilePath = path;
    setCaption(QFileInfo(path).fileName());
}

void TEditForm::LoadFile(const QString &path)
{
    // Only an empty page shows a big file's beginning: on a failed read it goes back to being empty.
    bool beginningShown = false;
    BeginningShower showBeginning;
    if (ui->Editor->document()->isEmpty() && !isModified()) {
        showBeginning = [&](const QString &beginning) {
            ui->Editor->loadText(beginning);
            beginningShown = true;
        };
    }
    loading = true;
    LoadResult result = loadDocument(path, ui->Editor->newDocument(), ui->Editor->viewport(), showBeginning);
    loading = false;
    if (result.document)
        ui->Editor->adoptDocument(std::move(result.document));
    else if (beginningShown)
        ui->Editor->loadText(QString());
    const TextFile::ReadResult &read = result.read;
    setWindowModified(isModified());
    // A name that does not exist yet is how a new file is made; a file that
    // exists but cannot be read stays unbound, so no Save can empty it, and so
    // does one shown only in part, so no Save can cut it to that part.
    if (read.status == TextFile::ReadResult::Ok || read.status == TextFile::ReadResult::Missing)
        bindTo(path);
    partlyShownFile = read.status == TextFile::ReadResult::Cut ? path : QString();
    if (read.hasText())
        encoding->afterRead(read.encoding, read.bom, read.declared);
    *diskStamp = read.status != TextFile::ReadResult::Failed ? read.stamp : FileStamp();
    hiddenBytes = read.hiddenBytes;
    if (read.status != TextFile::ReadResult::Ok)
        showError(this, read.error);
    if (!read.notice.isEmpty())
        showReadNotice(this, read.notice);
    if (read.status != TextFile::ReadResult::Missing && read.status != TextFile::ReadResult::Failed) {
        const QString copies = copiesLeftBesideNotice(path);
        if (!copies.isEmpty())
            showReadNotice(this, copies);
    }
}

bool TEditForm::SaveFile()
{
    // During a load the editor may hold only the file's beginning: saving it would cut the file.
    if (loading)
        return false;
    // Read from the document part after part as often as needed: a big page is never held a second time.
    const PageEncoding::TextParts text = [this](const PageEncoding::TakePart &take) {
        LinePieces::textInParts(*ui->Editor->document(), take);
    };
    const std::optional<DocumentEncoding::Target> target = encoding->forSave(text, this, FilePath);
    if (!target)
        return false;
    const TextFile::SaveResult result = TextFile::save(FilePath, text, target->encoding, target->bom,
                                                       [this] {
        return ReplaceQuestion::askIfCut(this, *diskStamp, FilePath, hiddenBytes)
            && ReplaceQuestion::askIfChanged(this, *diskStamp, FilePath);
    });
    if (result.status == TextFile::SaveResult::Refused) {
        const TextFile::Unencodable &character = result.unencodable;
        ui->Editor->selectCharacter(character.position, character.length);
        const SourceEditor::Place place = ui->Editor->placeOf(character.position);
        showError(this, TextFile::unencodableMessage(FilePath, character, place.line, place.column, target->encoding));
        return false;
    }
    if (result.status == TextFile::SaveResult::Kept)
        return false;
    if (result.status == TextFile::SaveResult::Failed) {
        showError(this, result.error);
        return false;
    }
    encoding->afterSave(*target);
    *diskStamp = result.stamp;
    hiddenBytes = 0;
    ui->Editor->document()->setModified(false);
    return true;
}

void TEditForm::AppendLine(const QString &line)
{
    ui->Editor->appendAsLastLine(line);
}

void TEditForm::insertAsPaste(const QString &text)
{
    ui->Editor->insertAsPaste(text);
}

bool TEditForm::saveOrChooseFile()
{
    if (isUntitled())
        return chooseFileAndSave(ensureSaveFileDialog());
    return SaveFile();
}

bool TEditForm::chooseFileAndSave(SaveDialog &dialog)
{
    // A file named like the untitled caption would leave the window untitled, so ask again.
    QString proposed = isUntitled() && !partlyShownFile.isEmpty() ? partlyShownFile : FilePath;
    do {
        const std::optional<QString> path = dialog.choose(proposed);
        if (!path)
            return false;
        bindTo(*path);
        proposed = *path;
    } while (isUntitled());
    return SaveFile();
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
        // Only text that is on disk may go: a cancelled dialog keeps the window as a failed write does.
        return saveOrChooseFile();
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

void TEditForm::agreeToClose()
{
    closeAgreed = true;
}

void TEditForm::closeEvent(QCloseEvent *event)
{
    // A close from the window system still arrives while a file loads, and
    // deleting the window then would pull the editor from under the load.
    event->setAccepted(!loading && (closeAgreed || FormCloseQuery()));
    if (event->isAccepted())
        emit closed();
}

JournalEntry TEditForm::journalEntry() const
{
    JournalEntry entry;
    entry.path = isUntitled() ? QString() : FilePath;
    entry.caption = windowTitle();
    if (encoding->hasFileEncoding()) {
        const DocumentEncoding::Target remembered = encoding->remembered();
        entry.encoding = remembered.encoding;
        entry.bom = remembered.bom;
        entry.declared = remembered.declared;
    }
    entry.stamp = *diskStamp;
    entry.hiddenBytes = hiddenBytes;
    entry.changed = lastEdited.isValid() ? lastEdited : QDateTime::currentDateTimeUtc();
    entry.text = ui->Editor->rawText();
    return entry;
}

void TEditForm::restore(const JournalEntry &entry)
{
    ui->Editor->loadText(entry.text);
    if (!entry.isUntitled())
        bindTo(entry.path);
    if (entry.encoding)
        encoding->afterRead(*entry.encoding, entry.bom, entry.declared);
    *diskStamp = entry.stamp;
    hiddenBytes = entry.hiddenBytes;
    lastEdited = entry.changed;
    ui->Editor->document()->setModified(true);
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
            if (action->shortcuts().contains(pressed))
                return true;
        }
    }
    return false;
}

bool TEditForm::isAltChord(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers chord = key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    return chord == Qt::AltModifier && !key.text().isEmpty() && key.text().front().isPrint();
}

bool TEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() && isAncestorOf(static_cast<QWidget *>(watched))
        && isMenuShortcut(*static_cast<QKeyEvent *>(event))
        // The find bar's fields keep copy, paste and undo for their own text.
        && !(ui->Find->isAncestorOf(static_cast<QWidget *>(watched)) && FindBar::isFieldEditKey(*static_cast<QKeyEvent *>(event)))) {
        event->ignore(); // not claimed by the widget, so the menu's shortcut fires
        return true;
    }
    // An Alt chord is a command key, never text, as in the platform's own edit controls: one that no
    // shown button took (a key of the hidden second toolbar) does nothing rather than type its letter.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isAncestorOf(static_cast<QWidget *>(watched))
        && isAltChord(*static_cast<QKeyEvent *>(event)))
        return true;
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
    saveOrChooseFile();
}

void TEditForm::SaveAs1Click()
{
    chooseFileAndSave(ensureSaveFileDialog());
}

void TEditForm::SaveCode1Click()
{
    chooseFileAndSave(ensureSaveDialog1());
}

SaveDialog &TEditForm::ensureSaveFileDialog()
{
    if (!SaveFileDialog)
        SaveFileDialog = new SaveDialog(this, QStringLiteral("Захаваць як"), SaveDialog::textFilters(), QStringLiteral("txt"));
    return *SaveFileDialog;
}

SaveDialog &TEditForm::ensureSaveDialog1()
{
    if (!SaveDialog1)
        SaveDialog1 = new SaveDialog(this, QStringLiteral("Захаваць код"), SaveDialog::codeFilters(), QStringLiteral("dll"));
    return *SaveDialog1;
}

TEditForm::EditState TEditForm::editState() const
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    return {clipboard && clipboard->hasText(), ui->Editor->hasSelection()};
}

void TEditForm::enableContextItems(const EditState &state)
{
    ui->Paste2->setEnabled(state.clipboardHasText);
    ui->Cut2->setEnabled(state.hasSelection);
    ui->Copy2->setEnabled(state.hasSelection);
}

void TEditForm::Edit1Popup()
{
    const EditState state = editState();
    enableContextItems(state);
    ui->Paste1->setEnabled(state.clipboardHasText);
    ui->Cut1->setEnabled(state.hasSelection);
    ui->Copy1->setEnabled(state.hasSelection);
    ui->Delete1->setEnabled(state.hasSelection);
    ui->Undo1->setEnabled(ui->Editor->document()->isUndoAvailable());
    ui->Redo1->setEnabled(ui->Editor->document()->isRedoAvailable());
}

void TEditForm::Edit1Closed()
{
    // A disabled action lets its key through to the focused field; the shortcuts
    // stay enabled and each command applies the rule itself.
    for (QAction *action : {ui->Cut1, ui->Copy1, ui->Paste1, ui->Delete1, ui->Undo1, ui->Redo1})
        action->setEnabled(true);
}

// Each command runs the enabling rule first and acts on what the rule saw.

void TEditForm::Cut1Click()
{
    const EditState state = editState();
    enableContextItems(state);
    if (state.hasSelection)
        ui->Editor->cutSelection();
}

void TEditForm::Copy1Click()
{
    const EditState state = editState();
    enableContextItems(state);
    if (state.hasSelection)
        ui->Editor->copySelection();
}

void TEditForm::Paste1Click()
{
    const EditState state = editState();
    enableContextItems(state);
    if (state.clipboardHasText)
        ui->Editor->pasteClipboard();
}

void TEditForm::Delete1Click()
{
    const EditState state = editState();
    enableContextItems(state);
    if (state.hasSelection)
        ui->Editor->deleteSelection();
}

void TEditForm::SelectAll1Click()
{
    enableContextItems(editState());
    ui->Editor->selectAll();
}

void TEditForm::Clear1Click()
{
    enableContextItems(editState());
    ui->Editor->selectAll();
    ui->Editor->deleteSelection();
}

void TEditForm::Undo1Click()
{
    if (ui->Editor->document()->isUndoAvailable())
        ui->Editor->undoStep();
}

void TEditForm::Redo1Click()
{
    if (ui->Editor->document()->isRedoAvailable())
        ui->Editor->redoStep();
}

void TEditForm::Find1Click()
{
    ui->Find->open();
}

void TEditForm::FindNext1Click()
{
    ui->Find->findNext();
}

void TEditForm::FindPrevious1Click()
{
    ui->Find->findPrevious();
}

void TEditForm::GoToLine1Click()
{
    GoToLine prompt(*ui->Editor, this);
    prompt.exec();
}

void TEditForm::Preview1Click()
{
    preview->open(*ui->Editor, {isUntitled() ? QString() : FilePath, isModified()}, *encoding, this);
}
