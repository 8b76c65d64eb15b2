// The editor against a plain QPlainTextEdit, the oracle: the same random user
// operations go to both, and after each their text, caret, selection,
// clipboard, undo state, line and column must agree (and every few steps the
// caret's rectangle, the scroll bar and where each row starts).
//
//   editor_oracle replay [--report] <case files or folders>   each case in a child; fails on any fault
//   editor_oracle fuzz <seconds> <findings folder> [first seed] [--known=<folder>]
//                                    fresh sessions; new faults (none like a case in either folder) shrunk and kept
//   editor_oracle shrink <case file> <smaller case file>         a case, shrunk to what still fails so
//   editor_oracle run <case file>                               one case, in this process
//   editor_oracle session <seed> <steps> <case file>            one random session, written as it goes
#include "editorprobe.h"
#include "generator.h"
#include "runner.h"
#include "session.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// A full comparison comes after steps 5, 10, 15 and so on, and after the last. runOne() and
// runSession() count alike, so a replay looks closely at the same steps as the session did, and a
// case that ends at its fault gets a full look there.
constexpr int fullEvery = 5;
// fuzz() also adds this number for each session that passes, instead of counting its operations.
constexpr int sessionSteps = 200;

void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    // Output to a pipe is buffered, and a crash would lose what is still in the buffer.
    std::fflush(stdout);
}

int diverged(int step, const Operation *operation, const QString &difference)
{
    // "<what>: step <n> (<operation>): <detail>", what first for the runner.
    const QString what = difference.section(u':', 0, 0);
    const QString detail = difference.section(u':', 1).trimmed();
    // The operation and the detail go in with one arg() call, so a %4 inside the operation's text
    // is not taken for a place to fill.
    print(QStringLiteral("DIVERGENCE %1: step %2 (%3): %4")
              .arg(what).arg(step).arg(operation ? operation->format() : QStringLiteral("loaded"), detail));
    return 3;
}

// Each application needs its settings out of the user's way.
std::unique_ptr<QTemporaryDir> ownSettings()
{
    // The folder is deleted with the returned object, so the caller must hold it for as long as
    // the application runs.
    auto folder = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder->path()));
    return folder;
}

int runOne(const QString &path)
{
    Case testCase;
    QString error;
    if (!Case::read(path, testCase, error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
        return 2;
    }
    Session session(testCase);
    // Compared before any operation, so that a difference in the loaded text is reported as step 0
    // and not blamed on the first operation.
    if (const QString difference = session.compare(true); !difference.isEmpty())
        return diverged(0, nullptr, difference);
    for (int i = 0; i < testCase.operations.size(); ++i) {
        const Operation &operation = testCase.operations.at(i);
        const bool full = (i + 1) % fullEvery == 0 || i + 1 == testCase.operations.size();
        if (const QString difference = session.step(operation, full); !difference.isEmpty())
            return diverged(i + 1, &operation, difference);
    }
    print(QStringLiteral("STEPS %1").arg(testCase.operations.size()));
    return 0;
}

int runSession(uint64_t seed, int steps, const QString &path)
{
    // A value other than these three, or none, gives the mode with all operations.
    const QString operations = qEnvironmentVariable("EDITOR_ORACLE_OPERATIONS");
    Generator generator(seed, operations == QLatin1String("text")    ? Generator::Operations::Text
                              : operations == QLatin1String("pages") ? Generator::Operations::Pages
                              : operations == QLatin1String("mouse") ? Generator::Operations::Mouse
                                                                     : Generator::Operations::All);
    Case setup = generator.setup();
    setup.comments << QStringLiteral("seed %1").arg(seed);
    // The ignored kinds go into the case, so a replay leaves out the same comparisons without
    // needing the environment set again.
    setup.ignore = ignoredByEnvironment();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    // The header is on its way to the system before the window is built, so a crash while loading
    // the text still leaves a readable case with no operations.
    file.write(setup.header().toUtf8());
    file.flush();
    Session session(setup);
    if (const QString difference = session.compare(true); !difference.isEmpty())
        return diverged(0, nullptr, difference);
    for (int i = 0; i < steps; ++i) {
        // The choice depends on the live editor, so the seed alone repeats a session only while
        // the editor behaves the same. The written operations are the lasting record.
        const Operation operation = generator.next(session);
        // Written before it runs, so that a crash leaves the case behind.
        file.write((operation.format() + u'\n').toUtf8());
        file.flush();
        if (const QString difference = session.step(operation, (i + 1) % fullEvery == 0 || i + 1 == steps);
            !difference.isEmpty())
            return diverged(i + 1, &operation, difference);
    }
    print(QStringLiteral("STEPS %1").arg(steps));
    return 0;
}

QStringList casesIn(const QStringList &paths)
{
    QStringList cases;
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir()) {
            // Only *.case files directly in the folder count, sorted by name, so the session-*.tmp
            // files that fuzz() makes there are not taken for cases. Other paths pass through
            // unchecked and fail when read.
            for (const QString &name : QDir(path).entryList({QStringLiteral("*.case")}, QDir::Files, QDir::Name))
                cases << QDir(path).filePath(name);
        } else {
            cases << path;
        }
    }
    return cases;
}

int replay(QStringList arguments)
{
    // The flag is taken out before the rest are treated as paths.
    const bool reportOnly = arguments.removeAll(QStringLiteral("--report")) > 0;
    const QStringList cases = casesIn(arguments);
    if (cases.isEmpty()) {
        print(QStringLiteral("no cases in %1").arg(arguments.join(u' ')));
        // An empty list is a failure, so a mistyped folder does not pass for a successful run.
        return reportOnly ? 0 : 1;
    }
    int failed = 0;
    for (const QString &path : cases) {
        // The child comes back through main() into runOne(). A crash there ends only that child,
        // and the loop goes on to the next case.
        const Outcome outcome = runChild({QStringLiteral("run"), path}, 120000);
        if (outcome.failed())
            ++failed;
        print(QStringLiteral("%1 %2%3").arg(outcome.failed() ? QStringLiteral("FAIL") : QStringLiteral("PASS"),
                                           QFileInfo(path).fileName(),
                                           outcome.failed() ? QStringLiteral(": ") + outcome.message : QString()));
    }
    print(QStringLiteral("%1 of %2 cases pass").arg(cases.size() - failed).arg(cases.size()));
    // This reads as (failed == 0 || reportOnly) ? 0 : 1, so with --report failures are printed but
    // do not change the exit code.
    return failed == 0 || reportOnly ? 0 : 1;
}

// "key Left CS", "menu cut", "clip crlf", "click": an operation without its place or text.
QString kindOf(const Operation &operation)
{
    // fuzz() counts operations under these names. A key without modifiers has just two words, and
    // section() then returns those two.
    switch (operation.type) {
    case Operation::Type::Key:
        return operation.format().section(u' ', 0, 2);
    case Operation::Type::Menu: case Operation::Type::Clip:
        return operation.format().section(u' ', 0, 1);
    default:
        return operation.format().section(u' ', 0, 0);
    }
}

// What a shrunk fault is, to keep only one case of each.
QString signature(const Case &testCase, const Outcome &outcome)
{
    // Coarser than kindOf(): only keys keep more than their first word. A caret fault after Left
    // and a menu cut gives "caret|key Left,menu", the same as with a menu paste. Kept cases store
    // this string and fuzz() compares it as it stands, so a new form would no longer match them.
    QStringList kinds;
    for (const Operation &operation : testCase.operations)
        kinds << operation.format().section(u' ', 0, operation.type == Operation::Type::Key ? 2 : 0);
    return outcome.what + u'|' + kinds.join(u',');
}

// Where a crash or a warning comes from, known before any shrinking: a crash by the
// file and line the sanitizer names, a warning by its words without numbers. Empty for
// other faults, which only their shrunk case tells apart.
QString origin(const QString &what, const QString &message)
{
    if (what == QLatin1String("crash")) {
        // From "/src/edit.cpp:120:7" this captures "edit.cpp:120": the folder and the column are
        // dropped, so another checkout gives the same origin. The first such place in the message
        // counts.
        static const QRegularExpression place(QStringLiteral("([^/ ]+:\\d+):\\d+"));
        const QRegularExpressionMatch match = place.match(message);
        return match.hasMatch() ? QStringLiteral("crash@") + match.captured(1) : QString();
    }
    if (what == QLatin1String("warning"))
        return QString(message).replace(QRegularExpression(QStringLiteral("-?\\d+")), QStringLiteral("N"));
    return {};
}

int fuzz(int seconds, const QString &folder, uint64_t firstSeed, const QStringList &knownFolders)
{
    // Runs sessions in children until the time is up. A failing one goes through three sieves: its
    // origin against the known ones, then shrinking, then its signature together with a confirming
    // run. What is left is written to the folder and is known from then on, in later runs too.
    // Findings do not change the exit code, which is 0.
    QDir().mkpath(folder);
    QElapsedTimer clock;
    clock.start();
    const QDeadlineTimer end(qint64(seconds) * 1000);
    QSet<QString> known;
    for (const QString &path : casesIn(QStringList{folder} + knownFolders)) {
        Case kept;
        QString error;
        if (!Case::read(path, kept, error))
            continue;
        // "signature " has 10 characters. A case without that comment adds an empty string, which
        // does no harm: every signature contains a |, and empty origins are not looked up.
        const QString signature = kept.comments.filter(QStringLiteral("signature ")).value(0).mid(10);
        known << signature;
        // The origin is worked out again from the stored messages. The fault's name is the
        // signature's part before the |, and section() drops the leading "found:" or "shrunk:".
        for (const QString &comment : kept.comments.filter(QRegularExpression(QStringLiteral("^(found|shrunk): ")))) {
            if (const QString from = origin(signature.section(u'|', 0, 0), comment.section(u' ', 1, -1)); !from.isEmpty())
                known << from;
        }
    }
    qint64 operations = 0;
    qint64 sessionTime = 0;
    int sessions = 0;
    int findings = 0;
    int repeats = 0;
    QMap<QString, qint64> done; // operations by kind, keys by key and modifiers
    print(QStringLiteral("editor oracle: %1 s from seed %2").arg(seconds).arg(firstSeed));
    // The time is looked at only between sessions, so the last session and its shrinking may run
    // past the end.
    for (uint64_t seed = firstSeed; !end.hasExpired(); ++seed) {
        const QString path = QDir(folder).filePath(QStringLiteral("session-%1.tmp").arg(seed));
        QElapsedTimer took;
        took.start();
        const Outcome outcome = runChild({QStringLiteral("session"), QString::number(seed), QString::number(sessionSteps), path}, 180000);
        sessionTime += took.elapsed();
        ++sessions;
        Case found;
        QString error;
        // Read before the file is removed. From here on the case exists only in found, until a
        // smaller one is kept.
        const bool readable = Case::read(path, found, error);
        QFile::remove(path);
        // After a fault only the operations that reached the file are counted, the failing one
        // included.
        operations += outcome.failed() ? found.operations.size() : sessionSteps;
        for (const Operation &operation : found.operations)
            ++done[kindOf(operation)];
        if (!outcome.failed())
            continue;
        if (!readable) {
            print(QStringLiteral("seed %1: %2 %3, and no case: %4").arg(seed).arg(outcome.what, outcome.message, error));
            continue;
        }
        // A fault of a kind already kept costs no shrinking: one that shows on loading,
        // or a crash or a warning from the same place.
        const QString from = found.operations.isEmpty() ? outcome.what + u'|' : origin(outcome.what, outcome.message);
        if (!from.isEmpty() && known.contains(from)) {
            ++repeats;
            continue;
        }
        int runs = 0;
        QElapsedTimer shrinking;
        shrinking.start();
        // The shrinking gets the time that is left, but at least 60 and at most 300 seconds. With
        // 10 seconds left, or none, it still gets 60, so a fault found late is not kept at full
        // size.
        const Case smallest = shrink(found, outcome, QDeadlineTimer(qMin<qint64>(300000, qMax<qint64>(60000, end.remainingTime()))), runs);
        // The smallest case runs once more, and below it is kept only if it shows the same fault
        // as the session did.
        const Outcome confirmed = runCase(smallest, 60000);
        const QString kind = signature(smallest, outcome);
        print(QStringLiteral("seed %1: %2 after %3 steps, shrunk to %4 operations on %5 characters in %6 runs (%7 s)%8")
                  .arg(seed).arg(outcome.what).arg(found.operations.size()).arg(smallest.operations.size())
                  .arg(TextSpec::length(smallest.text)).arg(runs).arg(shrinking.elapsed() / 1000)
                  .arg(known.contains(kind) ? QStringLiteral(", known") : QString()));
        print(QStringLiteral("    %1").arg(confirmed.message));
        if (known.contains(kind) || !confirmed.sameFault(outcome))
            continue;
        known << kind;
        // Known by its place as well, so the next crash or warning from there is skipped before
        // any shrinking.
        if (const QString place = origin(outcome.what, outcome.message); !place.isEmpty())
            known << place;
        ++findings;
        Case kept = smallest;
        // These replace the comments the session wrote. The loop at the start of fuzz() reads the
        // signature, found and shrunk prefixes back, so both places must change together.
        kept.comments = {QStringLiteral("seed %1").arg(seed), QStringLiteral("signature ") + kind,
                         QStringLiteral("found: ") + outcome.message, QStringLiteral("shrunk: ") + confirmed.message};
        kept.write(QDir(folder).filePath(QStringLiteral("%1-%2.case").arg(outcome.what).arg(seed)));
    }
    // The rate leaves out shrinking: 4000 operations in 20000 ms of sessions are 200.0 a second.
    // The test for 0 avoids a division by zero when no session ran.
    print(QStringLiteral("%1 sessions, %2 operations in %3 s of sessions: %4 operations a second; %5 new findings, "
                         "%6 faults known by where they come from, in %7 s")
              .arg(sessions).arg(operations).arg(sessionTime / 1000)
              .arg(sessionTime ? double(operations) * 1000 / double(sessionTime) : 0, 0, 'f', 1)
              .arg(findings).arg(repeats).arg(clock.elapsed() / 1000));
    QStringList kinds;
    for (auto each = done.cbegin(); each != done.cend(); ++each)
        kinds << QStringLiteral("%1 %2").arg(each.key()).arg(each.value());
    print(QStringLiteral("%1 kinds of operation: %2").arg(done.size()).arg(kinds.join(QStringLiteral(", "))));
    return 0;
}

int shrinkOne(const QString &path, const QString &out)
{
    Case testCase;
    QString error;
    if (!Case::read(path, testCase, error)) {
        print(error);
        return 2;
    }
    // The fault must show again before shrinking, as its outcome is what the smaller cases are
    // measured against. A case that passes returns 1; one that cannot be read, or a result that
    // cannot be written, returns 2.
    const Outcome fault = runCase(testCase, 60000);
    if (!fault.failed()) {
        print(QStringLiteral("%1 passes").arg(path));
        return 1;
    }
    int runs = 0;
    Case smallest = shrink(testCase, fault, QDeadlineTimer(300000), runs);
    const Outcome confirmed = runCase(smallest, 60000);
    // With the same prefixes as the cases from fuzz(), so the result can go into a folder of known
    // faults.
    smallest.comments << QStringLiteral("signature ") + signature(smallest, fault) << QStringLiteral("shrunk: ") + confirmed.message;
    print(QStringLiteral("%1 runs: %2").arg(runs).arg(confirmed.message));
    return smallest.write(out) ? 0 : 2;
}

int usage()
{
    std::fprintf(stderr, "usage: editor_oracle replay [--report] <cases> | fuzz <seconds> <folder> [seed] [--known=<folder>] | shrink <case> <out> | run <case> | session <seed> <steps> <case>\n");
    return 2;
}

}

int main(int argc, char **argv)
{
    // Made before the application and destroyed after it, so the settings folder is there for the
    // application's whole life.
    const auto settings = ownSettings();
    if (argc < 2)
        return usage();
    const QByteArray mode = argv[1];
    if (mode == "replay" || mode == "fuzz" || mode == "shrink") {
        // Qt allows no widgets under a QCoreApplication, so these modes need no display of their
        // own. Sessions with a window belong to run and session, further down.
        QCoreApplication application(argc, argv);
        // The first two arguments are the program and the mode.
        QStringList arguments = application.arguments().mid(2);
        if (mode == "replay")
            return replay(arguments);
        if (mode == "shrink" && arguments.size() == 2)
            return shrinkOne(arguments.at(0), arguments.at(1));
        QStringList knownFolders;
        // "--known=" has 8 characters. The folders are collected before the next statement removes
        // all options, which leaves the seconds, the folder and the seed at places 0, 1 and 2
        // wherever the options stood.
        for (const QString &argument : arguments.filter(QStringLiteral("--known=")))
            knownFolders << argument.mid(8);
        arguments.removeIf([](const QString &argument) { return argument.startsWith(QLatin1String("--")); });
        if (arguments.size() < 2)
            return usage();
        // Without a seed the clock gives one. fuzz() prints it first, so the run can be started
        // again from the same seed.
        const uint64_t seed = arguments.size() > 2 ? arguments.at(2).toULongLong()
                                                   : uint64_t(QDateTime::currentMSecsSinceEpoch());
        return fuzz(arguments.at(0).toInt(), arguments.at(1), seed, knownFolders);
    }
    QApplication application(argc, argv);
    // Installed before a Session exists, so that warnings while the window is built and the text
    // loaded reach the handler too.
    installWarningHandler();
    const QStringList arguments = application.arguments().mid(2);
    if (mode == "run" && arguments.size() == 1)
        return runOne(arguments.at(0));
    if (mode == "session" && arguments.size() == 3)
        return runSession(arguments.at(0).toULongLong(), arguments.at(1).toInt(), arguments.at(2));
    return usage();
}
