#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

// What the benchmarks' children drive the program with.

// Processes events until `condition` holds, without sleeping between rounds, so that a timing
// taken around it ends as soon as the event arrives; false after `timeoutMs`.
inline bool processUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Presses the keys in order and releases them in reverse through XTEST, as a real keyboard types a
// chord.
inline void typeChord(
    xcb_connection_t *connection, xcb_key_symbols_t *symbols, std::initializer_list<xcb_keysym_t> keysyms)
{
    QList<xcb_keycode_t> codes;
    for (const xcb_keysym_t keysym : keysyms) {
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> code(
            xcb_key_symbols_get_keycode(symbols, keysym), &std::free);
        codes.append(code ? code.get()[0] : 0);
    }
    for (const xcb_keycode_t code : codes)
        xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto it = codes.crbegin(); it != codes.crend(); ++it)
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}
