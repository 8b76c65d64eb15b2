/*
 * Drives find and replace in a source editor from the fields of a bar. Each search command passes
 * hasNeedle first, turns the editor's cursor into a text position, lets the search run over the
 * document, and hands the result to present, which selects the match and writes the status;
 * replaceAll works on the whole document and reports a count alone. setEditor has to come before
 * these commands, since they use the editor directly.
 */
#include "findbar.h"
#include "ui_findbar.h"

#include "linepieces.h"
#include "sourceeditor.h"

#include <QKeyEvent>

FindBar::FindBar(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::FindBar>())
{
    ui->setupUi(this);
    // A result stands only for the question it answered.
    connect(ui->FindField, &QLineEdit::textChanged, this, [this] { showStatus(QString()); });
    connect(ui->MatchCase, &QCheckBox::toggled, this, [this] { showStatus(QString()); });
    connect(ui->WholeWords, &QCheckBox::toggled, this, [this] { showStatus(QString()); });
}

FindBar::~FindBar() = default;

void FindBar::setEditor(SourceEditor *editor)
{
    this->editor = editor;
}

void FindBar::open()
{
    const QString selected = editor->selectedRawText();
    // A selection across lines does not fit the one-line field, so the former needle stays.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        ui->FindField->setText(selected);
    QWidget::show();
    ui->FindField->setFocus(Qt::ShortcutFocusReason);
    ui->FindField->selectAll();
}

bool FindBar::isFieldEditKey(const QKeyEvent &key)
{
    for (QKeySequence::StandardKey edit : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                           QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll}) {
        if (key.matches(edit))
            return true;
    }
    return false;
}

QString FindBar::status() const
{
    return ui->Status->text();
}

TextSearch::Options FindBar::options() const
{
    return {ui->MatchCase->isChecked(), ui->WholeWords->isChecked()};
}

bool FindBar::hasNeedle()
{
    if (!ui->FindField->text().isEmpty())
        return true;
    // Opening may fill the field from the selection, yet the command still stops here; the next
    // call searches.
    open();
    return false;
}

void FindBar::findNext()
{
    if (!hasNeedle())
        return;
    QTextDocument &document = *editor->document();
    // Starting at the selection's end keeps the current match from being found again: with 10 to
    // 13 selected, the search goes on from 13.
    const qsizetype from = LinePieces::textPosition(document, editor->textCursor().selectionEnd());
    present(search.next(document, ui->FindField->text(), options(), from), true);
}

void FindBar::findPrevious()
{
    if (!hasNeedle())
        return;
    QTextDocument &document = *editor->document();
    // The mirror case: with 10 to 13 selected, the search looks before 10.
    const qsizetype before = LinePieces::textPosition(document, editor->textCursor().selectionStart());
    present(search.previous(document, ui->FindField->text(), options(), before), false);
}

void FindBar::replace()
{
    if (!hasNeedle())
        return;
    const QString needle = ui->FindField->text();
    QTextDocument &document = *editor->document();
    const QTextCursor cursor = editor->textCursor();
    // The sizes are compared as well, since a match may start a longer selection: with "cats"
    // selected and "cat" sought, nothing is replaced.
    const qsizetype start = LinePieces::textPosition(document, cursor.selectionStart());
    // Only a match the bar itself selected is replaced; otherwise Replace first finds one.
    if (editor->selectedRawText().size() == needle.size() && search.isMatchAt(document, needle, options(), start))
        editor->insertAsPaste(ui->ReplaceField->text());
    // Runs either way: after a replacement it goes on to the next match, otherwise it selects one
    // for the next call to replace.
    findNext();
}

void FindBar::replaceAll()
{
    if (!hasNeedle())
        return;
    const int replaced = search.replaceAll(*editor->document(), ui->FindField->text(), ui->ReplaceField->text(), options());
    showStatus(replaced ? QStringLiteral("Заменена: %1").arg(replaced) : QStringLiteral("не знойдзена"));
}

void FindBar::present(const std::optional<TextSearch::Found> &found, bool forward)
{
    // F3 also answers while the bar is closed; the answer is shown in the bar.
    QWidget::show();
    // Without a match the editor keeps its selection and only the status changes.
    if (!found) {
        showStatus(QStringLiteral("не знойдзена"));
        return;
    }
    // A match is as long as the needle, so the length comes from the field.
    editor->selectCharacter(found->position, int(ui->FindField->text().size()));
    editor->revealCaret();
    QString status = QStringLiteral("%1 з %2").arg(found->ordinal).arg(found->count);
    if (found->wrapped)
        status += forward ? QStringLiteral(" (пошук пайшоў з пачатку)") : QStringLiteral(" (пошук пайшоў з канца)");
    showStatus(status);
}

void FindBar::showStatus(const QString &text)
{
    ui->Status->setText(text);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Hiding also runs hideEvent, which releases what the search keeps; the focus then returns
        // to the editor so that typing goes on there.
        hide();
        editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindBar::hideEvent(QHideEvent *event)
{
    // The kept copy of the text is as big as the text.
    search.forget();
    QWidget::hideEvent(event);
}
