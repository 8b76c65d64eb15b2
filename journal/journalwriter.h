#pragma once

#include "journalentry.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

class JournalStore;

// Writes and removes journals on a thread of its own, so that no window waits
// for the disk. Only the latest of the jobs queued for a journal is done: a
// text that changed again before its write began is written once, as it is now.
class JournalWriter : public QObject
{
    Q_OBJECT

public:
    explicit JournalWriter(const JournalStore &store, QObject *parent = nullptr);
    // Does what is queued first.
    ~JournalWriter() override;

    void write(const QString &name, const JournalEntry &entry);
    void remove(const QString &name);
    // Returns once everything queued so far is done.
    void flush();

signals:
    // From the writer's thread, so queued to the receiver's; a removal that fails is not told.
    void written(const QString &name);
    void failed(const QString &name, const QString &reason);

private:
    struct Job
    {
        bool remove = false;
        JournalEntry entry;
    };
    void queue(const QString &name, Job job);
    void run();

    const JournalStore &store;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    QHash<QString, Job> jobs;
    QStringList order; // of the names in jobs, first queued first
    bool busy = false;
    bool stopping = false;
    std::thread thread;
};
