#include "helpframe.h"

#include "infowindows.h"
#include "ui_helpframe.h"

THelp::THelp(QWidget *parent)
    : QWidget(parent)
{
    Ui::THelp ui;
    ui.setupUi(this);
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
