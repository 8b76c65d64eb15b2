// Linked into a program beside its own main(): when the first plain-text
// editor of the program has been painted, prints the shared monotonic clock in
// nanoseconds and ends the process, so the caller learns how long start-up took.

#include "probes.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!seen && event->type() == QEvent::Paint && widget && qobject_cast<QPlainTextEdit *>(widget->parentWidget())) {
            seen = true;
            // The paint is over by the next turn of the loop.
            QTimer::singleShot(0, this, [] {
                std::printf("%lld\n", static_cast<long long>(Probes::monotonicNanoseconds()));
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen = false;
};

void watchForFirstPaint()
{
    Probes::quietInSmokeRound();
    qApp->installEventFilter(new FirstPaint);
}

}

Q_COREAPP_STARTUP_FUNCTION(watchForFirstPaint)
