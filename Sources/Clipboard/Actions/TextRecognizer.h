#pragma once

#include <QImage>
#include <QStringList>

// Text recognition through libtesseract: its LSTM engine with the English model, in a module that
// the first call loads (TextEngine.h). Blocking (the engine alone takes about 200 ms to start), so
// it runs on a worker thread; every call has an engine of its own, so calls may run at the same
// time.
namespace TextRecognizer {

// The recognised text lines in reading order, each without the white space around it; lines
// that come out empty are left out. Empty when the engine cannot start or finds nothing.
QStringList lines(const QImage &picture);

}
