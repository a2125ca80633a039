// The socket relay to a dealer system: one plain TCP conversation, driven by the caller one step at a time.
// The stream lives on the library's thread; each step waits there with the stream's blocking calls, each wait
// bounded, while the caller waits through the exchange waiter.
#include "platform/vantrel/Vantrel.h"

#include "platform/text/SafeFile.h"
#include "platform/socket/SocketStream.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

namespace kyx
{
namespace
{
// A dealer system's answer longer than this is not an answer: the read fails rather than fill memory.
constexpr qint64 MaxRelayReply = 16 * 1024 * 1024;

// On the library's thread: the relay's answer up to the terminator, taken off what was read (buffer keeps what
// came after it), or why there is none.
bool ReadRelayUntil(SocketStream* relay, QByteArray& buffer, const QByteArray& end, int timeoutSeconds,
                    QByteArray& answer, QString& why)
{
    // The pointer is null before the first open, after a failed one and after VantrelSocketClose.
    if (!relay) {
        why = QStringLiteral("No connection to the dealer system is open.");
        return false;
    }
    // A negative time-out counts as 0, which still looks once at what has already arrived. 5
    // seconds gives 5000 ms, multiplied as 64-bit so that a large value cannot overflow.
    const QDeadlineTimer deadline(std::max(0, timeoutSeconds) * 1000LL);
    for (;;) {
        buffer += relay->take(relay->buffered().size());
        // The search covers the whole buffer, not just the new bytes, so a terminator split over
        // two reads is still found.
        const qsizetype at = buffer.indexOf(end);
        if (at >= 0) {
            // With the terminator "#", a buffer of "OK#NEXT" gives the answer "OK" and keeps
            // "NEXT" for the next call.
            answer = buffer.left(at);
            buffer.remove(0, at + end.size());
            return true;
        }
        if (buffer.size() > MaxRelayReply) {
            why = QStringLiteral("The dealer system's answer is too long.");
            return false;
        }
        // Tested only after the search, so an answer that arrived whole before the peer closed is
        // still delivered. On failure the partial bytes stay in the buffer.
        if (deadline.hasExpired() || !relay->isOpen()) {
            why = deadline.hasExpired() ? QStringLiteral("The dealer system did not answer in time.")
                                        : QStringLiteral("The dealer system closed the connection.");
            return false;
        }
        // Waits in slices of at most 250 ms, or less near the deadline: with 90 ms left it waits
        // 90.
        relay->readMore(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 250)));
    }
}

} // namespace

// Runs one step through runExchange and returns whether it succeeded. The work refers to its
// caller's local variables, so the exchange must be finished with it before this returns. When the
// exchange itself fails, the step is not noted.
bool Vantrel::relayWork(const QString& what, const std::function<bool()>& work)
{
    bool ok = false;
    if (!runExchange({what, m_attended}, [&] { ok = work(); }))
        return false;
    note(what, ok);
    return ok;
}

bool Vantrel::VantrelSocketOpen(const QString& hostAddress, int port)
{
    // The upper limit also keeps the later cast to quint16 exact: 65536 would become 0.
    if (port <= 0 || port > 65535 || hostAddress.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("No dealer system address or port is set.");
        return false;
    }
    if (!valuesFit({&hostAddress}))
        return false;
    const int timeoutMs = config().connectTimeoutMs;
    QString error;
    const bool ok = relayWork(QStringLiteral("Connecting to the dealer system %1:%2").arg(hostAddress).arg(port), [&] {
        m_relay = std::make_unique<SocketStream>();
        // Bytes left from an earlier conversation must not be taken for an answer in this one.
        m_relayBuffer.clear();
        if (m_relay->connectTo(hostAddress.trimmed(), static_cast<quint16>(port), timeoutMs))
            return true;
        // The text is copied first because the reset destroys the stream that holds it. With
        // m_relay null, later steps report that no connection is open.
        error = m_relay->errorText();
        m_relay.reset();
        return false;
    });
    // An empty error means the work gave no reason of its own, so m_lastError is left as it
    // stands.
    if (!ok && !error.isEmpty())
        m_lastError = QStringLiteral("The dealer system cannot be reached: %1").arg(error);
    return ok;
}

bool Vantrel::VantrelSocketWriteFromFile(const QString& filePath)
{
    return VantrelSocketWriteFromFileDelim(filePath, {});
}

// Reads the whole file before touching the connection, so an unreadable file sends nothing. The
// delimiter goes out once, after the last byte of the file.
bool Vantrel::VantrelSocketWriteFromFileDelim(const QString& filePath, const QString& delimiter)
{
    QByteArray bytes;
    QString why;
    if (!ReadTextFileBytes(filePath, &bytes, &why)) {
        m_lastError = QStringLiteral("The file %1 cannot be read: %2").arg(filePath, why);
        return false;
    }
    bytes += delimiter.toLatin1();
    const int timeoutMs = config().replyTimeoutMs;
    // Cleared because the same variable now tells, after the exchange, whether the relay step gave
    // a reason.
    why.clear();
    const bool ok = relayWork(QStringLiteral("Sending %1 to the dealer system").arg(QFileInfo(filePath).fileName()), [&] {
        if (!m_relay || !m_relay->isOpen()) {
            why = QStringLiteral("No connection to the dealer system is open.");
            return false;
        }
        if (!m_relay->writeAll(bytes, timeoutMs)) {
            why = m_relay->errorText();
            return false;
        }
        return true;
    });
    if (!ok && !why.isEmpty())
        m_lastError = why;
    return ok;
}

bool Vantrel::VantrelSocketReadUntilToFile(const QString& filePath, const QString& terminator, int timeoutSeconds)
{
    return VantrelSocketReadUntilToFileDelim(filePath, terminator, timeoutSeconds, terminator);
}

bool Vantrel::VantrelSocketReadUntilToFileDelim(const QString& filePath, const QString& terminator,
                                                int timeoutSeconds, const QString&)
{
    const QByteArray end = terminator.toLatin1();
    // An empty terminator would match at position 0 and give an empty answer without waiting.
    if (end.isEmpty()) {
        m_lastError = QStringLiteral("No terminator was given for the dealer system's answer.");
        return false;
    }
    QByteArray answer;
    QString why;
    const bool read = relayWork(QStringLiteral("Waiting for the dealer system's answer"), [&] {
        return ReadRelayUntil(m_relay.get(), m_relayBuffer, end, timeoutSeconds, answer, why);
    });
    // The target file has not been touched yet, so a failed read leaves an earlier one as it was.
    if (!read) {
        if (!why.isEmpty())
            m_lastError = why;
        return false;
    }
    // A folder that cannot be made shows up as a failed write below. By then the answer has left
    // the buffer, so a repeated call waits for the next one.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (!WriteFileSafely(filePath, answer, &why)) {
        m_lastError = QStringLiteral("The file %1 cannot be written: %2").arg(filePath, why);
        return false;
    }
    return true;
}

void Vantrel::VantrelSocketClose()
{
    // Does nothing while an exchange is running; the connection then stays open.
    if (!m_thread.running() || m_busy)
        return;
    // The stream is destroyed on the thread it lives on, together with its unread bytes.
    m_thread.quick([this] {
        m_relay.reset();
        m_relayBuffer.clear();
    });
}

} // namespace kyx
