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
        , m_window(window)
        , m_outer(outer)
    {
        m_window.setGeometry(outer);
        if (!applied())
            m_window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (applied())
                m_window.removeEventFilter(this);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool applied()
    {
        const QWindow *handle = m_window.windowHandle();
        const QMargins frame = handle ? handle->frameMargins() : QMargins();
        if (frame.isNull())
            return false;
        m_window.setGeometry(m_outer.marginsRemoved(frame));
        return true;
    }

    QWidget &m_window;
    const QRect m_outer;
};

}

void keepOuterGeometry(QWidget &window, const QRect &outer)
{
    new OuterGeometry(window, outer);
}
