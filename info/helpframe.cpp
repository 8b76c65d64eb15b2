#include "helpframe.h"

#include "infowindows.h"
#include "outergeometry.h"
#include "ui_helpframe.h"

THelp::THelp(QWidget *parent)
    : QWidget(parent)
{
    Ui::THelp ui;
    ui.setupUi(this);
    // The layout gives the outer size and place.
    keepOuterGeometry(*this, QRect(pos(), size()));
}

void THelp::ExitClick()
{
    close();
}

void THelp::SpeedButton1Click()
{
    // The author window's modal display runs from here, so this window stays
    // on screen behind it and goes only once the author window has closed.
    showAuthorWindow();
    close();
}
