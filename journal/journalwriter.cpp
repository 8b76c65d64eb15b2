/*
 * Runs the store's writes and removals on one background thread. Callers put a job under a
 * journal's name into jobs and order, both guarded by mutex; run takes the oldest name, works with
 * the mutex released and reports by signal. wake tells the thread of work or of stopping, done
 * tells flush that a job has ended.
 */
#include "journalwriter.h"

#include "journalformat.h"
#include "journalstore.h"

JournalWriter::JournalWriter(const JournalStore &store, QObject *parent)
    : QObject(parent)
    , store(store)
    , thread([this] { run(); })
{
}

JournalWriter::~JournalWriter()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void JournalWriter::write(const QString &name, const JournalEntry &entry)
{
    queue(name, {false, entry});
}

void JournalWriter::remove(const QString &name)
{
    queue(name, {true, {}});
}

void JournalWriter::queue(const QString &name, Job job)
{
    {
        std::lock_guard lock(mutex);
        // A name already waiting keeps its place and only its job is replaced: write A, write B,
        // remove A runs as remove A, then write B.
        if (!jobs.contains(name))
            order.append(name);
        jobs.insert(name, std::move(job));
    }
    wake.notify_all();
}

void JournalWriter::flush()
{
    std::unique_lock lock(mutex);
    done.wait(lock, [this] { return order.isEmpty() && !busy; });
}

void JournalWriter::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !order.isEmpty(); });
        if (order.isEmpty())
            return; // stopping, with nothing left to do
        const QString name = order.takeFirst();
        const Job job = jobs.take(name);
        // The name has left order by now, so busy keeps flush waiting until this job is done.
        busy = true;
        lock.unlock();
        QString reason;
        const bool ok = job.remove ? store.remove(name) : store.write(name, JournalFormat::encode(job.entry), reason);
        if (ok)
            emit written(name);
        else if (!job.remove) // a journal that cannot go is left to the next start's question
            emit failed(name, reason);
        lock.lock();
        busy = false;
        done.notify_all();
    }
}
