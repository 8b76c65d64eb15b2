#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

// What the benchmarks observe from inside the process.
namespace Probes {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget);
    int count() const { return paints; }

    // Runs the event loop until the widget has been painted again; false after
    // `limit` without a paint.
    bool waitForNext(std::chrono::milliseconds limit = std::chrono::seconds(60));

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int paints = 0;
};

// The longest time the event loop went without turning, while it runs.
class LoopGapMeter : public QObject
{
public:
    LoopGapMeter();
    // Each turn of the loop, after the gap is measured.
    void onTurn(std::function<void()> watcher) { turnWatcher = std::move(watcher); }
    void start();
    std::chrono::nanoseconds stop();

private:
    void turn();

    QTimer everyTurn;
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longest = 0;
    std::function<void()> turnWatcher;
};

// CPU time of the whole process, every thread.
std::chrono::nanoseconds processCpuTime();

// The process's resident memory now and at its peak, in KiB, and a reset of the peak to now.
qint64 residentKib();
qint64 peakResidentKib();
bool resetPeakResident();

// A steady clock that other processes share, so a child can report when it got somewhere.
qint64 monotonicNanoseconds();

// A smoke round, marked for this process and the programs it starts, drops the offscreen
// platform's note at every window shown, which would only bury which cases ran.
void markSmokeRound();
void quietInSmokeRound();

}
