#pragma once

#include "ClipboardOffer.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;
class SelectionConnection;

// Reads the clipboard on a thread and an X connection of its own, so that no owner, however it
// behaves, holds up the GUI thread. For each change of owner it asks for the formats, then for
// the formats that `plan` names one after the other, and hands the GUI thread one complete
// offer. A newer change abandons the reads of an older one, so a flood of changes leaves only the
// newest; the program's own ownership is reported without reading anything.
class ClipboardReader : public QObject
{
    Q_OBJECT

public:
    // The next format to read given what was read so far; none when the offer is complete.
    // Called on the reader's thread.
    using Plan = std::function<std::optional<QString>(const ClipboardOffer &)>;

    struct Limits
    {
        // Each request fails when its owner makes no progress for this long, as Qt's own
        // clipboard waits (a newer change ends it at once).
        int patienceMs = 5000;
        // All the data read for one change.
        qint64 maxBytes = qint64(128) << 20;
    };

    // None when there is no X display; create it on the GUI thread.
    static std::unique_ptr<ClipboardReader> start(Plan plan, Limits limits, QObject *parent = nullptr);
    static std::unique_ptr<ClipboardReader> start(Plan plan, QObject *parent = nullptr)
    {
        return start(std::move(plan), Limits {}, parent);
    }
    ~ClipboardReader() override;

    // Fills `offer` with what `plan` names, one format after the other, each by `read`, until the
    // plan names none, or a format already read or not offered.
    static void readPlanned(ClipboardOffer &offer, const Plan &plan,
        const std::function<ClipboardOffer::Read(const QString &format)> &read);

Q_SIGNALS:
    // On the GUI thread, with the newest change's offer; offers that were overtaken before the GUI
    // thread got to them are never sent.
    void offered(const std::shared_ptr<const ClipboardOffer> &offer);

private:
    ClipboardReader(
        std::unique_ptr<SelectionConnection> connection, Plan plan, Limits limits, QObject *parent);
    void run();
    void publish(std::shared_ptr<const ClipboardOffer> offer);
    void deliver();

    std::unique_ptr<SelectionConnection> m_connection;
    const Plan m_plan;
    const Limits m_limits;
    std::atomic<bool> m_stopping = false;
    QThread *m_thread = nullptr;
    std::mutex m_mutex;
    std::shared_ptr<const ClipboardOffer> m_latest;
};
