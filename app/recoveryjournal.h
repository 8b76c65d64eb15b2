#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class JournalStore;
class JournalWriter;
class QWidget;
class TEditForm;
class WriteSchedule;

// The journal of every modified document window: written a moment after the
// typing stops, dropped when the window is saved or closed, and offered back at
// the next start when the program ended without either. The first one made
// also writes its journals when the program ends through exit().
class RecoveryJournal : public QObject
{
    Q_OBJECT

public:
    // Messages go over `messageParent`. The folder is JournalStore::defaultFolder() unless one is given.
    explicit RecoveryJournal(QWidget *messageParent, const QString &folder = {});
    // Writes what is queued; the journals of windows still open stay for the next start.
    ~RecoveryJournal() override;

    void watch(TEditForm *document);
    // The journals that programs no longer running left, offered in one question; each brought back
    // goes into a window that newWindow makes.
    void offerLeftJournals(const std::function<TEditForm *()> &newWindow);
    // Every modified window's journal written now; returns once they are on disk.
    void writeAllNow();

private:
    struct Watched
    {
        WriteSchedule *schedule = nullptr;
        QString name; // of its journal, once it has one
    };

    bool ensureOpen();
    void writeOf(TEditForm *document);
    void drop(TEditForm *document);
    void tellFailure(const QString &reason);

    QPointer<QWidget> messageParent;
    std::unique_ptr<JournalStore> store;
    std::unique_ptr<JournalWriter> writer;
    QString openFailure;
    QHash<TEditForm *, Watched> watched;
    bool failureTold = false;
};
