/*
 * Observes the running process: paints through an event filter, stalls of the event loop through a
 * timer that fires on each turn, and CPU time, memory and a shared clock through POSIX calls and
 * Linux's /proc. The two meters see something only while events are being processed in their
 * thread. The smoke mark is an environment variable, so child processes inherit it, but each
 * process has to install the message filter for itself.
 */
#include "probes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <ctime>

Probes::PaintCounter::PaintCounter(QWidget *widget)
    : QObject(widget)
{
    widget->installEventFilter(this);
}

bool Probes::PaintCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++paints;
    return QObject::eventFilter(watched, event);
}

bool Probes::PaintCounter::waitForNext(std::chrono::milliseconds limit)
{
    // Only paints after this point count. One that was handled before the call does not end the
    // wait.
    const int before = paints;
    QElapsedTimer waited;
    waited.start();
    // The paint runs inside the turn that sees it, so it is over when the count moves.
    while (paints == before) {
        // Checked between turns, so a single long turn can overrun the limit. If that turn
        // painted, the loop condition sees it first and the result is still true.
        if (std::chrono::milliseconds(waited.elapsed()) > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

Probes::LoopGapMeter::LoopGapMeter()
{
    everyTurn.setInterval(0);
    connect(&everyTurn, &QTimer::timeout, this, &LoopGapMeter::turn);
}

void Probes::LoopGapMeter::start()
{
    // Zero is the moment the clock starts, so the wait for the first turn counts as a gap too.
    longest = 0;
    clock.start();
    lastTurn = 0;
    everyTurn.start();
}

void Probes::LoopGapMeter::turn()
{
    // Turns at 2, 5 and 40 ms leave gaps of 2, 3 and 35 ms, so the longest is 35. The watcher runs
    // after the time is stored, so what it spends falls into the next gap.
    const qint64 now = clock.nsecsElapsed();
    longest = qMax(longest, now - lastTurn);
    lastTurn = now;
    if (turnWatcher)
        turnWatcher();
}

std::chrono::nanoseconds Probes::LoopGapMeter::stop()
{
    // The extra turn closes the gap still open, so a loop blocked right up to the stop is
    // measured. It also calls the watcher once more.
    everyTurn.stop();
    turn();
    return std::chrono::nanoseconds(longest);
}

std::chrono::nanoseconds Probes::processCpuTime()
{
    timespec spent{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

namespace {

// A line such as "VmRSS:   5120 kB" yields 5120: the name and colon are cut, the blanks trimmed,
// and the part before the unit converted. A missing file or field gives -1.
qint64 statusField(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

}

qint64 Probes::residentKib()
{
    return statusField("VmRSS");
}

qint64 Probes::peakResidentKib()
{
    return statusField("VmHWM");
}

bool Probes::resetPeakResident()
{
    // Linux resets the peak to the current resident size on "5".
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

qint64 Probes::monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace {

constexpr char smokeRoundVariable[] = "VESKOR_BENCH_SMOKE_ROUND";
QtMessageHandler qtMessageHandler = nullptr;

void dropSizeHintsNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message != QLatin1String("This plugin does not support propagateSizeHints()"))
        qtMessageHandler(type, context, message);
}

}

void Probes::markSmokeRound()
{
    qputenv(smokeRoundVariable, "1");
    quietInSmokeRound();
}

void Probes::quietInSmokeRound()
{
    // The null test matters on a second call: installing again would return the filter itself as
    // the previous handler, and it would then call itself without end.
    if (!qtMessageHandler && qEnvironmentVariableIsSet(smokeRoundVariable))
        qtMessageHandler = qInstallMessageHandler(dropSizeHintsNotes);
}
