/*
 * Gives the window the outer rectangle at once, then shrinks it by the frame margins once these
 * are known. If they are not known at construction, an event filter retries on show, move, resize
 * and activation until one attempt succeeds.
 */
#include "outergeometry.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

class OuterGeometry : public QObject
{
public:
    OuterGeometry(QWidget &window, const QRect &outer)
        : QObject(&window)
        , window(window)
        , outer(outer)
    {
        window.setGeometry(outer);
        if (!tryApply())
            window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (tryApply())
                window.removeEventFilter(this);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // False while the window manager has not framed the window yet.
    bool tryApply()
    {
        const QWindow *handle = window.windowHandle();
        const QMargins frame = handle ? handle->frameMargins() : QMargins();
        if (frame.isNull())
            return false;
        // Computed from outer, not from the current geometry, so repeated calls never shrink the
        // window twice. An outer 800 by 600 with margins of 4, 30, 4 and 4 gives 792 by 566
        // inside.
        window.setGeometry(outer.marginsRemoved(frame));
        return true;
    }

    QWidget &window;
    const QRect outer;
};

}

void keepOuterGeometry(QWidget &window, const QRect &outer)
{
    new OuterGeometry(window, outer);
}
