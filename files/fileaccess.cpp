/*
 * Tells what kind of thing a path or an opened file is, opens files without blocking on a pipe,
 * and explains why a name leads to nothing. On Unix the answers come from stat() and its relatives
 * on the encoded name; elsewhere Qt's own calls or fixed answers stand in. A caller can ask by
 * name first and again by the open file, because the name may be given to something else in
 * between.
 */
#include "fileaccess.h"

#include "cp1251.h"
#include "pageencoding.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
FileAccess::Kind FileAccess::kindOf(unsigned mode)
{
    using Kind = FileAccess::Kind;
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISFIFO(mode))
        return Kind::Pipe;
    if (S_ISSOCK(mode))
        return Kind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Kind::Device;
    return Kind::Other;
}
#endif

FileAccess::Kind FileAccess::kindOf(const QFileInfo &info)
{
    // QFileInfo follows links, so a link to a regular file is regular.
    if (info.isFile())
        return Kind::Regular;
#ifdef Q_OS_UNIX
    struct stat status;
    if (stat(QFile::encodeName(info.filePath()).constData(), &status) == 0)
        return kindOf(unsigned(status.st_mode));
#endif
    // Reached on Unix only when stat() fails, as for a link that leads nowhere.
    return info.isDir() ? Kind::Folder : Kind::Other;
}

FileAccess::Kind FileAccess::kindOf(const QFile &file)
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (fstat(file.handle(), &status) == 0)
        return kindOf(unsigned(status.st_mode));
#else
    Q_UNUSED(file);
#endif
    // A status that cannot be had counts as regular, so this answer alone does not prove the kind.
    return Kind::Regular;
}

bool FileAccess::openWithoutWaiting(QFile &file, const QString &path)
{
#ifdef Q_OS_UNIX
    // O_NOCTTY keeps a terminal opened by name from becoming the process's controlling one;
    // O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // From here on the QFile owns the descriptor and closes it; if it refuses, the descriptor is
    // still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

int FileAccess::absenceReason(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno;
#else
    Q_UNUSED(path);
#endif
    return ENOENT;
}

bool FileAccess::existsUnderNonUtf8Name(const QString &path)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray windows1251;
    for (const QChar ch : name) {
        const unsigned char byte = Cp1251::fromUnicode(ch);
        windows1251 += char(byte);
        if (byte == 0) {
            // One character outside the code page rules out this spelling of the whole name.
            windows1251.clear();
            break;
        }
    }
    struct stat status;
    // An ASCII name has the same bytes in both encodings and is not looked up again. lstat() also
    // counts a link whose target is gone.
    if (PageEncoding::firstMalformedUtf8(windows1251) >= 0
        && ::lstat((folder + '/' + windows1251).constData(), &status) == 0)
        return true;
    if (!name.contains(QChar::ReplacementCharacter))
        return false;
    DIR *const entries = ::opendir(folder.constData());
    if (!entries)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArrayView bytes(entry->d_name);
        // Both tests are needed: a valid UTF-8 name may really contain U+FFFD, and Qt could open
        // that one.
        if (PageEncoding::firstMalformedUtf8(bytes) >= 0 && QString::fromUtf8(bytes) == name) {
            found = true;
            break;
        }
    }
    ::closedir(entries);
    return found;
#else
    Q_UNUSED(path);
    return false;
#endif
}
