#include "fileaccess.h"

#include "cp1251.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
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
    if (info.isFile())
        return Kind::Regular;
#ifdef Q_OS_UNIX
    struct stat status;
    if (stat(QFile::encodeName(info.filePath()).constData(), &status) == 0)
        return kindOf(unsigned(status.st_mode));
#endif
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
    return Kind::Regular;
}

bool FileAccess::openWithoutWaiting(QFile &file, const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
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

bool FileAccess::existsUnderWindows1251Name(const QString &path)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    QByteArray name;
    bool ascii = true;
    for (const QChar ch : info.fileName()) {
        const unsigned char byte = Cp1251::fromUnicode(ch);
        if (byte == 0)
            return false;
        ascii = ascii && byte < 0x80;
        name += char(byte);
    }
    struct stat status;
    return !ascii && ::lstat((QFile::encodeName(info.absolutePath()) + '/' + name).constData(), &status) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}
