#include "mdiauthor.h"

#include "programinfo.h"
#include "ui_mdiauthor.h"

TAuthor::TAuthor(QWidget *parent)
    : QWidget(parent)
{
    Ui::TAuthor ui;
    ui.setupUi(this);
    ui.Label9->setText(ProgramInfo::authorEmail());
}

void TAuthor::Button1Click()
{
    close();
}
