/*
 * Turns a session into lines of text and back, and keeps it as a UTF-8 file. The header is
 * formatted apart from the operations so that a running session can write it first and then append
 * one operation at a time, ending with the same layout as format(). Reading tells lines apart by
 * how they begin and takes them in whatever order they come.
 */
#include "casefile.h"

#include <QFile>
#include <QSaveFile>

QString Case::header() const
{
    QString content;
    for (const QString &comment : comments)
        content += QStringLiteral("# ") + comment + u'\n';
    content += QStringLiteral("size %1 %2\n").arg(size.width()).arg(size.height());
    if (!ignore.isEmpty())
        content += QStringLiteral("ignore ") + ignore.join(u',') + u'\n';
    content += QStringLiteral("text ") + TextSpec::format(text) + u'\n';
    return content;
}

QString Case::format() const
{
    QString content = header();
    for (const Operation &operation : operations)
        content += operation.format() + u'\n';
    return content;
}

bool Case::parse(const QString &content, Case &result, QString &error)
{
    result = Case();
    int number = 0;
    for (const QString &line : content.split(u'\n')) {
        ++number;
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            // Trimming drops the space that header() puts after the #, so a comment survives a
            // round trip without growing.
            result.comments << line.mid(1).trimmed();
            continue;
        }
        if (line.startsWith(QLatin1String("size "))) {
            const QStringList words = line.split(u' ');
            // A missing or unreadable number becomes 0, which the check after the loop refuses.
            // Without a size line the default of 700 by 500 stands and passes.
            result.size = QSize(words.value(1).toInt(), words.value(2).toInt());
            continue;
        }
        if (line.startsWith(QLatin1String("ignore "))) {
            result.ignore = line.mid(7).split(u',', Qt::SkipEmptyParts);
            continue;
        }
        if (line.startsWith(QLatin1String("text"))) {
            if (!TextSpec::parse(line.mid(5), result.text)) {
                error = QStringLiteral("line %1: no text: %2").arg(number).arg(line);
                return false;
            }
            continue;
        }
        Operation operation;
        if (!Operation::parse(line, operation)) {
            error = QStringLiteral("line %1: no operation: %2").arg(number).arg(line);
            return false;
        }
        result.operations << operation;
    }
    if (result.size.width() < 50 || result.size.height() < 50) {
        error = QStringLiteral("no size");
        return false;
    }
    return true;
}

bool Case::read(const QString &path, Case &result, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return parse(QString::fromUtf8(file.readAll()), result, error);
}

bool Case::write(const QString &path) const
{
    // The target is replaced only by commit(), so a failed write leaves an earlier file at this
    // path as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(format().toUtf8()) >= 0 && file.commit();
}
