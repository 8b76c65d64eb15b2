#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// One picture, drawn in its own pixel coordinates; a painter with a device pixel
// ratio draws the larger renditions from the same code.
struct Picture
{
    QString name;
    QSize size;
    // Buttons show their picture centred and unscaled, so only this part is seen.
    QRect visibleArea;
    std::function<void(QPainter &)> draw;
};

QList<Picture> pictures();

// The program icon is one of the pictures; the desktop wants it at more sizes.
QString programIconName();

// Families the pictures are drawn with; a substitute would change every picture.
QStringList fontFamilies();
