/*
 * Holds what the benchmark cases share: the scale of the run, a cache of generated documents in a
 * temporary folder, and the registering and reporting of cases. The scale is a single file-level
 * value that registerCase() reads at once, so setScale() has to come before the cases are
 * registered.
 */
#include "bench.h"

#include "samples.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>

namespace {

Bench::Scale currentScale;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString generated(const QString &kind, qsizetype bytes, QString (*make)(qsizetype))
{
    // Keyed by kind and size, so cases that ask for the same document share one file; a case that
    // writes should work on a scratchCopy().
    static QHash<QString, QString> files;
    const QString name = QStringLiteral("%1-%2.html").arg(kind).arg(bytes);
    if (!files.contains(name)) {
        const QString path = folder().filePath(name);
        if (!Samples::writeDocument(path, make(bytes)))
            qFatal("cannot write %s", qPrintable(path));
        files.insert(name, path);
    }
    return files.value(name);
}

}

const Bench::Scale &Bench::scale()
{
    return currentScale;
}

void Bench::setScale(const Scale &scale)
{
    currentScale = scale;
}

QString Bench::htmlFile(qsizetype bytes)
{
    return generated(QStringLiteral("page"), bytes, Samples::htmlPage);
}

QString Bench::minifiedFile(qsizetype bytes)
{
    return generated(QStringLiteral("minified"), bytes, Samples::minifiedPage);
}

QString Bench::scratchCopy(const QString &path)
{
    const QString copy = path + QStringLiteral(".scratch.html");
    // QFile::copy() does not overwrite, so the copy of an earlier round has to go first.
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        qFatal("cannot copy %s", qPrintable(path));
    return copy;
}

void Bench::registerCase(const std::string &name, int iterations, Body veskor, Body reference)
{
    for (const auto &[side, body] : {std::pair{"veskor", veskor}, std::pair{"reference", reference}})
        benchmark::RegisterBenchmark((name + '/' + side).c_str(), body)->Iterations(scale().iterations(iterations));
}

void Bench::reportMedian(benchmark::State &state, std::vector<double> samples, const char *unit)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    // An even count takes the mean of the two middle samples: 1, 3, 4, 10 gives 3.5.
    const double median = samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
    state.counters["value"] = median;
    state.SetLabel(unit);
}

double Bench::milliseconds(std::chrono::nanoseconds duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

bool Bench::check(benchmark::State &state, bool condition, const char *failure)
{
    // SkipWithError() does not leave the case's function, so the caller has to return when this
    // gives false.
    if (!condition)
        state.SkipWithError(failure);
    return condition;
}
