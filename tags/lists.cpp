#include "tagstrips.h"

#include "ui_tagstrips.h"

// An ordered list (Options12) is either written whole and empty, or opened and
// then filled item by item in Options13, whose "Гатова" closes it. Options14
// writes items on their own. Nothing records whether a list is open.

// "+" writes one item and leaves the panel open for the next.
void TagStrips::addItem(const Panel &panel, const Pieces &pieces)
{
    InsertComposed(pieces);
    emptyFields(panel);
}

TagStrips::Panel TagStrips::listPanel() const
{
    return {ui->Options12, {ui->oltype, ui->olno}};
}

TagStrips::Pieces TagStrips::listOpening() const
{
    return {ui->ol1, ui->oltype, ui->ol2, ui->olno, ui->ol3};
}

void TagStrips::olokClick() { insertAndClose(listPanel(), listOpening() << ui->ol4); }

void TagStrips::olindexClick()
{
    insertAndClose(listPanel(), listOpening());
    showStrip(ui->Options13);
}

void TagStrips::olcancelClick() { closePanel(listPanel()); }

TagStrips::Panel TagStrips::listItemsPanel() const
{
    return {ui->Options13, {ui->litext, ui->lino}};
}

TagStrips::Pieces TagStrips::listItem() const
{
    return {ui->li1, ui->lino, ui->li2, ui->litext, ui->li3};
}

void TagStrips::liplusClick() { addItem(listItemsPanel(), listItem()); }
void TagStrips::liokClick() { insertAndClose(listItemsPanel(), listItem() << ui->ol4); }
void TagStrips::licancelClick() { closePanel(listItemsPanel()); }

TagStrips::Panel TagStrips::looseItemsPanel() const
{
    return {ui->Options14, {ui->litext2, ui->lino2}};
}

TagStrips::Pieces TagStrips::looseItem() const
{
    return {ui->li1, ui->lino2, ui->li2, ui->litext2, ui->li3};
}

void TagStrips::liplus2Click() { addItem(looseItemsPanel(), looseItem()); }
void TagStrips::liok2Click() { insertAndClose(looseItemsPanel(), looseItem()); }
void TagStrips::licancel2Click() { closePanel(looseItemsPanel()); }
