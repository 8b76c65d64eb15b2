/*
 * Turns a run of changes into one due signal by restarting a single-shot timer at each change.
 * Times are milliseconds on clock, which starts with the object.
 */
#include "writeschedule.h"

#include <algorithm>

qint64 WriteSchedule::dueAt(qint64 firstChange, qint64 lastChange, qint64 lastWrite, qint64 longest)
{
    const qint64 settled = lastWrite < 0 ? lastChange + quietMs : std::max(lastChange + quietMs, lastWrite + gapMs);
    // Changes from 0 to 3500 with no earlier write settle at 4500, but the first may wait only
    // 4000, so the write is due at 4000.
    return std::min(settled, firstChange + longest);
}

qint64 WriteSchedule::longestFor(qint64 takingMs)
{
    // Up to 80 ms the usual 4000 holds; 100 ms gives 5000.
    return std::max(longestMs, takingMs * typingShare);
}

WriteSchedule::WriteSchedule(QObject *parent)
    : QObject(parent)
{
    clock.start();
    timer.setSingleShot(true);
    timer.setTimerType(Qt::CoarseTimer);
    connect(&timer, &QTimer::timeout, this, &WriteSchedule::fire);
}

void WriteSchedule::changed()
{
    const qint64 now = clock.elapsed();
    if (firstChange < 0)
        firstChange = now;
    timer.start(int(std::max<qint64>(0, dueAt(firstChange, now, lastWrite, longest) - now)));
}

void WriteSchedule::taken(qint64 ms)
{
    longest = longestFor(ms);
}

void WriteSchedule::cancel()
{
    timer.stop();
    firstChange = -1;
}

void WriteSchedule::fire()
{
    firstChange = -1;
    lastWrite = clock.elapsed();
    emit due();
}
