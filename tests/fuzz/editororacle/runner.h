#pragma once

#include "casefile.h"

#include <QDeadlineTimer>
#include <QString>

// A case run in a child process of its own, so that a crash or a hang is an
// outcome like any divergence.
struct Outcome
{
    enum class Kind { Pass, Divergence, Crash, Hang, Broken };
    Kind kind = Kind::Pass;
    // What differed ("text", "caret", "rows", "warning"...), "crash" or "hang".
    QString what;
    QString message;
    int steps = 0; // operations done before the end

    bool failed() const { return kind != Kind::Pass; }
    bool sameFault(const Outcome &other) const { return kind == other.kind && what == other.what; }
};

// Runs a child of this program with the arguments; the case file it leaves
// (a session writes one as it goes) is read back into written.
Outcome runChild(const QStringList &arguments, int timeoutMs);
Outcome runCase(const Case &testCase, int timeoutMs);

// The smallest case (operations, then the text and the texts the operations
// carry) that still ends in the same fault, as far as time allows.
Case shrink(Case testCase, const Outcome &fault, QDeadlineTimer deadline, int &runs);
