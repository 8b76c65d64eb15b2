#pragma once

#include <QToolButton>

// A raised tool button whose picture is drawn centred at its own size, never
// scaled to fit: a picture larger than the button is cut at the button's edges.
// (The styles shrink an icon that does not fit.)
class PictureButton : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};
