#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The shared frame of the benchmarks: how big they run, the generated
// documents, and how a case reports its value.
namespace Bench {

// The full run, or a smoke run that only proves every case works: 1/64 of the
// sizes, one iteration, one round, a short idle time.
struct Scale
{
    bool smoke = false;

    qsizetype megabytes(int count) const { return qsizetype(count) * (smoke ? 16 * 1024 : 1024 * 1024); }
    int iterations(int full) const { return smoke ? 1 : full; }
    // Every case runs this many times over, one whole pass of the cases after another.
    int rounds() const { return smoke ? 1 : 3; }
    std::chrono::milliseconds idleTime() const { return std::chrono::milliseconds(smoke ? 1200 : 5000); }
};

const Scale &scale();
void setScale(const Scale &scale);

// Documents in the file format, generated once per run into a temporary folder.
QString htmlFile(qsizetype bytes);
QString minifiedFile(qsizetype bytes);
// A copy of a document that a case may overwrite.
QString scratchCopy(const QString &path);

using Body = std::function<void(benchmark::State &)>;

// Registers a case as its two sides, run one after the other in this process.
void registerCase(const std::string &name, int iterations, Body veskor, Body reference);

// Reports the median of a side's samples as its value.
void reportMedian(benchmark::State &state, std::vector<double> samples, const char *unit);

double milliseconds(std::chrono::nanoseconds duration);

// Stops the side with a message unless the condition holds; returns the condition.
bool check(benchmark::State &state, bool condition, const char *failure);

// Runs a program to its end; its last line of output as a number, or nothing.
std::optional<qint64> lastNumber(const QString &program, const QStringList &arguments);

// A memory case's side: a fresh process (this program, as the child below) loads the file.
void peakMemory(benchmark::State &state, const char *side, const QString &path);

// The child side of the memory cases: a fresh process loads the file and prints
// how far its resident memory grew at the peak, in KiB. Returns the exit code.
int measureLoadMemory(const QString &side, const QString &path);
// The child side of memory-jump-longline-16mb: the resident memory in KiB after the
// file is loaded and shown, and after Ctrl+End when the step is "jump".
int measureJumpMemory(const QString &step, const QString &path);
// Likewise for the prototype text buffer of buffercases.cpp.
int measurePrototypeMemory(const QString &path);

void registerLoadCases();
void registerEditCases();
void registerLongLineCases();
void registerProcessCases();
void registerWriteCases();
void registerBufferCases();

}
