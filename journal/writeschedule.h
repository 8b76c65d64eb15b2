#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// When a window's journal is next written: a moment after the typing stops,
// never closer than a few seconds to the last write, and now and then while
// the typing goes on, so that the journal is at most a few seconds behind
// (longer for a text so big that taking it holds up the typing).
class WriteSchedule : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 quietMs = 1000; // after the last change
    static constexpr qint64 gapMs = 2000; // after the last write
    static constexpr qint64 longestMs = 4000; // after the first change not yet written
    // Taking a big text holds up the editor's thread: while typing goes on, that is done
    // for at most a fiftieth of the time.
    static constexpr qint64 typingShare = 50;

    // When the write is due, in ms on one clock, for changes from firstChange to lastChange
    // after a write at lastWrite (or none: a negative time).
    static qint64 dueAt(qint64 firstChange, qint64 lastChange, qint64 lastWrite, qint64 longest = longestMs);
    // How long a change may wait while typing goes on, when taking the text took this long.
    static qint64 longestFor(qint64 takingMs);

    explicit WriteSchedule(QObject *parent = nullptr);

    void changed();
    // How long the window's text took to take for its last write.
    void taken(qint64 ms);
    // Nothing is due any more: the text was written, saved or thrown away.
    void cancel();

signals:
    void due();

private:
    void fire();

    QElapsedTimer clock;
    QTimer timer;
    qint64 firstChange = -1; // -1 while nothing waits to be written
    qint64 lastWrite = -1;
    qint64 longest = longestMs;
};
