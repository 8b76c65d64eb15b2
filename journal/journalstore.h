#pragma once

#include "journalentry.h"
#include "journalformat.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// The folder of journals that every running program shares. Each program
// holds a lock of its own there (<owner>.lock) and names its journals after it
// (<owner>-<n>.journal), so that the journals of a program that is still
// running are never taken by another. Journals are written whole or not at
// all (a flushed new file renamed over the old one), readable by their user
// alone.
class JournalStore
{
public:
    explicit JournalStore(const QString &folder);
    ~JournalStore();
    JournalStore(const JournalStore &) = delete;
    JournalStore &operator=(const JournalStore &) = delete;

    // Where the program keeps its journals: the XDG state folder, elsewhere the application's local data.
    static QString defaultFolder();

    // Makes the folder (for its user alone) and takes this program's lock; on failure, the reason.
    bool open(QString &reason);
    QString folder() const { return path; }
    QString owner() const { return ownId; }

    // A name for a new window's journal.
    QString newName();
    // May be called from any thread.
    bool write(const QString &name, const QByteArray &bytes, QString &reason) const;
    bool remove(const QString &name) const;

    struct Left
    {
        QString name;
        JournalEntry entry;
    };
    struct Unreadable
    {
        QString name;
        JournalFormat::Fault fault = JournalFormat::Fault::NotOurs;
        QString reason; // when the file could not be read at all
    };
    struct Found
    {
        QList<Left> journals; // oldest change first
        QList<Unreadable> unreadable;
    };
    // The journals of programs no longer running, whose locks this program takes
    // until it adopts, keeps or discards them, so that no program started meanwhile offers them too.
    Found claimLeftJournals();
    // A left journal becomes this program's; returns the name it goes on under.
    QString adopt(const QString &leftName);
    // The journals claimed and not adopted: kept for the next start, or thrown away.
    void releaseClaims();
    void discardClaimed();

private:
    static QString ownerOf(const QString &name);
    QString filePath(const QString &name) const { return path + u'/' + name; }

    QString path;
    QString ownId;
    int lastNumber = 0;
    std::unique_ptr<QLockFile> ownLock;
    QHash<QString, std::shared_ptr<QLockFile>> claims; // by owner
    QStringList claimedJournals;
};
