#pragma once

#include "DesktopEntries.h"
#include "X11Windows.h"

#include <QString>
#include <optional>

// The application in front at capture time, as the clip records it: the active window's
// application found among the desktop entries from its _GTK_APPLICATION_ID and WM_CLASS.
class FrontmostApp
{
public:
    struct Source
    {
        // The desktop entry's Name=, else the WM_CLASS class.
        std::optional<QString> sourceApp;
        // The desktop entry id, else the WM_CLASS class.
        std::optional<QString> bundleID;
    };

    FrontmostApp(X11Windows windows, const DesktopEntries &entries);

    // Both absent when no window is active (or not on X11) or the window has no WM_CLASS.
    Source current() const;

    // `applicationId` may be empty.
    static Source forWindow(
        const QString &applicationId, const X11Windows::WmClass &wmClass, const DesktopEntries &entries);

private:
    X11Windows m_windows;
    const DesktopEntries &m_entries;
};
