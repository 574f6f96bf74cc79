#pragma once

#include "FocusKey.h"

#include <optional>

// Where the panel's arrow keys and Return act: the clip list (Up and Down move the selection), or
// one focusable control, which its view draws with a focus ring.
class PanelFocusTarget
{
public:
    static PanelFocusTarget list() { return PanelFocusTarget(); }
    static PanelFocusTarget control(const FocusKey &key)
    {
        PanelFocusTarget target;
        target.m_control = key;
        return target;
    }

    bool isList() const { return !m_control; }
    // The focused control; none while the list has focus.
    const std::optional<FocusKey> &controlKey() const { return m_control; }

    friend bool operator==(const PanelFocusTarget &, const PanelFocusTarget &) = default;

private:
    PanelFocusTarget() = default;

    std::optional<FocusKey> m_control;
};
