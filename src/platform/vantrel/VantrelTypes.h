#pragma once
// Results, session modes and the exchange buffer of the host-communication library. The ordinal values are
// part of the contract: callers log them and compare them as numbers.
#include <QtGlobal>
#include <array>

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

// The exchange buffer: one record of at most VantrelMaxRecord single-byte characters and its terminating NUL.
constexpr int VantrelRecSize = 4096;
constexpr int VantrelMaxRecord = VantrelRecSize - 1;
using TVantrelRec = std::array<char, VantrelRecSize>;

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
