// The desktop's appearance: the rule between the portal's color-scheme and the GTK theme's name,
// and the portal followed on a private session bus with a fake portal on it.
#include "DesktopAppearance.h"
#include "EventWait.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One case of the rule. An empty colorScheme means the portal gave no value, which is not the same
// input as 0, the portal's answer for no preference.
struct RuleRow
{
    const char *name;
    std::optional<quint32> colorScheme;
    std::optional<QString> themeName;
    bool dark;
};

// Values 1 and 2 decide alone, even against the theme's name. With 0, an unknown value such as 7
// or no value, the name decides: it is dark if it ends in "-dark" in any case. So "Yaru-DARK" is
// dark, while "dark-Adwaita" lacks the ending and "Darkdark" the dash.
TEST(DesktopAppearanceTest, ThePortalDecidesElseTheThemeName)
{
    const RuleRow rows[] = {
        { "portal dark", 1u, u"Adwaita"_s, true },
        { "portal light", 2u, u"Adwaita-dark"_s, false },
        { "no preference, dark theme", 0u, u"Adwaita-dark"_s, true },
        { "no portal, dark theme in capitals", std::nullopt, u"Yaru-DARK"_s, true },
        { "no portal, light theme", std::nullopt, u"Adwaita"_s, false },
        { "dark but not at the end", std::nullopt, u"dark-Adwaita"_s, false },
        { "no dash", std::nullopt, u"Darkdark"_s, false },
        { "an unknown value", 7u, u"Breeze-Dark"_s, true },
        { "nothing at all", std::nullopt, std::nullopt, false },
    };
    for (const RuleRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DesktopAppearance::isDark(row.colorScheme, row.themeName), row.dark);
    }
}

TEST(DesktopAppearanceTest, ReadsTheSchemeInOneOrTwoVariants)
{
    const QVariant once = QVariant::fromValue(QDBusVariant(QVariant(2u)));
    // The same value wrapped once more, the shape in which the portal's Read() answers; its change
    // signal wraps it once.
    const QVariant twice = QVariant::fromValue(QDBusVariant(once));
    EXPECT_EQ(DesktopAppearance::colorSchemeOf(once), 2u);
    EXPECT_EQ(DesktopAppearance::colorSchemeOf(twice), 2u);
    // QVariant would convert true to 1, which means dark. The type therefore has to be checked
    // before the value is taken.
    EXPECT_EQ(
        DesktopAppearance::colorSchemeOf(QVariant::fromValue(QDBusVariant(QVariant(true)))), std::nullopt);
    // An invalid variant gives no value rather than 0.
    EXPECT_EQ(DesktopAppearance::colorSchemeOf(QVariant()), std::nullopt);
}

// The portal's Settings interface as far as the appearance reads it.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Dark, the opposite of what the light theme name in the test gives, so that the portal's
    // answer can be seen to arrive.
    quint32 colorScheme = 1;

public Q_SLOTS:
    // Exported as a slot, its name and two strings form the D-Bus method, and the class info above
    // gives the interface. Another key is answered with a boolean, which colorSchemeOf() turns
    // into no value.
    QDBusVariant Read(const QString &settingsNamespace, const QString &key)
    {
        if (settingsNamespace != u"org.freedesktop.appearance"_s || key != u"color-scheme"_s)
            return QDBusVariant(QVariant(false));
        // Read() wraps the value twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(colorScheme))));
    }
};

// The appearance and the fake portal use separate connections to one private bus, so calls and
// signals really pass through the bus.
class PortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.start());
        // Held by pointer because a QDBusConnection cannot be default constructed and the bus to
        // connect to runs only from here on.
        bus = std::make_unique<QDBusConnection>(m_bus.connect(u"appearance"_s));
        ASSERT_TRUE(bus->isConnected());
    }

    void TearDown() override
    {
        // The connection is dropped while its bus is still running.
        bus.reset();
        m_bus.stop();
    }

    // Puts the fake portal on the bus.
    QDBusConnection startPortal()
    {
        QDBusConnection portalBus = m_bus.connect(u"portal"_s);
        // The object is registered before the service name, so a caller that finds the name also
        // finds the object. Failures are EXPECTs because a function that returns a value cannot
        // use ASSERT.
        EXPECT_TRUE(portalBus.registerObject(
            u"/org/freedesktop/portal/desktop"_s, &portal, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));
        return portalBus;
    }

    // Sends the change signal without touching portal.colorScheme, so Read() would still give the
    // old value: the appearance has to take the new one from the signal.
    static void announce(
        QDBusConnection &portalBus, const QString &settingsNamespace, const QString &key, quint32 value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            u"/org/freedesktop/portal/desktop"_s, u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
        signal << settingsNamespace << key << QVariant::fromValue(QDBusVariant(QVariant(value)));
        portalBus.send(signal);
    }

    FakePortal portal;
    std::unique_ptr<QDBusConnection> bus;

private:
    PrivateBus m_bus;
};

TEST_F(PortalTest, FollowsThePortalAndFallsBackOnTheThemeName)
{
    QDBusConnection portalBus = startPortal();
    QString themeName = u"Adwaita"_s;
    // The name is captured by reference, so the later assignment shows once reloadThemeName() asks
    // again.
    DesktopAppearance appearance([&themeName] { return std::optional(themeName); }, *bus);
    EXPECT_FALSE(appearance.isDark()) << "the theme's name decides until the portal answers";
    ASSERT_TRUE(processUntil([&] { return appearance.isDark(); }, 5000)) << "the portal says dark";

    // Set up after the first change to dark, so it counts only those that follow.
    QSignalSpy changes(&appearance, &DesktopAppearance::darkChanged);
    announce(portalBus, u"org.freedesktop.appearance"_s, u"accent-color"_s, 2);
    announce(portalBus, u"org.freedesktop.appearance"_s, u"color-scheme"_s, 2);
    ASSERT_TRUE(processUntil([&] { return !appearance.isDark(); }, 5000));
    EXPECT_EQ(changes.size(), 1) << "another key changes nothing";

    // The portal's preference holds over the theme's name; with none, the name as last read.
    themeName = u"Adwaita-dark"_s;
    appearance.reloadThemeName();
    EXPECT_FALSE(appearance.isDark());
    // 0 hands the decision back to the name, which was last read as "Adwaita-dark".
    announce(portalBus, u"org.freedesktop.appearance"_s, u"color-scheme"_s, 0);
    ASSERT_TRUE(processUntil([&] { return appearance.isDark(); }, 5000));
    // One change to light and one back to dark; the reload between them announced nothing.
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(PortalTest, WithoutAPortalTheThemeNameDecides)
{
    DesktopAppearance appearance([] { return std::optional(u"Arc-Dark"_s); }, *bus);
    EXPECT_TRUE(appearance.isDark());
    // Runs the event loop long enough for the bus to report that no such service exists.
    QTest::qWait(200);
    EXPECT_TRUE(appearance.isDark()) << "the failed read changes nothing";
}

}

#include "DesktopAppearanceTest.moc"
