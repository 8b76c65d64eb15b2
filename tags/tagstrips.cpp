#include "tagstrips.h"

#include "ui_tagstrips.h"

#include <QLineEdit>

namespace {
// Panel1 stands at the top; the other strips stack below it.
constexpr int mainToolbarHeight = 25;
}

TagStrips::TagStrips(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TagStrips>())
    , stack(mainToolbarHeight)
{
    ui->setupUi(this);
    layoutWidth = width();
    strips = {ui->Panel2,    ui->Options1,  ui->Options2,  ui->Options3,  ui->Options4,
              ui->Options5,  ui->Options6,  ui->Options7,  ui->Options8,  ui->Options9,
              ui->Options10, ui->Options11, ui->Options12, ui->Options13, ui->Options14};
    for (QWidget *strip : std::as_const(strips))
        stack.add(strip->y(), strip->height());
    lowerOf = {{ui->SpeedButton2, ui->SpeedButton1},   {ui->SpeedButton4, ui->SpeedButton3},
               {ui->SpeedButton8, ui->SpeedButton7},   {ui->SpeedButton6, ui->SpeedButton5},
               {ui->SpeedButton10, ui->SpeedButton9},  {ui->SpeedButton14, ui->SpeedButton13},
               {ui->SpeedButton16, ui->SpeedButton15}, {ui->SpeedButton18, ui->SpeedButton17}};
    for (QWidget *upper : lowerOf.keys())
        showUpper(upper, true);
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
    layOutStrips();
}

void TagStrips::InsertComposed(const Pieces &pieces)
{
    QString joined;
    for (const QLineEdit *piece : pieces)
        joined += piece->text();
    emit insertRequested(joined);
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
