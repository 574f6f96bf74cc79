#pragma once

#include "XSession.h"
#include "XStack.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

// Another program's copy by the misbehaving owner (UnrulyOwner.cpp): its arguments, then the
// formats as FORMAT=DATA. Returns once it owns the clipboard; it runs until stopped.
inline QProcess *startOwner(const QList<QByteArray> &arguments)
{
    QStringList list;
    for (const QByteArray &argument : arguments)
        list << QString::fromUtf8(argument);
    QProcess *owner = session().start(QStringLiteral(UNRULY_OWNER_PATH), list);
    if (!owner)
        return nullptr;
    const bool ready
        = processUntil([&] { return owner->canReadLine() || owner->state() != QProcess::Running; }, 10000);
    if (!ready || owner->readLine() != "ready\n") {
        ADD_FAILURE() << "the owner did not start: " << owner->readAllStandardError().toStdString();
        return nullptr;
    }
    return owner;
}
