/*
 * Maps an X11 scan code to the US letter or digit at that position by searching a fixed table, so
 * the result does not depend on the active layout.
 */
#include "KeyPositions.h"

#include <array>

namespace KeyPositions {

namespace {

struct Position
{
    quint32 scanCode;
    Qt::Key usKey;
};

constexpr std::array<Position, 36> positions { {
    { 38, Qt::Key_A },
    { 56, Qt::Key_B },
    { 54, Qt::Key_C },
    { 40, Qt::Key_D },
    { 26, Qt::Key_E },
    { 41, Qt::Key_F },
    { 42, Qt::Key_G },
    { 43, Qt::Key_H },
    { 31, Qt::Key_I },
    { 44, Qt::Key_J },
    { 45, Qt::Key_K },
    { 46, Qt::Key_L },
    { 58, Qt::Key_M },
    { 57, Qt::Key_N },
    { 32, Qt::Key_O },
    { 33, Qt::Key_P },
    { 24, Qt::Key_Q },
    { 27, Qt::Key_R },
    { 39, Qt::Key_S },
    { 28, Qt::Key_T },
    { 30, Qt::Key_U },
    { 55, Qt::Key_V },
    { 25, Qt::Key_W },
    { 53, Qt::Key_X },
    { 29, Qt::Key_Y },
    { 52, Qt::Key_Z },
    { 10, Qt::Key_1 },
    { 11, Qt::Key_2 },
    { 12, Qt::Key_3 },
    { 13, Qt::Key_4 },
    { 14, Qt::Key_5 },
    { 15, Qt::Key_6 },
    { 16, Qt::Key_7 },
    { 17, Qt::Key_8 },
    { 18, Qt::Key_9 },
    { 19, Qt::Key_0 },
} };

}

Qt::Key usKey(quint32 nativeScanCode, int qtKey)
{
    for (const Position &position : positions) {
        // The scan code decides whenever there is one: code 24 gives Key_Q even if the layout
        // makes qtKey Key_A. Only with code 0 is qtKey compared, and a key outside the table then
        // ends as Key_unknown too.
        if (nativeScanCode != 0 ? nativeScanCode == position.scanCode : qtKey == position.usKey)
            return position.usKey;
    }
    return Qt::Key_unknown;
}

}
