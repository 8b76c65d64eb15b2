#include "tagstrips.h"

#include "ui_tagstrips.h"

// Bold, italic and underline work alike: the upper button asks through a
// prompt until the user says "never", then the lower button inserts at once.

TagStrips::Emphasis TagStrips::bold() const
{
    return {ui->SpeedButton14, ui->Options3, ui->Options4, ui->b1, ui->btext, ui->b2};
}

TagStrips::Emphasis TagStrips::italic() const
{
    return {ui->SpeedButton16, ui->Options5, ui->Options6, ui->i1, ui->itext, ui->i2};
}

TagStrips::Emphasis TagStrips::underline() const
{
    return {ui->SpeedButton18, ui->Options7, ui->Options8, ui->u1, ui->utext, ui->u2};
}

void TagStrips::ask(const Emphasis &kind) { showStrip(kind.prompt); }
void TagStrips::insertEmptyPair(const Emphasis &kind) { InsertComposed({kind.opening, kind.closing}); }
void TagStrips::cancelPrompt(const Emphasis &kind) { hideStrip(kind.prompt); }

void TagStrips::stopAsking(const Emphasis &kind)
{
    showUpper(kind.askButton, false);
    hideStrip(kind.prompt);
}

void TagStrips::insertPairFromPrompt(const Emphasis &kind)
{
    insertEmptyPair(kind);
    hideStrip(kind.prompt);
}

void TagStrips::askForText(const Emphasis &kind)
{
    hideStrip(kind.prompt);
    showStrip(kind.textPanel);
}

void TagStrips::insertPairWithText(const Emphasis &kind)
{
    insertAndClose({kind.textPanel, {kind.text}}, {kind.opening, kind.text, kind.closing});
}

void TagStrips::cancelText(const Emphasis &kind)
{
    closePanel({kind.textPanel, {kind.text}});
    showStrip(kind.prompt);
}

void TagStrips::SpeedButton14Click() { ask(bold()); }
void TagStrips::SpeedButton13Click() { insertEmptyPair(bold()); }
void TagStrips::bcancelClick() { cancelPrompt(bold()); }
void TagStrips::bneverClick() { stopAsking(bold()); }
void TagStrips::bnotnowClick() { insertPairFromPrompt(bold()); }
void TagStrips::bokClick() { askForText(bold()); }
void TagStrips::bdokClick() { insertPairWithText(bold()); }
void TagStrips::bdcancelClick() { cancelText(bold()); }

void TagStrips::SpeedButton16Click() { ask(italic()); }
void TagStrips::SpeedButton15Click() { insertEmptyPair(italic()); }
void TagStrips::BitBtn1Click() { cancelPrompt(italic()); }
void TagStrips::BitBtn2Click() { stopAsking(italic()); }
void TagStrips::BitBtn3Click() { insertPairFromPrompt(italic()); }
void TagStrips::BitBtn4Click() { askForText(italic()); }
void TagStrips::iokClick() { insertPairWithText(italic()); }
void TagStrips::icancelClick() { cancelText(italic()); }

void TagStrips::SpeedButton18Click() { ask(underline()); }
void TagStrips::SpeedButton17Click() { insertEmptyPair(underline()); }
void TagStrips::BitBtn5Click() { cancelPrompt(underline()); }
void TagStrips::BitBtn6Click() { stopAsking(underline()); }
void TagStrips::BitBtn7Click() { insertPairFromPrompt(underline()); }
void TagStrips::BitBtn8Click() { askForText(underline()); }
void TagStrips::uokClick() { insertPairWithText(underline()); }
void TagStrips::ucancelClick() { cancelText(underline()); }
