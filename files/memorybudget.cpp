#include "memorybudget.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// A "Name:   1234 kB" line of a /proc file, in bytes; -1 when it is not there.
qint64 procKilobytes(const char *file, QByteArrayView name)
{
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    // A /proc file reports size 0, so it is read to its end, never by its size.
    const QList<QByteArray> lines = proc.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(name) && line.size() > name.size() && line[name.size()] == ':') {
            bool ok = false;
            const qint64 kilobytes = line.mid(name.size() + 1).trimmed().split(' ').constFirst().toLongLong(&ok);
            return ok ? kilobytes * 1024 : -1;
        }
    }
    return -1;
}
#endif

}

qint64 MemoryBudget::available()
{
#ifdef Q_OS_LINUX
    qint64 result = procKilobytes("/proc/meminfo", "MemAvailable");
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const qint64 used = procKilobytes("/proc/self/status", "VmSize");
        if (used >= 0) {
            const qint64 left = std::max<qint64>(0, qint64(limit.rlim_cur) - used);
            result = result < 0 ? left : std::min(result, left);
        }
    }
    return result;
#else
    return -1;
#endif
}
