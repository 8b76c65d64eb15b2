#include "mdiauthor.h"

#include "outergeometry.h"
#include "programinfo.h"
#include "ui_mdiauthor.h"

TAuthor::TAuthor(QWidget *parent)
    : QWidget(parent)
{
    Ui::TAuthor ui;
    ui.setupUi(this);
    // The layout gives the outer size and place.
    keepOuterGeometry(*this, QRect(pos(), size()));
    ui.Label9->setText(ProgramInfo::authorEmail());
}

void TAuthor::Button1Click()
{
    close();
}
