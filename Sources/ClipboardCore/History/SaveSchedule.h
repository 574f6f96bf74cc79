#pragma once

#include <chrono>
#include <optional>

// When a debounced save runs: `delay` after the last change, yet never later than `maxWait`
// after the first change that no save has taken yet, so a steady stream of changes cannot put
// the save off for ever.
class SaveSchedule
{
public:
    using Clock = std::chrono::steady_clock;

    SaveSchedule(std::chrono::milliseconds delay, std::chrono::milliseconds maxWait);

    // A change at `now`; returns when the save is due.
    Clock::time_point changed(Clock::time_point now);
    // A save has taken the list as it is now: the next change starts a new wait.
    void saved() { m_firstUnsaved.reset(); }

private:
    std::chrono::milliseconds m_delay;
    std::chrono::milliseconds m_maxWait;
    std::optional<Clock::time_point> m_firstUnsaved;
};
