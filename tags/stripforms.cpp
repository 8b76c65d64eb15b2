/*
 * Builds each form the first time its accessor is called and gives back the same form on later
 * calls. An accessor passes built the form's strip and, where it has them, the button that Return
 * presses in its fields and the button for the cancel key. built hands these to addStrip, which
 * stacks the strip and binds the keys. The fragments come the same way, but without being added to
 * the stack.
 */
#include "tagstrips.h"

#include "ui_anchorstrip.h"
#include "ui_boldprompt.h"
#include "ui_boldtextstrip.h"
#include "ui_fontstrip.h"
#include "ui_italicprompt.h"
#include "ui_italictextstrip.h"
#include "ui_linkstrip.h"
#include "ui_listitemsstrip.h"
#include "ui_liststrip.h"
#include "ui_looseitemsstrip.h"
#include "ui_paragraphstrip.h"
#include "ui_secondtoolbar.h"
#include "ui_styleblockstrip.h"
#include "ui_tagfragments.h"
#include "ui_underlineprompt.h"
#include "ui_underlinetextstrip.h"

// A strip's form adds its widgets to this one; the fragments are no strip.
template<class Form, class Layout>
Form &TagStrips::built(std::unique_ptr<Form> &form, QWidget *Layout::*strip, QPushButton *Layout::*writing,
                       QPushButton *Layout::*cancel)
{
    // The pointer doubles as the record of what is built. A second setupUi would add a second set
    // of widgets, and a second addStrip another entry for the strip.
    if (!form) {
        form = std::make_unique<Form>();
        form->setupUi(this);
        if (strip)
            addStrip((*form).*strip, writing ? (*form).*writing : nullptr, cancel ? (*form).*cancel : nullptr);
    }
    return *form;
}

Ui::SecondToolbar &TagStrips::secondToolbar()
{
    // Read before built fills the pointer, when the first call can still be told from later ones.
    // Showing the upper faces on every call would go against the Lower that stopAsking sets.
    const bool first = !secondToolbarForm;
    Ui::SecondToolbar &form = built(secondToolbarForm, &Ui::SecondToolbar::Panel2);
    if (first) {
        // Merges the three pairs into those the constructor put in lowerOf; assigning would lose
        // the main toolbar's.
        lowerOf.insert({{form.SpeedButton14, form.SpeedButton13},
                        {form.SpeedButton16, form.SpeedButton15},
                        {form.SpeedButton18, form.SpeedButton17}});
        for (QWidget *upper : {form.SpeedButton14, form.SpeedButton16, form.SpeedButton18})
            showFace(upper, Face::Upper);
    }
    return form;
}

Ui::AnchorStrip &TagStrips::anchorStrip()
{
    return built(anchorForm, &Ui::AnchorStrip::Options1, &Ui::AnchorStrip::aok, &Ui::AnchorStrip::acancel);
}
Ui::StyleBlockStrip &TagStrips::styleBlockStrip()
{
    return built(styleBlockForm, &Ui::StyleBlockStrip::Options2, &Ui::StyleBlockStrip::cssok, &Ui::StyleBlockStrip::csscancel);
}
Ui::BoldPrompt &TagStrips::boldPrompt()
{
    // bnotnow is the writing button because it inserts at once; bok only leads on to the text
    // strip.
    return built(boldPromptForm, &Ui::BoldPrompt::Options3, &Ui::BoldPrompt::bnotnow, &Ui::BoldPrompt::bcancel);
}
Ui::BoldTextStrip &TagStrips::boldTextStrip()
{
    return built(boldTextForm, &Ui::BoldTextStrip::Options4, &Ui::BoldTextStrip::bdok, &Ui::BoldTextStrip::bdcancel);
}
Ui::ItalicPrompt &TagStrips::italicPrompt()
{
    return built(italicPromptForm, &Ui::ItalicPrompt::Options5, &Ui::ItalicPrompt::BitBtn3, &Ui::ItalicPrompt::BitBtn1);
}
Ui::ItalicTextStrip &TagStrips::italicTextStrip()
{
    return built(italicTextForm, &Ui::ItalicTextStrip::Options6, &Ui::ItalicTextStrip::iok, &Ui::ItalicTextStrip::icancel);
}
Ui::UnderlinePrompt &TagStrips::underlinePrompt()
{
    return built(underlinePromptForm, &Ui::UnderlinePrompt::Options7, &Ui::UnderlinePrompt::BitBtn7, &Ui::UnderlinePrompt::BitBtn5);
}
Ui::UnderlineTextStrip &TagStrips::underlineTextStrip()
{
    return built(underlineTextForm, &Ui::UnderlineTextStrip::Options8, &Ui::UnderlineTextStrip::uok, &Ui::UnderlineTextStrip::ucancel);
}
Ui::FontStrip &TagStrips::fontStrip()
{
    return built(fontForm, &Ui::FontStrip::Options9, &Ui::FontStrip::cok, &Ui::FontStrip::ccancel);
}
Ui::LinkStrip &TagStrips::linkStrip()
{
    return built(linkForm, &Ui::LinkStrip::Options10, &Ui::LinkStrip::lok, &Ui::LinkStrip::lcancel);
}
Ui::ParagraphStrip &TagStrips::paragraphStrip()
{
    return built(paragraphForm, &Ui::ParagraphStrip::Options11, &Ui::ParagraphStrip::pok, &Ui::ParagraphStrip::pcancel);
}
Ui::ListStrip &TagStrips::listStrip()
{
    return built(listForm, &Ui::ListStrip::Options12, &Ui::ListStrip::olok, &Ui::ListStrip::olcancel);
}
Ui::ListItemsStrip &TagStrips::listItemsStrip()
{
    return built(listItemsForm, &Ui::ListItemsStrip::Options13, &Ui::ListItemsStrip::liok, &Ui::ListItemsStrip::licancel);
}
Ui::LooseItemsStrip &TagStrips::looseItemsStrip()
{
    return built(looseItemsForm, &Ui::LooseItemsStrip::Options14, &Ui::LooseItemsStrip::liok2, &Ui::LooseItemsStrip::licancel2);
}
Ui::TagFragments &TagStrips::fragments()
{
    // uic declares the widgets in Ui_TagFragments, the base of Ui::TagFragments, which is why
    // built takes Layout apart from Form. A bare nullptr has no member type from which Layout
    // could be deduced, so the cast supplies one.
    return built(fragmentsForm, static_cast<QWidget *Ui_TagFragments::*>(nullptr));
}

// Calls the accessors for their effect of building; strips already built stay as they are. The
// fragments, being no strip, are still left to their first use.
void TagStrips::buildEveryStrip()
{
    secondToolbar();
    styleBlockStrip();
    anchorStrip();
    boldPrompt();
    boldTextStrip();
    italicPrompt();
    italicTextStrip();
    underlinePrompt();
    underlineTextStrip();
    fontStrip();
    linkStrip();
    paragraphStrip();
    listStrip();
    listItemsStrip();
    looseItemsStrip();
}
