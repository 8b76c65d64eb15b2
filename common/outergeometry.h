#pragma once

#include <QRect>

class QWidget;

// Places a top-level window by its outer geometry, title bar and borders
// included, as the layouts give it. A window manager tells the width of its
// frame only once it has framed the shown window, so the inner geometry is
// corrected then; where nothing frames the window, outer and inner are the same.
void keepOuterGeometry(QWidget &window, const QRect &outer);
