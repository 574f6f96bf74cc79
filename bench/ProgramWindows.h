#pragma once

#include "XStack.h"

#include <QString>
#include <QStringList>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// The real program's windows as another client of its X session sees them.

// The panel: an override-redirect window 620 pixels wide, mapped.
inline bool isPanelShown(const XStack &stack)
{
    static xcb_connection_t *c = xcb_connect(stack.display().toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr),
            &std::free);
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr), &std::free);
        if (attributes && geometry && attributes->override_redirect
            && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->width == 620)
            return true;
    }
    return false;
}

// The editor: the window titled "Annotate", on screen.
inline bool isEditorShown(const XStack &stack)
{
    return !stack
                .run(QStringLiteral("xdotool"),
                    { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^Annotate$") })
                .isEmpty();
}
