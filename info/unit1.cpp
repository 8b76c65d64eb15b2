/*
 * Builds the window from its layout and closes it on request.
 */
#include "unit1.h"

#include "ui_unit1.h"

TForm2::TForm2(QWidget *parent)
    : QWidget(parent)
{
    Ui::TForm2 ui;
    ui.setupUi(this);
}

void TForm2::ExitClick()
{
    close();
}
