#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class XStack;

// The X session the capture tests run on; this process's QGuiApplication is one of its clients.
XStack &captureSession();

// Processes Qt's events until `condition` holds; false when `timeoutMs` passed first.
bool processUntil(const std::function<bool()> &condition, int timeoutMs);

// Runs a program of the session while this process keeps serving its own X events (the program
// may ask this process for the clipboard); its standard output, empty on failure.
QByteArray runServing(const QString &program, const QStringList &arguments, int timeoutMs = 5000);
