#pragma once

#include <QToolButton>

// A raised tool button whose picture is drawn centred at its own size, never
// scaled to fit: a picture larger than the button is cut at the button's edges.
// (The styles shrink an icon that does not fit.) Its shortcut presses it at once.
// Its tool tip is plain text, and also its accessible description.
class PictureButton : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
