/*
 * Runs bold, italic and underline through one set of functions, each given an Emphasis that tells
 * it which widgets to use. The upper button shows the prompt, from which the user can insert an
 * empty pair, go on to the text strip, stop being asked or cancel. The text strip inserts the pair
 * around the typed text, or on cancel goes back to the prompt. The click handlers at the end only
 * choose the kind and the step.
 */
#include "tagstrips.h"

#include <QLineEdit>

#include "ui_boldprompt.h"
#include "ui_boldtextstrip.h"
#include "ui_italicprompt.h"
#include "ui_italictextstrip.h"
#include "ui_secondtoolbar.h"
#include "ui_tagfragments.h"
#include "ui_underlineprompt.h"
#include "ui_underlinetextstrip.h"

// Bold, italic and underline work alike: the upper button asks through a
// prompt until the user says "never", then the lower button inserts at once.

TagStrips::Emphasis TagStrips::bold()
{
    // These are functions rather than widgets because the accessors build their forms at first
    // use: making an Emphasis builds nothing, and a step builds just the forms it asks for.
    return {[](TagStrips &s) -> QWidget * { return s.secondToolbar().SpeedButton14; },
            [](TagStrips &s) -> QWidget * { return s.boldPrompt().Options3; },
            [](TagStrips &s) -> Panel { return {s.boldTextStrip().Options4, {s.boldTextStrip().btext}}; },
            [](TagStrips &s) -> Fields { return {s.fragments().b1, s.fragments().b2}; }};
}

TagStrips::Emphasis TagStrips::italic()
{
    return {[](TagStrips &s) -> QWidget * { return s.secondToolbar().SpeedButton16; },
            [](TagStrips &s) -> QWidget * { return s.italicPrompt().Options5; },
            [](TagStrips &s) -> Panel { return {s.italicTextStrip().Options6, {s.italicTextStrip().itext}}; },
            [](TagStrips &s) -> Fields { return {s.fragments().i1, s.fragments().i2}; }};
}

TagStrips::Emphasis TagStrips::underline()
{
    return {[](TagStrips &s) -> QWidget * { return s.secondToolbar().SpeedButton18; },
            [](TagStrips &s) -> QWidget * { return s.underlinePrompt().Options7; },
            [](TagStrips &s) -> Panel { return {s.underlineTextStrip().Options8, {s.underlineTextStrip().utext}}; },
            [](TagStrips &s) -> Fields { return {s.fragments().u1, s.fragments().u2}; }};
}

void TagStrips::ask(const Emphasis &kind) { showStrip(kind.prompt(*this)); }
void TagStrips::insertEmptyPair(const Emphasis &kind) { InsertComposed(kind.pair(*this)); }
void TagStrips::cancelPrompt(const Emphasis &kind) { hideStrip(kind.prompt(*this)); }

void TagStrips::stopAsking(const Emphasis &kind)
{
    showFace(kind.askButton(*this), Face::Lower);
    hideStrip(kind.prompt(*this));
}

void TagStrips::insertPairFromPrompt(const Emphasis &kind)
{
    insertEmptyPair(kind);
    hideStrip(kind.prompt(*this));
}

// The user asked for the field: it takes the focus, unlike a panel shown from the toolbar.
void TagStrips::askForText(const Emphasis &kind)
{
    hideStrip(kind.prompt(*this));
    const Panel panel = kind.textPanel(*this);
    // Shown before the focus is set, as a hidden field cannot take the keyboard. first() below
    // needs a panel with at least one field; the three text panels have exactly one.
    showStrip(panel.strip);
    panel.emptied.first()->setFocus();
}

void TagStrips::insertPairWithText(const Emphasis &kind)
{
    const Panel panel = kind.textPanel(*this);
    const Fields pair = kind.pair(*this);
    // With abc typed into bold's field this inserts the text of b1, then abc, then the text of b2.
    insertAndClose(panel, {pair.first(), panel.emptied.first(), pair.last()});
}

void TagStrips::cancelText(const Emphasis &kind)
{
    closePanel(kind.textPanel(*this));
    // Cancelling goes back one step, so it takes a second cancel, in the prompt, to leave without
    // inserting.
    showStrip(kind.prompt(*this));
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
// BitBtn1 to BitBtn4 do for italic what bcancel, bnever, bnotnow and bok do for bold; BitBtn5 to
// BitBtn8 do the same for underline, in the same order.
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
