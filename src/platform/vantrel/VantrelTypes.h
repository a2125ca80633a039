#pragma once
// Results, session modes and the record answer of the host-communication library. The ordinal values are
// part of the contract: callers log them and compare them as numbers.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kyx
{

// Result of a host call, one byte.
enum TVantrelReturn : quint8 {
    vtSuccess = 0,       // the call did what it was asked (a session is open, a password was updated)
    vtGoodPacket = 1,    // the host answered a record
    vtErrorPacket = 2,   // the host answered an error text instead of a record
    vtUserAbort = 3,     // the user cancelled
    vtFailure = 4,       // the call could not be made: no host, no session, or the host refused it
    vtTransmitError = 5, // the request could not be sent (or was refused before sending)
    vtReceiveError = 6,  // no usable answer: time-out, dropped connection, garbled or over-long answer
    vtPasswordOK = 7,    // the password was accepted
};

// How a session is opened.
enum TSessionMode : quint8 {
    smOriginateAttended = 0,
    smOriginateUnattended = 1,
    smListen = 2,
    smPasswordUpdate = 3,
};

// The longest record the host session exchanges (single-byte characters), in both directions.
constexpr int VantrelMaxRecord = 4095;

// The outcome of one record exchange, as a value: the host's record (vtGoodPacket) or its error text
// (vtErrorPacket) in `text`, exactly as the host sent it; for any other result `text` is empty and `reason`
// says why there is no answer.
struct VantrelAnswer {
    TVantrelReturn result = vtFailure;
    QByteArray text;
    QString reason;
};

// Terminal name the host session passes with every exchange.
inline constexpr char VantrelTerminal[] = "T01";

// Readable name of a result ("vtGoodPacket"), for logs and messages.
const char* vantrelReturnName(TVantrelReturn value);

// True when value is one of the eight results.
constexpr bool isVantrelReturn(int value)
{
    return value >= vtSuccess && value <= vtPasswordOK;
}

} // namespace kyx
