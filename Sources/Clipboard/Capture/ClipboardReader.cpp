#include "ClipboardReader.h"

#include "SelectionConnection.h"
#include "SelectionTransfer.h"

#include <QThread>
#include <QtEndian>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using OwnerChange = SelectionConnection::OwnerChange;

// Steady time, so that setting the system clock neither cuts a transfer's deadline short nor
// extends it.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Each request gets the next property of a ring of its own, so that a late answer to an earlier
// request never lands where a later one looks.
constexpr int propertyRing = 32;
// The formats of one owner that are looked at; a list beyond that is cut.
constexpr qsizetype maxFormats = 1024;

// Thrown by transfer() to leave all the reads of a change at once. A failed transfer is returned
// instead, so that it is recorded in the offer and the reading goes on.
struct Interrupted
{
};

// The reads of one change. Each wait returns early when a newer change arrives (kept in
// `newer`) or the reader stops, and the change's reads are then abandoned.
class ChangeReading
{
public:
    ChangeReading(SelectionConnection &connection, const QList<quint32> &properties, int &nextProperty,
        const ClipboardReader::Limits &limits, const std::atomic<bool> &stopping,
        std::optional<OwnerChange> &newer)
        : m_connection(connection)
        , m_properties(properties)
        , m_nextProperty(nextProperty)
        , m_limits(limits)
        , m_stopping(stopping)
        , m_newer(newer)
    { }

    // None when interrupted.
    std::optional<ClipboardOffer> read(const OwnerChange &change, const ClipboardReader::Plan &plan)
    {
        ClipboardOffer offer;
        offer.changedAt = Clock::now();
        if (change.owner == 0)
            return offer;
        if (m_connection.isProgramWindow(change.owner)) {
            offer.ownedByProgram = true;
            return offer;
        }
        m_time = change.time;
        try {
            const ClipboardOffer::Read targets = transfer(m_connection.atoms({ "TARGETS" }).value(0));
            if (targets.failure) {
                offer.formatsFailure = targets.failure;
                return offer;
            }
            offer.formats = formatNames(targets.data);
            ClipboardReader::readPlanned(offer, plan, [this](const QString &format) {
                return transfer(m_connection.atoms({ format.toUtf8() }).value(0));
            });
        } catch (const Interrupted &) {
            return std::nullopt;
        }
        return offer;
    }

private:
    QStringList formatNames(const QByteArray &atomList)
    {
        QList<quint32> atoms;
        // A trailing partial atom is dropped: 10 bytes give 10 / 4 = 2 atoms.
        const qsizetype count = qMin(atomList.size() / qsizetype(sizeof(quint32)), maxFormats);
        for (qsizetype i = 0; i < count; ++i)
            atoms << qFromUnaligned<quint32>(atomList.constData() + i * sizeof(quint32));
        QStringList formats;
        for (const QByteArray &name : m_connection.atomNames(atoms)) {
            const QString format = QString::fromUtf8(name);
            if (!format.isEmpty() && !ClipboardOffer::isProtocolTarget(format) && !formats.contains(format))
                formats << format;
        }
        return formats;
    }

    // Requests one target and drives its SelectionTransfer with events until it is done or has
    // failed. Events that do not concern it leave the step at Wait, and the loop waits again.
    ClipboardOffer::Read transfer(quint32 target)
    {
        const quint32 property = m_properties[m_nextProperty];
        // The index belongs to run(), so the ring continues from one change to the next: after 31
        // comes (31 + 1) % 32 = 0.
        m_nextProperty = (m_nextProperty + 1) % int(m_properties.size());
        // Has to come before the request: data left here by a late answer from an earlier round of
        // the ring could be taken for this one's.
        m_connection.remove(property);
        m_connection.convert(target, property, m_time);
        // The transfer gets what the earlier ones left over: with a limit of 128 MiB and 100 MiB
        // already read, 28 MiB remain.
        SelectionTransfer transfer({ target, property, m_time }, m_connection.incrAtom(),
            m_limits.maxBytes - m_used, nowMs(), m_limits.patienceMs);
        for (;;) {
            // Kept at 0 or above once the deadline has passed, because run() passes a negative
            // wait to wait without a deadline.
            const auto event = m_connection.next(int(qMax<qint64>(0, transfer.deadline() - nowMs())));
            SelectionTransfer::Step step = SelectionTransfer::Step::Wait;
            if (!event) {
                step = transfer.timedOut(nowMs());
            } else if (const auto *change = std::get_if<OwnerChange>(&*event)) {
                // Stored before the throw, as run() looks here for the change to read next.
                m_newer = *change;
                throw Interrupted {};
            } else if (std::holds_alternative<SelectionConnection::Lost>(*event)) {
                throw Interrupted {};
            } else if (std::holds_alternative<SelectionConnection::Woken>(*event)) {
                if (m_stopping)
                    throw Interrupted {};
            } else if (const auto *notify = std::get_if<SelectionConnection::Notify>(&*event)) {
                step = transfer.notified(notify->target, notify->property, notify->time, nowMs());
            } else if (const auto *change = std::get_if<SelectionConnection::PropertyChange>(&*event)) {
                step = transfer.propertyChanged(change->property, change->newValue, nowMs());
            }
            // Reading replaces the step, so the checks below see the outcome of the data just
            // taken in the same pass.
            if (step == SelectionTransfer::Step::ReadProperty) {
                const SelectionConnection::Property value = m_connection.take(property, transfer.maxBytes());
                step = transfer.received(value.type, value.data, value.tooLarge, nowMs());
            }
            if (step == SelectionTransfer::Step::Done) {
                m_used += transfer.data().size();
                return { transfer.data(), std::nullopt };
            }
            if (step == SelectionTransfer::Step::Failed) {
                // An abandoned incremental transfer leaves its last chunk behind.
                m_connection.remove(property);
                return { {}, transfer.failure() };
            }
        }
    }

    // These references point into the reader and the locals of run(), so a ChangeReading must not
    // outlive the loop pass that made it.
    SelectionConnection &m_connection;
    const QList<quint32> &m_properties;
    int &m_nextProperty;
    const ClipboardReader::Limits &m_limits;
    const std::atomic<bool> &m_stopping;
    std::optional<OwnerChange> &m_newer;
    quint32 m_time = 0;
    // Bytes of the completed transfers of this change; failed ones are not counted.
    qint64 m_used = 0;
};

} // namespace

void ClipboardReader::readPlanned(ClipboardOffer &offer, const Plan &plan,
    const std::function<ClipboardOffer::Read(const QString &format)> &read)
{
    while (const std::optional<QString> format = plan ? plan(offer) : std::nullopt) {
        if (offer.reads.contains(*format) || !offer.has(*format))
            break;
        offer.reads.insert(*format, read(*format));
    }
}

std::unique_ptr<ClipboardReader> ClipboardReader::start(Plan plan, Limits limits, QObject *parent)
{
    std::unique_ptr<SelectionConnection> connection = SelectionConnection::open();
    if (!connection)
        return nullptr;
    return std::unique_ptr<ClipboardReader>(
        new ClipboardReader(std::move(connection), std::move(plan), limits, parent));
}

ClipboardReader::ClipboardReader(
    std::unique_ptr<SelectionConnection> connection, Plan plan, Limits limits, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_plan(std::move(plan))
    , m_limits(limits)
{
    // The thread starts in the body, after every member is initialised, because run() uses them
    // straight away.
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("clipboard reader"));
    m_thread->start();
}

ClipboardReader::~ClipboardReader()
{
    // The flag is set before the wake, so that the woken thread finds it set. The wait must end
    // before the members go, since run() still uses them until it returns.
    m_stopping = true;
    m_connection->wake();
    m_thread->wait();
    delete m_thread;
}

void ClipboardReader::run()
{
    QList<QByteArray> names;
    for (int i = 0; i < propertyRing; ++i)
        names << "_QUILLBOX_READ_" + QByteArray::number(i);
    const QList<quint32> properties = m_connection->atoms(names);
    int nextProperty = 0;

    std::optional<OwnerChange> pending;
    while (!m_stopping) {
        if (!pending) {
            const auto event = m_connection->next(-1);
            if (!event || std::holds_alternative<SelectionConnection::Lost>(*event))
                return;
            if (const auto *change = std::get_if<OwnerChange>(&*event))
                pending = *change;
            continue;
        }
        // Changes queued meanwhile: only the newest is read.
        while (const auto event = m_connection->next(0)) {
            if (std::holds_alternative<SelectionConnection::Lost>(*event))
                return;
            if (const auto *change = std::get_if<OwnerChange>(&*event))
                pending = *change;
        }
        // Copied out and cleared first, because the reading may put a newer change into `pending`.
        // If it does, the next pass skips the blocking wait.
        const OwnerChange change = *pending;
        pending.reset();
        ChangeReading reading(*m_connection, properties, nextProperty, m_limits, m_stopping, pending);
        if (std::optional<ClipboardOffer> offer = reading.read(change, m_plan))
            publish(std::make_shared<const ClipboardOffer>(std::move(*offer)));
    }
}

void ClipboardReader::publish(std::shared_ptr<const ClipboardOffer> offer)
{
    bool queued;
    {
        const std::lock_guard lock(m_mutex);
        // One delivery at a time is queued: it takes whichever offer is the newest by then.
        queued = m_latest != nullptr;
        // If B is published while A still waits, B replaces A and the delivery already queued
        // sends B alone.
        m_latest = std::move(offer);
    }
    if (!queued)
        QMetaObject::invokeMethod(this, &ClipboardReader::deliver, Qt::QueuedConnection);
}

void ClipboardReader::deliver()
{
    std::shared_ptr<const ClipboardOffer> offer;
    {
        const std::lock_guard lock(m_mutex);
        // Emptying the slot makes the next publish() queue a delivery again. The signal is emitted
        // after the lock is released, so a slow receiver does not block the reader in publish().
        offer.swap(m_latest);
    }
    if (offer)
        Q_EMIT offered(offer);
}
