#include "tagstrips.h"

#include "ui_tagstrips.h"

// Each panel: the fields its buttons empty, then the pieces its "Гатова" writes, in their order.

TagStrips::Panel TagStrips::anchorPanel() const
{
    return {ui->Options1, {ui->ahref, ui->atitle, ui->atarget, ui->atext, ui->aclass}};
}

void TagStrips::aokClick()
{
    insertAndClose(anchorPanel(), {ui->a1, ui->ahref, ui->a2, ui->atitle, ui->a3, ui->atarget, ui->a4, ui->aclass,
                         ui->a5, ui->atext, ui->a6});
}

void TagStrips::acancelClick() { closePanel(anchorPanel()); }

TagStrips::Panel TagStrips::styleBlockPanel() const
{
    return {ui->Options2, {ui->cssname}};
}

void TagStrips::cssokClick() { insertAndClose(styleBlockPanel(), {ui->css1, ui->cssname, ui->css2}); }
void TagStrips::csscancelClick() { closePanel(styleBlockPanel()); }

TagStrips::Panel TagStrips::fontPanel() const
{
    return {ui->Options9, {ui->ctext, ui->ccolor, ui->csize, ui->cface}};
}

void TagStrips::cokClick()
{
    insertAndClose(fontPanel(), {ui->c1, ui->ccolor, ui->c2, ui->csize, ui->c3, ui->cface, ui->c4, ui->ctext, ui->c5});
}

void TagStrips::ccancelClick() { closePanel(fontPanel()); }

TagStrips::Panel TagStrips::linkPanel() const
{
    return {ui->Options10, {ui->lrel, ui->ltitle, ui->lhref, ui->ltype}};
}

void TagStrips::lokClick()
{
    insertAndClose(linkPanel(), {ui->l1, ui->lrel, ui->l2, ui->ltitle, ui->l3, ui->ltype, ui->l4, ui->lhref, ui->l5});
}

void TagStrips::lcancelClick() { closePanel(linkPanel()); }

TagStrips::Panel TagStrips::paragraphPanel() const
{
    return {ui->Options11, {ui->ptext, ui->palign}};
}

void TagStrips::pokClick() { insertAndClose(paragraphPanel(), {ui->p1, ui->palign, ui->p2, ui->ptext, ui->p3}); }
void TagStrips::pcancelClick() { closePanel(paragraphPanel()); }
