#include "tagstrips.h"

#include "ui_listitemsstrip.h"
#include "ui_liststrip.h"
#include "ui_looseitemsstrip.h"
#include "ui_tagfragments.h"

// An ordered list (Options12) is either written whole and empty, or opened and
// then filled item by item in Options13, whose "Гатова" closes it. Options14
// writes items on their own. Nothing records whether a list is open.

// "+" writes one item and leaves the panel open for the next.
void TagStrips::addItem(const Panel &panel, const Fields &fields)
{
    InsertComposed(fields);
    emptyFields(panel);
}

TagStrips::Panel TagStrips::listPanel()
{
    const Ui::ListStrip &ol = listStrip();
    return {ol.Options12, {ol.oltype, ol.olno}};
}

TagStrips::Fields TagStrips::listOpening()
{
    const Ui::ListStrip &ol = listStrip();
    const Ui::TagFragments &f = fragments();
    return {f.ol1, ol.oltype, f.ol2, ol.olno, f.ol3};
}

void TagStrips::olokClick() { insertAndClose(listPanel(), listOpening() << fragments().ol4); }

void TagStrips::olindexClick()
{
    insertAndClose(listPanel(), listOpening());
    showStrip(listItemsStrip().Options13);
}

void TagStrips::olcancelClick() { closePanel(listPanel()); }

TagStrips::Panel TagStrips::listItemsPanel()
{
    const Ui::ListItemsStrip &li = listItemsStrip();
    return {li.Options13, {li.litext, li.lino}};
}

TagStrips::Fields TagStrips::listItem()
{
    const Ui::ListItemsStrip &li = listItemsStrip();
    const Ui::TagFragments &f = fragments();
    return {f.li1, li.lino, f.li2, li.litext, f.li3};
}

void TagStrips::liplusClick() { addItem(listItemsPanel(), listItem()); }
void TagStrips::liokClick() { insertAndClose(listItemsPanel(), listItem() << fragments().ol4); }
void TagStrips::licancelClick() { closePanel(listItemsPanel()); }

TagStrips::Panel TagStrips::looseItemsPanel()
{
    const Ui::LooseItemsStrip &li = looseItemsStrip();
    return {li.Options14, {li.litext2, li.lino2}};
}

TagStrips::Fields TagStrips::looseItem()
{
    const Ui::LooseItemsStrip &li = looseItemsStrip();
    const Ui::TagFragments &f = fragments();
    return {f.li1, li.lino2, f.li2, li.litext2, f.li3};
}

void TagStrips::liplus2Click() { addItem(looseItemsPanel(), looseItem()); }
void TagStrips::liok2Click() { insertAndClose(looseItemsPanel(), looseItem()); }
void TagStrips::licancel2Click() { closePanel(looseItemsPanel()); }
