/*
 * Keeps journals as files in one folder shared by all running copies of the program, and finds
 * those whose program has ended. Each store has a random id that begins its journals' names and
 * names its lock file; a journal whose owner's lock can be taken counts as left behind. open must
 * succeed before journals are written, or another copy could claim them. Claimed journals stay
 * locked to this store until they are adopted under its own id, discarded or released.
 */
#include "journalstore.h"

#include "fileerrors.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include "posixio.h"

#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

const QString suffix = QStringLiteral(".journal");

// A lock holds a process's id and its host's name: the user's alone, like the journals.
bool takeLock(QLockFile &lock)
{
    // A timeout of 0 means no waiting: a lock held elsewhere fails at once.
    if (!lock.tryLock(0))
        return false;
    QFile::setPermissions(lock.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}

// The id is padded to eight hex digits, so 0x1f2e becomes 00001f2e. It holds no dash, which lets
// ownerOf split a name at its last one.
JournalStore::JournalStore(const QString &folder)
    : path(QDir::cleanPath(folder))
    , ownId(QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0'))
{
}

JournalStore::~JournalStore() = default;

QString JournalStore::defaultFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // What is to outlive a restart but is no document of the user's: the XDG state folder.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules call for an absolute path, so a relative value is treated as if it were unset.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/veskor/journal");
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/journal");
#endif
}

bool JournalStore::open(QString &reason)
{
    const QByteArray name = QFile::encodeName(path);
#ifdef Q_OS_UNIX
    // Makes only the parents. The last folder is left to mkdir, which gives it owner-only rights
    // from the moment it exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        reason = FileErrors::systemReason(errno);
        return false;
    }
    // A folder made by someone else, or with more rights, is made the user's alone.
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        reason = FileErrors::systemReason(errno != 0 ? errno : ENOTDIR);
        return false;
    }
    // The mask covers the setuid, setgid and sticky bits too, so 02700 is also reset to 0700. If
    // the rights cannot be changed, the store does not open.
    if ((status.st_mode & 07777) != S_IRWXU && ::chmod(name.constData(), S_IRWXU) != 0) {
        reason = FileErrors::systemReason(errno);
        return false;
    }
#else
    if (!QDir().mkpath(path)) {
        reason = FileErrors::systemReason(ENOENT);
        return false;
    }
#endif
    ownLock = std::make_unique<QLockFile>(filePath(ownId + QStringLiteral(".lock")));
    if (!takeLock(*ownLock)) {
        reason = ownLock->error() == QLockFile::PermissionError ? FileErrors::systemReason(EACCES)
                                                                : FileErrors::systemReason(EIO);
        // Drops the lock object, so a failed open leaves no lock behind in the store.
        ownLock.reset();
        return false;
    }
    return true;
}

QString JournalStore::newName()
{
    // Gives names such as 00001f2e-3.journal. The number only rises, so a store does not hand out
    // the same name twice.
    return ownId + u'-' + QString::number(++lastNumber) + suffix;
}

bool JournalStore::write(const QString &name, const QByteArray &bytes, QString &reason) const
{
#ifdef Q_OS_UNIX
    QString temporary;
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // replaces the old journal in one step. Its name starts with the journal's name and a dot, the
    // pattern claimLeftJournals clears away.
    PosixIo::Descriptor fd(PosixIo::createUnique(path, QFile::encodeName(name) + '.', S_IRUSR | S_IWUSR, temporary));
    if (!fd.isValid()) {
        reason = FileErrors::systemReason(errno);
        return false;
    }
    // Cleared so that a short write with no system error can be told from a real one below.
    errno = 0;
    const qint64 written = PosixIo::writeAll(fd.get(), bytes, 0);
    // The order matters: the bytes must reach the disk before the rename, or a crash could leave
    // the final name on an incomplete file. The first step that fails stops the rest, and the old
    // journal stays.
    const bool whole = written == bytes.size() && ::fsync(fd.get()) == 0 && fd.close()
        && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(filePath(name)).constData()) == 0;
    if (!whole) {
        // Read before the close and unlink below, which may change errno.
        reason = errno != 0 ? FileErrors::systemReason(errno) : FileErrors::shortWriteReason(written, bytes.size());
        fd.close();
        ::unlink(QFile::encodeName(temporary).constData());
        return false;
    }
    // Syncs the folder so that the rename itself outlasts a power loss.
    PosixIo::syncFolder(path);
    return true;
#else
    // QSaveFile also writes to a temporary file and replaces the target only on commit, so a
    // failure leaves the old journal.
    QSaveFile file(filePath(name));
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    reason = file.errorString();
    return false;
#endif
}

bool JournalStore::remove(const QString &name) const
{
    // A journal that is already gone counts as removed.
    return QFile::remove(filePath(name)) || !QFile::exists(filePath(name));
}

QString JournalStore::ownerOf(const QString &name)
{
    // For 00001f2e-3.journal the owner is 00001f2e. With no dash, or only a leading one, the whole
    // base name is the owner.
    const QString base = name.chopped(suffix.size());
    const qsizetype dash = base.lastIndexOf(u'-');
    return dash > 0 ? base.left(dash) : base;
}

JournalStore::Found JournalStore::claimLeftJournals()
{
    Found found;
    const QStringList names = QDir(path).entryList({u'*' + suffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString owner = ownerOf(name);
        if (owner == ownId)
            continue;
        // One lock covers all journals of an owner, so it is taken at the first of them and kept
        // in claims; a second copy of the program cannot claim the same ones meanwhile.
        if (!claims.contains(owner)) {
            auto lock = std::make_shared<QLockFile>(filePath(owner + QStringLiteral(".lock")));
            // A program that is still running holds its lock.
            if (!takeLock(*lock))
                continue;
            claims.insert(owner, lock);
        }
        QFile file(filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            found.unreadable.append({name, JournalFormat::Fault::NotOurs, FileErrors::lastReason(file)});
            continue;
        }
        JournalFormat::Decoded decoded = JournalFormat::decode(file.readAll());
        if (decoded.fault != JournalFormat::Fault::None) {
            // Unreadable journals are reported but not added to claimedJournals, so discardClaimed
            // leaves them on disk.
            found.unreadable.append({name, decoded.fault, {}});
            continue;
        }
        claimedJournals.append(name);
        found.journals.append({name, std::move(decoded.entry)});
    }
    // Programs that ended without a journal left: their locks, and what a write cut short, go at the release.
    const QStringList locks = QDir(path).entryList({u"*.lock"_s}, QDir::Files | QDir::Hidden);
    for (const QString &lockName : locks) {
        // Takes off the five characters of ".lock".
        const QString owner = lockName.chopped(5);
        if (owner == ownId || claims.contains(owner))
            continue;
        auto lock = std::make_shared<QLockFile>(filePath(lockName));
        if (takeLock(*lock))
            claims.insert(owner, lock);
    }
    // What a write cut short left behind: never the only copy, since it is renamed only once whole.
    for (auto claim = claims.cbegin(); claim != claims.cend(); ++claim) {
        // Matches a name like 00001f2e-3.journal.x but not a finished journal, which has nothing
        // after its suffix. Only claimed owners are searched, so a write in progress in a running
        // program is not disturbed.
        const QStringList temporaries = QDir(path).entryList({claim.key() + u"-*"_s + suffix + u".*"_s}, QDir::Files | QDir::Hidden);
        for (const QString &temporary : temporaries)
            QFile::remove(filePath(temporary));
    }
    // Oldest first; journals with equal times keep the name order of the listing.
    std::stable_sort(found.journals.begin(), found.journals.end(),
                     [](const Left &a, const Left &b) { return a.entry.changed < b.entry.changed; });
    return found;
}

QString JournalStore::adopt(const QString &leftName)
{
    const QString name = newName();
    // Done before the rename, so that discardClaimed spares the journal even if it keeps its old
    // name.
    claimedJournals.removeAll(leftName);
    // Under its new name the journal is covered by this store's own lock and no longer depends on
    // the claim. The caller must go on with the name returned, which is the old one if the rename
    // fails.
    if (!QFile::rename(filePath(leftName), filePath(name)))
        return leftName;
    return name;
}

void JournalStore::releaseClaims()
{
    // Unlocking removes the lock files: the journals are left, with no program that holds them.
    claims.clear();
    claimedJournals.clear();
}

void JournalStore::discardClaimed()
{
    // Deletes while the locks are still held, so no other copy can claim a journal that is about
    // to go. One that cannot be deleted stays in the folder for a later search to find.
    for (const QString &name : std::as_const(claimedJournals))
        remove(name);
    releaseClaims();
}
