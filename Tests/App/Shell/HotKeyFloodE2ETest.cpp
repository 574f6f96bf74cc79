// The real program's hot key while other programs flood the clipboard: owners take it 3 ms apart,
// each a process of its own that quits when the next one takes over, as a script copying in a loop
// does. Every press, also one soon after the panel was closed, opens the panel.

#include "KeyTargetWindow.h"
#include "OwnerProcess.h"
#include "PasteXTestSupport.h"
#include "QuillboxE2E.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace E2E;
using HotKeyFloodE2ETest = QuillboxE2ETest;

TEST_F(HotKeyFloodE2ETest, EveryPressOpensThePanelWhileOwnersFloodTheClipboard)
{
    ASSERT_NO_FATAL_FAILURE(start());
    KeyTargetWindow front("front", "Front", QRect(100, 150, 400, 300));
    ASSERT_TRUE(makeActive(front));

    // Each owner's text ends in its number: " 2" to " 1000".
    QProcess *flood = startOwner({ "--mode", "relay", "--count", "1000", "--delay", "3",
        "UTF8_STRING=copied in a loop", "text/plain=copied in a loop" });
    ASSERT_TRUE(flood);
    int presses = 0;
    QElapsedTimer clock;
    clock.start();
    while (!flood->canReadLine() && !clock.hasExpired(60000)) {
        SCOPED_TRACE(presses);
        key(QStringLiteral("shift+super+v"));
        ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 5000)) << "the press opened nothing";
        ++presses;
        processUntil([] { return false; }, 200);
        key(QStringLiteral("Escape"));
        ASSERT_TRUE(processUntil([] { return visiblePanel() == 0; }, 5000));
        // A person's next press, soon after the close.
        processUntil([] { return false; }, 300);
    }
    ASSERT_TRUE(flood->canReadLine()) << "the flood did not end";
    EXPECT_GE(presses, 3) << "the flood ended before the presses could test it";
    // Capture kept up: the last owner's copy heads the history.
    EXPECT_TRUE(processUntil(
        [&] {
            return history().first().toObject().value(QLatin1String("content")).toString()
                == QLatin1String("copied in a loop 1000");
        },
        5000));
}

} // namespace
