#include "tagstrips.h"

TagStrips::TagStrips(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(25);
}
