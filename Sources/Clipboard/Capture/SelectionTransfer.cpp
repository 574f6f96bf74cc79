/*
 * Tracks one transfer as a state machine: the answer leads to a property read, and an incremental
 * one then alternates between waiting for a chunk and reading it. Event calls that do not fit the
 * current state return Wait and change nothing. Progress renews the deadline, so the patience
 * limits each pause and not the whole transfer. Success and failure both end in Finished, told
 * apart by m_failure.
 */
#include "SelectionTransfer.h"

#include <QtEndian>

SelectionTransfer::SelectionTransfer(
    const Request &request, quint32 incrType, qint64 maxBytes, qint64 now, qint64 patienceMs)
    : m_request(request)
    , m_incrType(incrType)
    , m_maxBytes(maxBytes)
    , m_patience(patienceMs)
    , m_deadline(now + patienceMs)
{ }

SelectionTransfer::Step SelectionTransfer::notified(
    quint32 target, quint32 property, quint32 time, qint64 now)
{
    // Owners answer with the request's own time; any other answer belongs to another request.
    if (m_state != State::AwaitingAnswer || target != m_request.target || time != m_request.time)
        return Step::Wait;
    // In X11 a property of 0 (None) is the owner's way of declining the conversion.
    if (property == 0)
        return fail(ReadFailure::Refused);
    if (property != m_request.property)
        return Step::Wait;
    progress(now);
    m_state = State::ReadingAnswer;
    return Step::ReadProperty;
}

SelectionTransfer::Step SelectionTransfer::propertyChanged(quint32 property, bool newValue, qint64 now)
{
    // The reader's own deletion of the property is reported too, with `newValue` false; taking it
    // for a chunk would read an empty property and end the transfer early.
    if (m_state != State::AwaitingChunk || property != m_request.property || !newValue)
        return Step::Wait;
    progress(now);
    m_state = State::ReadingChunk;
    return Step::ReadProperty;
}

SelectionTransfer::Step SelectionTransfer::received(
    quint32 type, const QByteArray &bytes, bool tooLarge, qint64 now)
{
    if (m_state != State::ReadingAnswer && m_state != State::ReadingChunk)
        return Step::Wait;
    if (tooLarge)
        return fail(ReadFailure::TooLarge);
    progress(now);
    if (m_state == State::ReadingAnswer) {
        if (type == m_incrType && type != 0) {
            // Deleting the property (done by the read) asks for the first chunk; the value is a
            // lower bound of the size.
            if (bytes.size() >= 4 && qint64(qFromUnaligned<quint32>(bytes.constData())) > m_maxBytes)
                return fail(ReadFailure::TooLarge);
            m_state = State::AwaitingChunk;
            return Step::Wait;
        }
        m_data = bytes;
        m_state = State::Finished;
        return Step::Done;
    }
    // An empty chunk ends an incremental transfer.
    if (bytes.isEmpty()) {
        m_state = State::Finished;
        return Step::Done;
    }
    // Exactly the limit still passes: with 100 allowed and 60 held, 40 more bytes fit and 41 fail.
    if (m_data.size() + bytes.size() > m_maxBytes)
        return fail(ReadFailure::TooLarge);
    m_data += bytes;
    m_state = State::AwaitingChunk;
    return Step::Wait;
}

SelectionTransfer::Step SelectionTransfer::timedOut(qint64 now)
{
    if (m_state == State::Finished)
        return m_failure ? Step::Failed : Step::Done;
    // With a deadline of 6000, 5999 still waits and 6000 fails.
    if (now < m_deadline)
        return Step::Wait;
    return fail(m_state == State::AwaitingAnswer || m_state == State::ReadingAnswer ? ReadFailure::NoAnswer
                                                                                    : ReadFailure::Stalled);
}

SelectionTransfer::Step SelectionTransfer::fail(ReadFailure failure)
{
    m_state = State::Finished;
    m_failure = failure;
    // Drops the chunks so far, so data() does not show a partial answer.
    m_data.clear();
    return Step::Failed;
}
