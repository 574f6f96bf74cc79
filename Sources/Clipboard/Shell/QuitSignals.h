#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (the session's end sends SIGTERM, then SIGHUP) end the program
// through its event loop, so that what runs at quit (the history's final write) still runs. The
// handlers only write the signal's number to a pipe that the main thread watches; once a signal
// has been received its default action is back, so the same signal again ends a program that
// hangs. One instance per process.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
