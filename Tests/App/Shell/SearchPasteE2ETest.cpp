// The real program's search field and command-sheet filter paste what the clipboard holds
// without ever asking the clipboard's owner, so an owner that never answers cannot freeze the
// panel.

#include "OwnerProcess.h"
#include "PasteXTestSupport.h"
#include "QtPrinters.h"
#include "QuillboxE2E.h"
#include "XSession.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace E2E;
using SearchPasteE2ETest = QuillboxE2ETest;

TEST_F(SearchPasteE2ETest, PastesTheReadTextAndNeverAsksTheOwner)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The search field's text, by its own copy.
    const auto searchText = [this] {
        key(QStringLiteral("ctrl+a"));
        key(QStringLiteral("ctrl+c"));
        return clipboardText();
    };

    // An owner that answers nothing, not even its formats; the reader gives it up.
    QProcess *owner = startOwner({ "--mode", "silent", "--report", "UTF8_STRING=never answered" });
    ASSERT_TRUE(owner);
    ASSERT_TRUE(waitForLog("marked concealed: the owner did not answer", 1, 10000)) << m_log.toStdString();
    const QByteArray readerRequests = owner->readAll();

    key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000)) << m_log.toStdString();
    key(QStringLiteral("ctrl+v"));
    key(QStringLiteral("shift+Insert"));
    xdotool({ QStringLiteral("type"), QStringLiteral("typed") });
    EXPECT_EQ(searchText(), QStringLiteral("typed")) << "nothing pasted, and the panel went on";
    // The field's copy is a clip like any other.
    ASSERT_TRUE(waitForLog("quillbox.capture: captured")) << m_log.toStdString();
    owner->waitForReadyRead(500);
    EXPECT_EQ(QString::fromLatin1(owner->readAll()), QString())
        << "asked the owner after the reader's " << readerRequests.count("request") << " requests";
    session().stop(owner);

    // Another program's text replaces the selection, then the program's own copy pastes too.
    copy(QStringLiteral("words from elsewhere"));
    ASSERT_TRUE(waitForLog("quillbox.capture: captured", 2)) << m_log.toStdString();
    key(QStringLiteral("ctrl+a"));
    key(QStringLiteral("ctrl+v"));
    EXPECT_EQ(searchText(), QStringLiteral("words from elsewhere"));
    ASSERT_TRUE(waitForLog("quillbox.capture: captured", 3)) << m_log.toStdString();
    key(QStringLiteral("Right"));
    key(QStringLiteral("shift+Insert"));
    const QString twice = QStringLiteral("words from elsewherewords from elsewhere");
    EXPECT_EQ(searchText(), twice);

    // The command sheet's filter holds the typing focus while the sheet is open.
    key(QStringLiteral("Escape"));
    key(QStringLiteral("ctrl+k"));
    key(QStringLiteral("ctrl+v"));
    xdotool({ QStringLiteral("type"), QStringLiteral("!") });
    EXPECT_EQ(searchText(), twice + QStringLiteral("!"));
    // Escape clears the filter, then closes the sheet: the search field kept nothing of it.
    key(QStringLiteral("Escape"));
    key(QStringLiteral("Escape"));
    xdotool({ QStringLiteral("type"), QStringLiteral("?") });
    EXPECT_EQ(searchText(), QStringLiteral("?"));
    EXPECT_NE(visiblePanel(), 0U);
}

// A middle click pastes the primary selection, which the reader never reads: it pastes nothing.
TEST_F(SearchPasteE2ETest, AMiddleClickInTheSearchFieldNeverAsksTheOwner)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QProcess *owner
        = startOwner({ "--primary", "--mode", "silent", "--report", "UTF8_STRING=never answered" });
    ASSERT_TRUE(owner);
    key(QStringLiteral("shift+super+v"));
    quint32 panel = 0;
    ASSERT_TRUE(processUntil([&] { return (panel = visiblePanel()) != 0; }, 3000)) << m_log.toStdString();
    // In the search field, right of the magnifying glass.
    const QPoint inField = XProbe::rootGeometry(panel).topLeft() + QPoint(200, 29);
    xdotool({ QStringLiteral("mousemove"), QString::number(inField.x()), QString::number(inField.y()) });
    // The pointer rests on the field first and the button is held a moment, as by hand.
    processUntil([] { return false; }, 200);
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("2") });
    processUntil([] { return false; }, 100);
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("2") });
    xdotool({ QStringLiteral("type"), QStringLiteral("typed") });
    key(QStringLiteral("ctrl+a"));
    key(QStringLiteral("ctrl+c"));
    EXPECT_EQ(clipboardText(), QStringLiteral("typed"));
    owner->waitForReadyRead(500);
    EXPECT_EQ(QString::fromLatin1(owner->readAll()), QString());
    session().stop(owner);
}

} // namespace
