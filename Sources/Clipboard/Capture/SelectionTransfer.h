#pragma once

#include "ClipboardOffer.h"

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// One request of the X11 selection protocol, from the conversion to the last byte: the owner's
// answer, and for an incremental (INCR) answer the chunks that follow. It only decides; the
// reader feeds it what the X server reports, with the time in milliseconds, and carries out each
// step it returns. An answer that does not match the request (another target, property or
// time: a stray or late reply) is ignored, and the request fails once the owner makes no
// progress for `patienceMs` or the data outgrows `maxBytes`.
class SelectionTransfer
{
public:
    struct Request
    {
        quint32 target = 0;
        quint32 property = 0;
        quint32 time = 0;
    };
    enum class Step {
        // Wait for the next event, until deadline().
        Wait,
        // Read and delete the property, then call received().
        ReadProperty,
        // data() is the owner's whole answer.
        Done,
        // failure() says why.
        Failed,
    };

    SelectionTransfer(
        const Request &request, quint32 incrType, qint64 maxBytes, qint64 now, qint64 patienceMs);

    // A SelectionNotify for the reader's window.
    Step notified(quint32 target, quint32 property, quint32 time, qint64 now);
    // A PropertyNotify of the reader's window.
    Step propertyChanged(quint32 property, bool newValue, qint64 now);
    // The property read after ReadProperty (`tooLarge`: it held more than maxBytes()).
    Step received(quint32 type, const QByteArray &bytes, bool tooLarge, qint64 now);
    // No event arrived until `now`.
    Step timedOut(qint64 now);

    qint64 deadline() const { return m_deadline; }
    // How much one property read may take.
    qint64 maxBytes() const { return m_maxBytes - m_data.size(); }
    const QByteArray &data() const { return m_data; }
    std::optional<ReadFailure> failure() const { return m_failure; }

private:
    enum class State { AwaitingAnswer, ReadingAnswer, AwaitingChunk, ReadingChunk, Finished };

    Step fail(ReadFailure failure);
    void progress(qint64 now) { m_deadline = now + m_patience; }

    const Request m_request;
    const quint32 m_incrType;
    const qint64 m_maxBytes;
    const qint64 m_patience;
    State m_state = State::AwaitingAnswer;
    qint64 m_deadline;
    QByteArray m_data;
    std::optional<ReadFailure> m_failure;
};
