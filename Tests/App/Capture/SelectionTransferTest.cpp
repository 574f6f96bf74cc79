/*
 * Plays the X server's part for a single request, with the time passed in as plain milliseconds,
 * so no server and no sleeping is needed. Each call returns what the caller has to do next: wait,
 * read the property, or stop because the transfer is done or has failed. A plain answer is
 * notified() followed by received(). If the property has the incremental type, each chunk arrives
 * as propertyChanged() and then received(), until an empty chunk ends the transfer.
 */
#include "SelectionTransfer.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

// One request as the X server reports it: the owner's answer must match the request, an
// incremental transfer goes on while chunks keep coming, and every way of failing has its reason.
namespace {

using Step = SelectionTransfer::Step;

// The values only have to differ from each other. The tests use target + 1 and property + 1 as
// foreign ones, so these must stay unused as well.
constexpr quint32 target = 11;
constexpr quint32 property = 22;
constexpr quint32 requestTime = 1000;
constexpr quint32 incr = 33;
constexpr quint32 textType = 44;

// The request is made at time 0 with a patience of 1000 ms; without an answer it still waits at
// 999 and fails at 1000.
SelectionTransfer make(qint64 maxBytes = 1 << 20)
{
    return SelectionTransfer({ target, property, requestTime }, incr, maxBytes, 0, 1000);
}

// Holds the announced size the way the property carries it: four bytes in the byte order of the
// machine.
QByteArray incrSize(quint32 size)
{
    QByteArray bytes(4, '\0');
    qToUnaligned(size, bytes.data());
    return bytes;
}

} // namespace

TEST(SelectionTransfer, TakesOnlyTheAnswerToItsOwnRequest)
{
    SelectionTransfer transfer = make();
    // A late answer to an earlier request, an answer for another format, one into another property.
    EXPECT_EQ(transfer.notified(target, property, requestTime - 5, 10), Step::Wait);
    EXPECT_EQ(transfer.notified(target + 1, property, requestTime, 10), Step::Wait);
    EXPECT_EQ(transfer.notified(target, property + 1, requestTime, 10), Step::Wait);
    // A property change before the answer is not the answer either.
    EXPECT_EQ(transfer.propertyChanged(property, true, 10), Step::Wait);
    // These bytes were never asked for. They must not be kept, or data() below would not be just
    // "the text".
    EXPECT_EQ(transfer.received(textType, "stray", false, 10), Step::Wait);

    EXPECT_EQ(transfer.notified(target, property, requestTime, 20), Step::ReadProperty);
    EXPECT_EQ(transfer.received(textType, "the text", false, 20), Step::Done);
    EXPECT_EQ(transfer.data(), QByteArray("the text"));
    EXPECT_EQ(transfer.failure(), std::nullopt);
    // Nothing after the end changes it.
    EXPECT_EQ(transfer.notified(target, property, requestTime, 30), Step::Wait);
    // Far past the patience of 1000 ms, yet a finished transfer stays done and does not turn into
    // a failure.
    EXPECT_EQ(transfer.timedOut(5000), Step::Done);
}

TEST(SelectionTransfer, FollowsAnIncrementalTransferWhileChunksKeepComing)
{
    SelectionTransfer transfer = make();
    ASSERT_EQ(transfer.notified(target, property, requestTime, 0), Step::ReadProperty);
    // The four bytes are a size and not content, so they must not show up in data().
    EXPECT_EQ(transfer.received(incr, incrSize(6), false, 0), Step::Wait);
    // The reader's own deletion of the property is no chunk.
    EXPECT_EQ(transfer.propertyChanged(property, false, 10), Step::Wait);
    EXPECT_EQ(transfer.propertyChanged(property + 1, true, 10), Step::Wait);

    // Each chunk well within the patience, 2.7 s in all.
    qint64 now = 0;
    // Chunks come at 900, 1800 and 2700 ms. The whole takes longer than the patience of 1000 ms,
    // so it can only succeed if each chunk starts the wait anew.
    for (const char *chunk : { "ab", "cd", "ef" }) {
        now += 900;
        EXPECT_EQ(transfer.timedOut(now), Step::Wait);
        ASSERT_EQ(transfer.propertyChanged(property, true, now), Step::ReadProperty);
        EXPECT_EQ(transfer.received(textType, chunk, false, now), Step::Wait);
    }
    ASSERT_EQ(transfer.propertyChanged(property, true, now + 10), Step::ReadProperty);
    // A property of zero length is how the owner marks the end of an incremental transfer.
    EXPECT_EQ(transfer.received(textType, {}, false, now + 10), Step::Done);
    EXPECT_EQ(transfer.data(), QByteArray("abcdef"));
}

TEST(SelectionTransfer, FailsWithItsReason)
{
    struct Case
    {
        const char *name;
        // Takes the transfer up to its last event and returns the step of that event, which has to
        // be Failed.
        std::function<Step(SelectionTransfer &)> run;
        ReadFailure expected;
    };
    const Case cases[] = {
        { "no answer",
            [](SelectionTransfer &t) {
                EXPECT_EQ(t.timedOut(999), Step::Wait);
                return t.timedOut(1000);
            },
            ReadFailure::NoAnswer },
        { "refused", [](SelectionTransfer &t) { return t.notified(target, 0, requestTime, 5); },
            ReadFailure::Refused },
        { "stalled after a chunk",
            [](SelectionTransfer &t) {
                t.notified(target, property, requestTime, 0);
                t.received(incr, incrSize(10), false, 0);
                // The last progress is at 200, so the wait holds at 1199 and ends at 1200. As an
                // answer had begun, the reason is a stall and not a missing answer.
                t.propertyChanged(property, true, 200);
                t.received(textType, "first", false, 200);
                EXPECT_EQ(t.timedOut(1199), Step::Wait);
                return t.timedOut(1200);
            },
            ReadFailure::Stalled },
        { "property larger than the limit",
            [](SelectionTransfer &t) {
                t.notified(target, property, requestTime, 0);
                return t.received(textType, {}, true, 0);
            },
            ReadFailure::TooLarge },
        { "incremental size announced above the limit",
            [](SelectionTransfer &t) {
                t.notified(target, property, requestTime, 0);
                // One byte above the limit of 16 is enough to fail before any chunk is read.
                return t.received(incr, incrSize(17), false, 0);
            },
            ReadFailure::TooLarge },
        { "chunks beyond the limit",
            [](SelectionTransfer &t) {
                t.notified(target, property, requestTime, 0);
                t.received(incr, incrSize(4), false, 0);
                t.propertyChanged(property, true, 1);
                // The owner announced 4 bytes but sends 10, which is accepted as it is below 16.
                // The second chunk makes 20 and fails, so the bytes received are counted whatever
                // was announced.
                EXPECT_EQ(t.received(textType, "0123456789", false, 1), Step::Wait);
                t.propertyChanged(property, true, 2);
                return t.received(textType, "0123456789", false, 2);
            },
            ReadFailure::TooLarge },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectionTransfer transfer = make(16);
        EXPECT_EQ(c.run(transfer), Step::Failed);
        EXPECT_EQ(transfer.failure(), c.expected);
        // What had arrived is dropped on failure: the stalled case had already received "first".
        EXPECT_TRUE(transfer.data().isEmpty());
    }
}
