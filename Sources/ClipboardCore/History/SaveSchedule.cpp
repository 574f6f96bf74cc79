/*
 * Works out when a debounced save is due.
 */
#include "SaveSchedule.h"

#include <algorithm>

SaveSchedule::SaveSchedule(std::chrono::milliseconds delay, std::chrono::milliseconds maxWait)
    : m_delay(delay)
    , m_maxWait(maxWait)
{ }

SaveSchedule::Clock::time_point SaveSchedule::changed(Clock::time_point now)
{
    if (!m_firstUnsaved)
        m_firstUnsaved = now;
    // Delay 500 ms, limit 2000: a change at 1800 is due at 2000, not 2300.
    return std::min(now + m_delay, *m_firstUnsaved + m_maxWait);
}
