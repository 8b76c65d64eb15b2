/*
 * Composes the tags of five panels: anchor, style block, font, link and paragraph. Each has a
 * function that names its strip and the fields to clear, a confirm handler that passes fragments
 * and user fields in turn to insertAndClose, and a cancel handler that clears and hides without
 * inserting. The accessors build a form at first use, so no handler has to check that its form
 * exists.
 */
#include "tagstrips.h"

#include "ui_anchorstrip.h"
#include "ui_fontstrip.h"
#include "ui_linkstrip.h"
#include "ui_paragraphstrip.h"
#include "ui_styleblockstrip.h"
#include "ui_tagfragments.h"

// Each panel: the fields its buttons empty, then the fields its "Гатова" writes, in their order.

TagStrips::Panel TagStrips::anchorPanel()
{
    const Ui::AnchorStrip &a = anchorStrip();
    // Only what the user fills in belongs in this list: a fragment put here would be emptied too
    // and be missing from later tags.
    return {a.Options1, {a.ahref, a.atitle, a.atarget, a.atext, a.aclass}};
}

void TagStrips::aokClick()
{
    const Ui::AnchorStrip &a = anchorStrip();
    const Ui::TagFragments &f = fragments();
    // The text goes in last, between a5 and a6, though the panel lists it before aclass. A field
    // left empty adds nothing, but the fragments around it are still written.
    insertAndClose(anchorPanel(),
                   {f.a1, a.ahref, f.a2, a.atitle, f.a3, a.atarget, f.a4, a.aclass, f.a5, a.atext, f.a6});
}

void TagStrips::acancelClick() { closePanel(anchorPanel()); }

TagStrips::Panel TagStrips::styleBlockPanel()
{
    const Ui::StyleBlockStrip &css = styleBlockStrip();
    return {css.Options2, {css.cssname}};
}

void TagStrips::cssokClick()
{
    const Ui::TagFragments &f = fragments();
    insertAndClose(styleBlockPanel(), {f.css1, styleBlockStrip().cssname, f.css2});
}

void TagStrips::csscancelClick() { closePanel(styleBlockPanel()); }

TagStrips::Panel TagStrips::fontPanel()
{
    const Ui::FontStrip &c = fontStrip();
    return {c.Options9, {c.ctext, c.ccolor, c.csize, c.cface}};
}

void TagStrips::cokClick()
{
    const Ui::FontStrip &c = fontStrip();
    const Ui::TagFragments &f = fragments();
    insertAndClose(fontPanel(), {f.c1, c.ccolor, f.c2, c.csize, f.c3, c.cface, f.c4, c.ctext, f.c5});
}

void TagStrips::ccancelClick() { closePanel(fontPanel()); }

TagStrips::Panel TagStrips::linkPanel()
{
    const Ui::LinkStrip &l = linkStrip();
    return {l.Options10, {l.lrel, l.ltitle, l.lhref, l.ltype}};
}

void TagStrips::lokClick()
{
    const Ui::LinkStrip &l = linkStrip();
    const Ui::TagFragments &f = fragments();
    insertAndClose(linkPanel(), {f.l1, l.lrel, f.l2, l.ltitle, f.l3, l.ltype, f.l4, l.lhref, f.l5});
}

void TagStrips::lcancelClick() { closePanel(linkPanel()); }

TagStrips::Panel TagStrips::paragraphPanel()
{
    const Ui::ParagraphStrip &p = paragraphStrip();
    return {p.Options11, {p.ptext, p.palign}};
}

void TagStrips::pokClick()
{
    const Ui::ParagraphStrip &p = paragraphStrip();
    const Ui::TagFragments &f = fragments();
    insertAndClose(paragraphPanel(), {f.p1, p.palign, f.p2, p.ptext, f.p3});
}

void TagStrips::pcancelClick() { closePanel(paragraphPanel()); }
