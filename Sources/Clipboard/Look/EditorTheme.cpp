/*
 * Both colour sets are built on the first call, whichever is asked for, and later calls return
 * references to the same two.
 */
#include "EditorTheme.h"

#include "Theme.h"

namespace EditorTheme {

namespace {

QColor black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

}

const Tokens &tokens(bool dark)
{
    // The dark set is the panel's.
    static const Tokens darkTokens { Theme::backdrop(), Theme::backdropRaised(), Theme::hair(),
        Theme::hoverFill(), QColor::fromRgbF(1, 1, 1, 0.18f), Theme::text1(), Theme::text2(), Theme::text3(),
        black(0.40) };
    // Filled by position in the field order of Tokens: black(0.12) is hair, black(0.25) scrim.
    static const Tokens lightTokens { QColor::fromRgbF(0.925f, 0.925f, 0.933f),
        QColor::fromRgbF(0.973f, 0.973f, 0.976f), black(0.12), black(0.05), black(0.10), black(0.88),
        black(0.62), black(0.45), black(0.25) };
    return dark ? darkTokens : lightTokens;
}

}
