/*
 * Times saving a document over an existing copy, through the file layer and through QSaveFile.
 * Reading the bytes and making the copy happen before the loop, so the samples hold the writing
 * alone. The two registered cases differ only in whether the target has a second hard link, and
 * both are compared with the same reference.
 */
#include "bench.h"

#include "filewriter.h"

#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using Bench::check;
using Clock = std::chrono::steady_clock;

QByteArray documentBytes()
{
    QFile file(Bench::htmlFile(Bench::scale().megabytes(64)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The document's bytes written by the file layer over a copy of the document;
// with a second hard link to it, the file layer writes in place.
void writeWithVeskor(benchmark::State &state, bool hardLinked)
{
    const QByteArray bytes = documentBytes();
    const QString path = Bench::scratchCopy(Bench::htmlFile(Bench::scale().megabytes(64)));
    const QString link = path + QStringLiteral(".link");
    // A link left by an interrupted run would make link() fail, because it does not replace an
    // existing name.
    QFile::remove(link);
#ifdef Q_OS_UNIX
    if (hardLinked && !check(state, ::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0,
                             "no hard link could be made"))
        return;
#else
    // Elsewhere the in-place case is reported as failed with this reason, while the replacing case
    // goes on.
    if (hardLinked && !check(state, false, "hard links are made here only on POSIX systems"))
        return;
#endif
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        const FileWriter::Result result = FileWriter::write(path, bytes);
        // Taken before the result is checked, so the check itself is not timed.
        samples.push_back(Bench::milliseconds(Clock::now() - start));
        if (!check(state, result.ok, "the write failed"))
            break;
    }
    // Reached after a failed write too, since the loop is left by break.
    QFile::remove(link);
    Bench::reportMedian(state, samples, "ms");
}

// What Qt alone does: the bytes into a QSaveFile, committed.
void writeWithQt(benchmark::State &state)
{
    const QByteArray bytes = documentBytes();
    const QString path = Bench::scratchCopy(Bench::htmlFile(Bench::scale().megabytes(64)));
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Created anew for each sample, as a QSaveFile is finished once committed. It writes to a
        // temporary file that commit() renames over the target; after a short write the commit is
        // skipped and the target keeps its old content.
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        samples.push_back(Bench::milliseconds(Clock::now() - start));
        if (!check(state, written, "the reference write failed"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

}

void Bench::registerWriteCases()
{
    registerCase("write-replace-64mb", 5, [](benchmark::State &state) { writeWithVeskor(state, false); }, writeWithQt);
    registerCase("write-inplace-64mb", 5, [](benchmark::State &state) { writeWithVeskor(state, true); }, writeWithQt);
}
