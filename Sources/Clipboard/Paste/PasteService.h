#pragma once

#include "KeystrokeSender.h"
#include "X11Windows.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// Finishes a paste: after the caller has put a clip on the clipboard and closed its window, types
// the paste chord into the window that was active when the panel opened, or tells the user to
// paste by hand when no keystroke can be sent. Main thread only.
class PasteService : public QObject
{
    Q_OBJECT

public:
    using ToastFunction = std::function<void(const QString &)>;
    // Puts the text the caller has just put on the clipboard on the primary selection too (as
    // the program's own write); false when there is no such text.
    using PrimaryFunction = std::function<bool()>;

    // Time for the closed window to hand the focus back before the keystroke.
    static constexpr std::chrono::milliseconds keystrokeDelay { 80 };
    // How long a re-activated target may take to become active before the keystroke goes anyway.
    static constexpr std::chrono::milliseconds activationTimeout { 500 };

    PasteService(
        X11Windows windows, KeystrokeSender keys, ToastFunction showToast, QObject *parent = nullptr);

    // For terminals that paste only the primary selection (xterm, urxvt); without it, or when it
    // fails, no keystroke is sent to them and the user is told to paste by hand.
    void setCopyToPrimary(PrimaryFunction copyToPrimary) { m_copyToPrimary = std::move(copyToPrimary); }

    // Records the active window as the paste target; call it when the panel opens. A window of
    // this program (the editor, say) is never the target: the previous target is kept.
    void rememberTarget();
    std::optional<X11Windows::WindowId> target() const { return m_target; }

    // `snippet` is the clip's quoted short label. Returns at once; the keystroke and its toast
    // follow keystrokeDelay later. Without XTEST only the "Copied …" toast is shown, at once.
    void pasteAfterClose(const QString &snippet);

    static QString pastedToast(const QString &snippet);
    static QString copiedToast(const QString &snippet);

private:
    bool isOwnWindow(X11Windows::WindowId window) const;
    void activateTargetThenType(const QString &snippet);
    void type(const QString &snippet);

    X11Windows m_windows;
    KeystrokeSender m_keys;
    ToastFunction m_showToast;
    PrimaryFunction m_copyToPrimary;
    std::optional<X11Windows::WindowId> m_target;
};
