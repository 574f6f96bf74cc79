#pragma once

#include <QByteArray>

// The X display as the program finds it before Qt opens it: Qt ends the process with an abort when
// it cannot, so the start asks first.
namespace X11Display {

// Whether a connection to the display `name` (a DISPLAY value) can be opened now; it is closed
// again at once.
bool canOpen(const QByteArray &name);

}
