// The XSETTINGS value's layout: settings of every type, in either byte order, and malformed values.
#include "XSettings.h"
#include "XSettingsBlob.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(XSettingsTest, FindsAStringSettingAmongOthersInEitherByteOrder)
{
    for (const bool bigEndian : { false, true }) {
        SCOPED_TRACE(bigEndian ? "MSB first" : "LSB first");
        // The wanted strings come after an integer and a colour, so the reader must skip values of
        // other sizes correctly to reach them.
        XSettingsBlob blob(bigEndian);
        blob.integer("Net/DoubleClickTime", 400);
        blob.color("Net/SomeColor");
        blob.string("Gtk/FontName", "Cantarell 11");
        blob.string("Net/ThemeName", "Adwaita-dark");
        const QByteArray value = blob.finished();
        EXPECT_EQ(XSettings::stringSetting(value, "Net/ThemeName"), QStringLiteral("Adwaita-dark"));
        EXPECT_EQ(XSettings::stringSetting(value, "Gtk/FontName"), QStringLiteral("Cantarell 11"));
        EXPECT_EQ(XSettings::stringSetting(value, "Net/DoubleClickTime"), std::nullopt) << "not a string";
        EXPECT_EQ(XSettings::stringSetting(value, "Net/IconThemeName"), std::nullopt);
    }
}

TEST(XSettingsTest, AMalformedValueGivesNone)
{
    XSettingsBlob blob(false);
    blob.string("Net/ThemeName", "Adwaita-dark");
    const QByteArray value = blob.finished();
    // Every proper prefix must fail. "Adwaita-dark" is 12 bytes and needs no padding, so even the
    // longest prefix has lost a character of the string itself.
    for (qsizetype cut = 0; cut < value.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(XSettings::stringSetting(value.left(cut), "Net/ThemeName"), std::nullopt);
    }
    QByteArray badOrder = value;
    // The first byte gives the byte order, and finished() writes 0 or 1 there.
    badOrder[0] = 2;
    EXPECT_EQ(XSettings::stringSetting(badOrder, "Net/ThemeName"), std::nullopt);
    XSettingsBlob manyClaimed(false);
    manyClaimed.string("Net/ThemeName", "Adwaita-dark");
    // One setting is present but 1000 are announced. Looking for a missing name makes the reader
    // go past the real one and run out of bytes.
    EXPECT_EQ(XSettings::stringSetting(manyClaimed.finished(1000), "Gtk/Missing"), std::nullopt);
}

}
