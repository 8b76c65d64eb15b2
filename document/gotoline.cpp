/*
 * Takes the number of lines once, when the prompt is built, for the label and the error text,
 * while accept looks the typed number up in the document itself. The prompt closes only through
 * QDialog::accept, reached after the caret has moved.
 */
#include "gotoline.h"
#include "ui_gotoline.h"

#include "linepieces.h"
#include "sourceeditor.h"
#include "textlines.h"

GoToLine::GoToLine(SourceEditor &editor, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::GoToLine>())
    , editor(editor)
    , lines(TextLines::count(*editor.document()))
{
    ui->setupUi(this);
    ui->LineLabel->setText(QStringLiteral("Нумар радка (1–%1):").arg(lines));
    const int current = editor.placeOf(LinePieces::textPosition(*editor.document(), editor.textCursor().position())).line;
    ui->LineField->setText(QString::number(current));
    ui->LineField->selectAll();
}

GoToLine::~GoToLine() = default;

void GoToLine::accept()
{
    bool isNumber = false;
    const int line = ui->LineField->text().trimmed().toInt(&isNumber);
    // Text that toInt can't read, such as "abc" or an empty field, ends in the same invalid block
    // as a number without a line.
    const QTextBlock start = isNumber ? TextLines::start(*editor.document(), line) : QTextBlock();
    if (!start.isValid()) {
        ui->Problem->setText(QStringLiteral("Няма такога радка: увядзіце лік ад 1 да %1.").arg(lines));
        ui->Problem->show();
        ui->LineField->setFocus();
        ui->LineField->selectAll();
        return;
    }
    QTextCursor cursor(start);
    editor.setTextCursor(cursor);
    editor.revealCaret();
    QDialog::accept();
}
