#include "tagstrips.h"

#include "ui_tagstrips.h"

#include <QLineEdit>

QSize TagStrips::sizeHint() const
{
    return {layoutWidth, height()};
}

void TagStrips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutStrips();
}

void TagStrips::InsertComposed(const Pieces &pieces)
{
    QString joined;
    for (const QLineEdit *piece : pieces)
        joined += piece->text();
    emit insertRequested(joined);
}

// A strip is hidden until shown, and stands where the layout puts it until the stack moves it.
void TagStrips::addStrip(QWidget *strip)
{
    stack.add(strip->y(), strip->height());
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

void TagStrips::chainFocus()
{
    QWidget *previous = nullptr;
    for (const QList<QWidget *> &order : std::as_const(tabStops)) {
        for (QWidget *widget : order) {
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
    setFixedHeight(stack.bottom());
}

void TagStrips::insertAndClose(const Panel &panel, const Pieces &pieces)
{
    InsertComposed(pieces);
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
