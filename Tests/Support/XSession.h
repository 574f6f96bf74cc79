#pragma once

#include "EventWait.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class XStack;

// The X session the test binary runs on (started by XSessionMain.cpp); this process's application
// object is one of its clients from start to end.
XStack &session();

// Runs a program of the session while this process keeps serving its own X events (the program
// may ask this process for the clipboard); its standard output, empty on failure.
QByteArray runServing(const QString &program, const QStringList &arguments, int timeoutMs = 5000);
