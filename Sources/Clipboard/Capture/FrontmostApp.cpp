/*
 * Names the application of the active window. current() collects the window's properties and
 * forWindow() turns them into a source, preferring a desktop entry to the bare window class.
 */
#include "FrontmostApp.h"

// `entries` is kept by reference and must outlive this object.
FrontmostApp::FrontmostApp(X11Windows windows, const DesktopEntries &entries)
    : m_windows(windows)
    , m_entries(entries)
{ }

FrontmostApp::Source FrontmostApp::current() const
{
    const auto window = m_windows.activeWindow();
    if (!window)
        return {};
    const auto wmClass = m_windows.wmClass(*window);
    if (!wmClass)
        return {};
    // A missing application id is passed on as an empty string; only a missing WM_CLASS ends the
    // search.
    return forWindow(m_windows.gtkApplicationId(*window).value_or(QString()), *wmClass, m_entries);
}

FrontmostApp::Source FrontmostApp::forWindow(
    const QString &applicationId, const X11Windows::WmClass &wmClass, const DesktopEntries &entries)
{
    if (const auto entry = entries.forWindow(applicationId, wmClass.instance, wmClass.className))
        return { entry->name, entry->id };
    // A window that names only its instance still names its application.
    const QString className = wmClass.className.isEmpty() ? wmClass.instance : wmClass.className;
    if (className.isEmpty())
        return {};
    return { className, className };
}
