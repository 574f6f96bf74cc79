/*
 * Decides at start whether this process runs or leaves the work to a copy already on the session
 * bus. claim() exports the object, then takes turns asking the bus for the name and calling
 * ShowPanel on its owner, until one of the two settles the matter. In the owner, that call arrives
 * at the exported slot and goes on as showPanelRequested().
 */
#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDebug>

namespace {

// The owner may quit between our request for the name and our call; then the name is free again.
constexpr int claimAttempts = 3;
constexpr int callTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{ }

SingleInstance::Start SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface *daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return Start::Run;
    const QString name = QString::fromLatin1(serviceName);
    const QString path = QString::fromLatin1(objectPath);
    // Before the name, so that a caller who sees the name finds the method.
    bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        // DontQueueService makes a taken name fail at once instead of putting this process in line
        // for it, and DontAllowReplacement keeps a later start from taking the name away.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = daemon->registerService(
            name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid()) {
            qWarning().noquote() << "Quillbox could not ask the session bus for its name:"
                                 << reply.error().message();
            return Start::Run;
        }
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return Start::Run;
        const QDBusMessage call = QDBusMessage::createMethodCall(
            name, path, QString::fromLatin1(serviceName), QStringLiteral("ShowPanel"));
        const QDBusMessage answer = bus.call(call, QDBus::Block, callTimeoutMs);
        if (answer.type() == QDBusMessage::ReplyMessage)
            return Start::HandedOver;
        // These two errors mean that the owner has gone, so another round can win the name. A
        // timeout or any other error ends the claim at once, without a second wait of
        // callTimeoutMs.
        if (answer.errorName() != QDBusError::errorString(QDBusError::ServiceUnknown)
            && answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return Start::OwnerNotAnswering;
    }
    return Start::OwnerNotAnswering;
}

void SingleInstance::ShowPanel()
{
    Q_EMIT showPanelRequested();
}
