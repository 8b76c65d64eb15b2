/*
 * Handles the clicks on the main toolbar and the second one. A structural button emits a line to
 * append and then gives way to its partner, so that opening and closing tags alternate. The switch
 * of the second toolbar swaps its face in the same way, but shows or hides Panel2 instead of
 * writing. The second toolbar's buttons show option panels, except the line break, which goes
 * straight to InsertComposed(). A click on a panel's button also builds that panel if it is the
 * first use.
 */
#include "tagstrips.h"

#include "ui_anchorstrip.h"
#include "ui_fontstrip.h"
#include "ui_linkstrip.h"
#include "ui_liststrip.h"
#include "ui_looseitemsstrip.h"
#include "ui_paragraphstrip.h"
#include "ui_secondtoolbar.h"
#include "ui_styleblockstrip.h"
#include "ui_tagfragments.h"
#include "ui_tagstrips.h"

// Sets both buttons every time, so the result does not depend on which one showed before. The
// upper button must be a key of lowerOf, since value() gives a null pointer for any other.
void TagStrips::showFace(QWidget *upper, Face face)
{
    upper->setVisible(face == Face::Upper);
    lowerOf.value(upper)->setVisible(face == Face::Lower);
}

// A structural pair offers its opening tag until clicked, then its closing tag.
void TagStrips::openTag(QWidget *upper, const QString &tag)
{
    emit appendLineRequested(tag);
    showFace(upper, Face::Lower);
}

void TagStrips::closeTag(QWidget *upper, const QString &tag)
{
    emit appendLineRequested(tag);
    showFace(upper, Face::Upper);
}

void TagStrips::SpeedButton2Click() { openTag(ui->SpeedButton2, QStringLiteral("<html>")); }
// Names the pair by SpeedButton2, not by the button clicked, because lowerOf is keyed by the upper
// button.
void TagStrips::SpeedButton1Click() { closeTag(ui->SpeedButton2, QStringLiteral("</html>")); }
void TagStrips::SpeedButton4Click() { openTag(ui->SpeedButton4, QStringLiteral("<head>")); }
void TagStrips::SpeedButton3Click() { closeTag(ui->SpeedButton4, QStringLiteral("</head>")); }
void TagStrips::SpeedButton8Click() { openTag(ui->SpeedButton8, QStringLiteral("<body>")); }
void TagStrips::SpeedButton7Click() { closeTag(ui->SpeedButton8, QStringLiteral("</body>")); }
void TagStrips::SpeedButton6Click() { openTag(ui->SpeedButton6, QStringLiteral("<title>")); }
void TagStrips::SpeedButton5Click() { closeTag(ui->SpeedButton6, QStringLiteral("</title>")); }

void TagStrips::SpeedButton10Click()
{
    showStrip(secondToolbar().Panel2);
    showFace(ui->SpeedButton10, Face::Lower);
}

void TagStrips::SpeedButton9Click()
{
    hideStrip(secondToolbar().Panel2);
    showFace(ui->SpeedButton10, Face::Upper);
}

void TagStrips::SpeedButton12Click() { showStrip(styleBlockStrip().Options2); }
void TagStrips::SpeedButton20Click() { showStrip(linkStrip().Options10); }
void TagStrips::SpeedButton11Click() { showStrip(anchorStrip().Options1); }
void TagStrips::SpeedButton19Click() { showStrip(fontStrip().Options9); }
void TagStrips::SpeedButton21Click() { showStrip(paragraphStrip().Options11); }
void TagStrips::SpeedButton22Click() { showStrip(listStrip().Options12); }
void TagStrips::SpeedButton23Click() { showStrip(looseItemsStrip().Options14); }
void TagStrips::SpeedButton24Click() { InsertComposed({fragments().br1}); }
