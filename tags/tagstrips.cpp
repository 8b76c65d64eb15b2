/*
 * Holds the main toolbar with the strips below it, and joins a panel's fields into one text sent
 * out by insertRequested. addStrip takes in a strip as its form is built; showStrip and hideStrip
 * change the StripStack, and layOutStrips then copies the stack's tops and visibility to the
 * widgets. A strip has the same index in strips and in the stack.
 */
#include "tagstrips.h"

// Every form, complete, for the members that own them.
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
#include "ui_tagstrips.h"
#include "ui_underlineprompt.h"
#include "ui_underlinetextstrip.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

TagStrips::TagStrips(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TagStrips>())
    , stack(mainToolbarHeight)
{
    ui->setupUi(this);
    // Taken straight after setupUi, so that sizeHint keeps asking for the designed width whatever
    // the widget is resized to.
    layoutWidth = width();
    lowerOf = {{ui->SpeedButton2, ui->SpeedButton1}, {ui->SpeedButton4, ui->SpeedButton3},
               {ui->SpeedButton8, ui->SpeedButton7}, {ui->SpeedButton6, ui->SpeedButton5},
               {ui->SpeedButton10, ui->SpeedButton9}};
    for (QWidget *upper : lowerOf.keys())
        showFace(upper, Face::Upper);
    layOutStrips();
}

TagStrips::~TagStrips() = default;

QSize TagStrips::sizeHint() const
{
    return {layoutWidth, height()};
}

void TagStrips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Brings a new width to the strips. The height set at the end depends on the stack alone, so a
    // resize does not set off another without end.
    layOutStrips();
}

void TagStrips::InsertComposed(const Fields &fields)
{
    QString joined;
    for (const QLineEdit *field : fields)
        joined += field->text();
    emit insertRequested(joined);
}

// A strip is hidden until shown, and stands where the layout puts it until the stack moves it.
void TagStrips::addStrip(QWidget *strip, QPushButton *writing, QPushButton *cancel)
{
    bindKeys(strip, writing, cancel);
    // The index that add gives must be the one at which strips gets this widget below, or
    // showStrip would move the wrong strip.
    stack.add(strip->y(), strip->height());
    // Kept by the strip's y in the layout rather than by when it was built, as forms are built
    // whenever they are first needed.
    QList<QWidget *> &order = tabStops[strip->y()];
    // A form's widgets follow one another in the chain, in the form's Tab order.
    for (QWidget *widget = strip->nextInFocusChain(); strip->isAncestorOf(widget);
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget;
    }
    strips << strip;
    chainFocus();
    layOutStrips();
}

void TagStrips::bindKeys(QWidget *strip, QPushButton *writing, QPushButton *cancel)
{
    if (writing) {
        // Return and the keypad's Enter alike.
        for (QLineEdit *field : strip->findChildren<QLineEdit *>())
            connect(field, &QLineEdit::returnPressed, writing, &QAbstractButton::click);
    }
    // Works only while the focus is inside this strip, so that several open strips can each have
    // their own.
    if (cancel)
        new QShortcut(QKeySequence::Cancel, strip, cancel, &QAbstractButton::click, Qt::WidgetWithChildrenShortcut);
}

void TagStrips::chainFocus()
{
    QWidget *previous = nullptr;
    for (const QList<QWidget *> &order : std::as_const(tabStops)) {
        for (QWidget *widget : order) {
            // previous is carried over from one strip to the next, so the chain does not break
            // between them.
            if (previous)
                setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

void TagStrips::showStrip(QWidget *strip)
{
    stack.show(int(strips.indexOf(strip)));
    layOutStrips();
}

void TagStrips::hideStrip(QWidget *strip)
{
    stack.hide(int(strips.indexOf(strip)));
    layOutStrips();
}

void TagStrips::layOutStrips()
{
    ui->Panel1->setGeometry(0, 0, width(), mainToolbarHeight);
    for (int i = 0; i < strips.size(); ++i) {
        QWidget *strip = strips[i];
        strip->setGeometry(0, stack.top(i), width(), strip->height());
        strip->setVisible(stack.isShown(i));
    }
    // With no strip shown this is mainToolbarHeight, the stack's first top.
    setFixedHeight(stack.bottom());
}

void TagStrips::insertAndClose(const Panel &panel, const Fields &fields)
{
    // Must come before closePanel, which empties the fields that are read here.
    InsertComposed(fields);
    closePanel(panel);
}

void TagStrips::closePanel(const Panel &panel)
{
    hideStrip(panel.strip);
    emptyFields(panel);
}

void TagStrips::emptyFields(const Panel &panel)
{
    for (QLineEdit *field : panel.emptied)
        field->clear();
}
