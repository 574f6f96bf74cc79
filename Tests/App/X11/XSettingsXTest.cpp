// XSETTINGS read from a stand-in settings daemon on the private X session.

#include "QtPrinters.h"
#include "XSession.h"
#include "XSettings.h"
#include "XSettingsBlob.h"
#include "XStack.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// Waits for the server's reply, which also sends requests queued before it. The reply is the
// caller's to free, and free() accepts the null of a failed request. The atom is created if it
// does not exist yet.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

TEST(XSettingsXTest, ReadsAndWatchesTheThemeNameOfTheSettingsDaemon)
{
    const XSettings settings;
    EXPECT_EQ(settings.themeName(), std::nullopt) << "no settings daemon yet";

    // Another client owns _XSETTINGS_S0 and keeps the settings on its window.
    Connection daemon(xcb_connect(session().display().toLocal8Bit().constData(), nullptr), &xcb_disconnect);
    // xcb_connect reports failure through the connection's error state, not through a null
    // pointer.
    ASSERT_EQ(xcb_connection_has_error(daemon.get()), 0);
    xcb_connection_t *c = daemon.get();
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
        0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    XSettingsBlob blob(false);
    blob.integer("Net/CursorBlink", 1);
    blob.string("Net/ThemeName", "Adwaita-dark");
    const QByteArray value = blob.finished();
    const xcb_atom_t property = atom(c, "_XSETTINGS_SETTINGS");
    // The property is written before the selection is taken, so a client that sees the new owner
    // finds a value on its window.
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, owner, property, property, 8, uint32_t(value.size()), value.constData());
    xcb_set_selection_owner(c, owner, atom(c, "_XSETTINGS_S0"), XCB_CURRENT_TIME);
    // Requests are only queued by xcb. Waiting for this reply ensures the server has handled them
    // before another connection reads the settings.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    EXPECT_EQ(settings.themeName(), QStringLiteral("Adwaita-dark"));

    // A change of the theme is announced.
    XSettings watched;
    int changes = 0;
    watched.watch([&changes] { ++changes; });
    XSettingsBlob light(false);
    light.string("Net/ThemeName", "Adwaita");
    const QByteArray lightValue = light.finished();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, owner, property, property, 8, uint32_t(lightValue.size()),
        lightValue.constData());
    // No reply is awaited here, so the queued change must be sent explicitly, or the wait below
    // would time out.
    xcb_flush(c);
    EXPECT_TRUE(processUntil([&] { return changes > 0; }, 2000));
    EXPECT_EQ(watched.themeName(), QStringLiteral("Adwaita"));

    // Disconnecting makes the server destroy the client's window and clear its selection. From
    // here on `c` dangles and must not be used.
    daemon.reset();
    EXPECT_TRUE(processUntil([&] { return !settings.themeName(); }, 2000)) << "gone with its owner";
}

}
