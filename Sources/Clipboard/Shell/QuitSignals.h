#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT end the program through its event loop, so that what runs at quit (the
// history's final write) still runs. The handlers only write the signal's number to a pipe that
// the main thread watches; after the first signal the default action is back, so a second one
// ends a program that hangs. One instance per process.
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
