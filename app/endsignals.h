#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT, caught so that the program writes what it must
// before it ends: the handler only writes the signal's number into a pipe,
// and the event loop reads it. Where the event loop does not answer within
// some seconds, the alarm's default action ends the program all the same.
class EndSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

    // Ends the program as the signal would have ended it uncaught.
    [[noreturn]] static void endAs(int signal);

signals:
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier *notifier = nullptr;
};
