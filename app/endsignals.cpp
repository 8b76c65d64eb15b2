/*
 * Turns the ending signals into a Qt signal through a pipe: the handler writes one byte, a
 * QSocketNotifier on the read end wakes the event loop, and readPipe() emits received(). The
 * pipe's ends are file-level because a signal handler is given no object.
 */
#include "endsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT};
// Long enough to write the journal of a text of the largest size a file may have.
constexpr unsigned answerSeconds = 20;
int pipeEnds[2] = {-1, -1};

// Only async-signal-safe calls here: the texts are taken and written by the event loop.
extern "C" void onEndingSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // With the pipe full or the write failing, the event loop would not hear of the signal, so its
    // default action is restored; raised inside its own handler, it is delivered once the handler
    // returns.
    if (::write(pipeEnds[1], &number, 1) != 1) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    ::alarm(answerSeconds);
    errno = savedErrno;
}

}

EndSignals::EndSignals(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &EndSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals()
{
    if (!notifier)
        return;
    // The handlers go before the pipe closes, so that none writes to a closed descriptor.
    for (const int signal : endingSignals)
        ::signal(signal, SIG_DFL);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void EndSignals::readPipe()
{
    unsigned char number = 0;
    if (::read(pipeEnds[0], &number, 1) == 1)
        emit received(number);
}

void EndSignals::endAs(int signal)
{
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    // Reached only if the raised signal did not end the process; SIGTERM, 15, gives 143.
    std::_Exit(128 + signal);
}
