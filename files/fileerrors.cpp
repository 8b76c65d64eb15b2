/*
 * Turns errno values, file kinds and byte counts into reasons, and puts a reason with its path
 * into a full sentence. The reasons are fragments without a final full stop, because readError()
 * and writeError() place them after a colon and add the stop themselves. Nothing is kept between
 * calls; only lastReason() depends on outside state, the thread's errno.
 */
#include "fileerrors.h"

#include <QDir>
#include <QFileDevice>

#include <cerrno>

QString FileErrors::systemReason(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("няма такога файла або папкі");
    case EACCES:
    case EPERM: return QStringLiteral("няма дазволу");
    case EISDIR: return QStringLiteral("гэта папка, а не файл");
    case ENOTDIR: return QStringLiteral("частка шляху не з'яўляецца папкай");
    case ENOSPC: return QStringLiteral("на дыску няма месца");
    case EROFS: return QStringLiteral("дыск даступны толькі для чытання");
    case EFBIG: return QStringLiteral("файл занадта вялікі");
    case ENAMETOOLONG: return QStringLiteral("назва файла або шлях да яго даўжэйшыя, чым дазваляе сістэма");
#if EWOULDBLOCK != EAGAIN
    // Where both names have one value, a second label would be a duplicate case and not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN: return QStringLiteral("файл цяпер трымае іншая праграма; паспрабуйце крыху пазней");
    case EBUSY: return QStringLiteral("файл заняты іншай праграмай");
    case EIO: return QStringLiteral("памылка ўводу-вываду");
#ifdef EDQUOT
    // Not every platform defines this value.
    case EDQUOT: return QStringLiteral("перавышана дыскавая квота");
#endif
    // Qt's text of the system's reason: unlike strerror(), safe on the loader's worker thread.
    default: return qt_error_string(error);
    }
}

// errno is the only portable carrier of the system's reason; Qt's own texts are English.
QString FileErrors::lastReason(const QFileDevice &file)
{
    // Read before any other call can overwrite it. It must be asked for right after the failure,
    // and a value left from an earlier call would be reported as this one's reason.
    const int error = errno;
    return error != 0 ? systemReason(error) : file.errorString();
}

QString FileErrors::nonUtf8NameReason()
{
    return QStringLiteral("файл з такой назвай ёсць, але яго назва на дыску запісана не ў UTF-8, як у сістэме (мабыць, "
                          "у Windows-1251); файлаў з такімі назвамі Veskor не бачыць і адчыніць не можа. "
                          "Перайменуйце файл (назва ў UTF-8) і адчыніце зноў");
}

QString FileErrors::shortWriteReason(qint64 written, qint64 total)
{
    // A write that failed outright returns -1, which is shown as 0 bytes.
    return QStringLiteral("запісана толькі %1 з %2 байтаў").arg(qMax<qint64>(written, 0)).arg(total);
}

QString FileErrors::notRegularReason(FileAccess::Kind kind)
{
    // Without a default label, a compiler can warn when a new kind is not handled here.
    switch (kind) {
    case FileAccess::Kind::Regular: return {};
    // The same words as when the system itself refuses a folder.
    case FileAccess::Kind::Folder: return systemReason(EISDIR);
    case FileAccess::Kind::Pipe: return QStringLiteral("гэта іменаваны канал (FIFO), а не звычайны файл");
    case FileAccess::Kind::Socket: return QStringLiteral("гэта сокет, а не звычайны файл");
    case FileAccess::Kind::Device: return QStringLiteral("гэта прылада, а не звычайны файл");
    case FileAccess::Kind::Other: break;
    }
    return QStringLiteral("гэта не звычайны файл");
}

QString FileErrors::readError(const QString &path, const QString &reason)
{
    // Both values go in through one arg() call: chained calls would put the reason inside a path
    // that contains "%2".
    return QStringLiteral("Не ўдалося прачытаць файл «%1»: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString FileErrors::writeError(const QString &path, const QString &reason)
{
    return QStringLiteral("Не ўдалося запісаць файл «%1»: %2.").arg(QDir::toNativeSeparators(path), reason);
}
