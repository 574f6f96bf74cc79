#pragma once

#include <QString>
#include <QUuid>
#include <ostream>

// Readable gtest messages for Qt values.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QUuid &id, std::ostream *os) { *os << id.toString().toStdString(); }
