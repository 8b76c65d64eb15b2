#include "picturebutton.h"

#include <QHelpEvent>
#include <QShortcutEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QToolTip>

bool PictureButton::event(QEvent *event)
{
    // The base class clicks a tenth of a second later, after keys typed meanwhile
    // have reached the text: a tag would land behind the letters typed after it.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
        click();
        return true;
    }
    // A tip names tags ("<a>"), which Qt would take for markup and swallow; and it stays on one
    // line, where Qt would wrap a rich text tip to a shape of its liking.
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(toolTip(), Qt::WhiteSpacePre), this);
        return true;
    }
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleDescription(toolTip());
    return QToolButton::event(event);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.icon = QIcon();
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    QRect place = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, iconSize(), rect());
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        place.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.drawPixmap(place.topLeft(), icon().pixmap(iconSize(), devicePixelRatio()));
}
