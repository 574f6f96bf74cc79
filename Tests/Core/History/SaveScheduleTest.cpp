#include "SaveSchedule.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = SaveSchedule::Clock;

// The times the saves run for changes at `changes` (milliseconds from the start), as the store's
// timer runs them: a save runs when it is due and no change came before.
std::vector<std::chrono::milliseconds> saveTimes(const std::vector<std::chrono::milliseconds> &changes)
{
    const Clock::time_point start;
    SaveSchedule schedule(1000ms, 2000ms);
    std::vector<std::chrono::milliseconds> saves;
    std::optional<Clock::time_point> due;
    for (const std::chrono::milliseconds change : changes) {
        if (due && *due <= start + change) {
            saves.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(*due - start));
            schedule.saved();
        }
        due = schedule.changed(start + change);
    }
    if (due)
        saves.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(*due - start));
    return saves;
}

}

TEST(SaveSchedule, SavesAQuietSecondAfterTheLastChangeButNeverMoreThanTwoSecondsLate)
{
    const struct
    {
        const char *name;
        std::vector<std::chrono::milliseconds> changes;
        std::vector<std::chrono::milliseconds> saves;
    } rows[] = {
        { "OneChange", { 0ms }, { 1000ms } },
        { "ABurst", { 0ms, 200ms, 400ms }, { 1400ms } },
        { "ChangesAfterAQuietSave", { 0ms, 3000ms, 3500ms }, { 1000ms, 4500ms } },
        // A copy every 0.8 s for 10 s: without the bound, a single save after the last one.
        { "ACopyEvery800ms",
            { 0ms, 800ms, 1600ms, 2400ms, 3200ms, 4000ms, 4800ms, 5600ms, 6400ms, 7200ms, 8000ms, 8800ms,
                9600ms },
            { 2000ms, 4400ms, 6800ms, 9200ms, 10600ms } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::chrono::milliseconds> saves = saveTimes(row.changes);
        EXPECT_EQ(saves, row.saves);
        // No change waits more than 2 s for the save that takes it.
        for (const std::chrono::milliseconds change : row.changes) {
            const auto taken = std::lower_bound(saves.begin(), saves.end(), change);
            ASSERT_NE(taken, saves.end());
            EXPECT_LE(*taken - change, 2000ms);
        }
    }
}
