/*
 * Turns one record text into one answer. The answer method checks the state code, reads the record
 * with the memo section its kind needs, remembers the company for the handlers and passes the
 * record to the one for its kind. Handlers write into the request and finish through accepted or
 * refused, usually after stamp has named the answer in the packed data. The fault settings are
 * applied last, to the finished answer, so whatever a handler changed in the state stays changed.
 */
#include "SimRules.h"

#include "SimLayouts.h"
#include "platform/text/Clock.h"

#include <QTime>

namespace hostsim
{

namespace rules
{

// No check digit is worked out, so an invented VIN passes if its characters fit; small letters
// fail.
bool validVin(const QString& vin)
{
    if (vin.size() != 17)
        return false;
    for (QChar c : vin) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z') && c != QLatin1Char('I') &&
                            c != QLatin1Char('O') && c != QLatin1Char('Q');
        if (!digit && !letter)
            return false;
    }
    return true;
}

// A text such as "12.50" does not convert and counts as 0.
qint64 cents(const QString& digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

QString escapePacked(const QString& text)
{
    QString out;
    for (QChar c : text) {
        // The "=" is escaped as well, so that every "=" in the result starts an escape: "$"
        // becomes "=24" and "~" becomes "=7E".
        if (QStringLiteral("$^%=~").contains(c))
            out += QStringLiteral("=%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString joinName(const QString& first, const QString& middle, const QString& last)
{
    QStringList parts;
    for (const QString& p : {first, middle, last}) {
        if (!p.isEmpty())
            parts << p;
    }
    return parts.join(QLatin1Char(' '));
}

// With lengths 5 and 5, "JOHN SMITH" gives "JOHN*" and "SMITH". Text beyond both lengths is
// dropped.
QPair<QString, QString> splitField(const QString& text, int firstLength, int secondLength)
{
    QString first = text.left(firstLength), second = text.mid(firstLength, secondLength);
    // A shorter first part has no continuation, so its last blank needs no mark.
    if (first.size() == firstLength && first.endsWith(QLatin1Char(' ')))
        first.back() = QLatin1Char('*');
    if (second.size() > 1 && second.startsWith(QLatin1Char(' ')))
        second.front() = QLatin1Char('*');
    return {first, second};
}

QString today()
{
    return kyx::Today().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace rules

SimRules::SimRules(SimState& state, QString stateCode) : m_state(state), m_stateCode(std::move(stateCode)) {}

SimAnswer SimRules::answer(const QString& record)
{
    // Read without a memo section at first, because the kind that decides it is part of this
    // field.
    const QString stateCode = SimRecord::fromText(record, 0).get(StateCode);
    if (stateCode.size() != m_stateCode.size() + 2 || !stateCode.startsWith(m_stateCode))
        return {true, QStringLiteral("RECORD STATE CODE %1 IS NOT FOR THIS HOST").arg(stateCode)};
    const QString kind = stateCode.right(2);
    const int memo = kind == QLatin1String("01") ? reg::Memo : kind == QLatin1String("02") ? inq::Memo : 0;
    SimRecord r = SimRecord::fromText(record, memo);
    m_company = r.get(CompanyCode);
    if (!m_state.companyExists(m_company))
        return {true, QStringLiteral("COMPANY %1 IS NOT ON FILE").arg(m_company)};
    SimAnswer result;
    if (kind == QLatin1String("01"))
        result = registration(r);
    else if (kind == QLatin1String("02"))
        result = inquiry(r);
    else if (kind == QLatin1String("04"))
        result = recoverList(r);
    else if (kind == QLatin1String("07"))
        result = inventoryAction(r);
    else
        return {true, QStringLiteral("UNKNOWN RECORD KIND %1").arg(kind)};
    // Error packets hold no record to change. The same memo section is used again so that a "$" in
    // the memo does not split it.
    if (m_wrongControl && !result.errorPacket && (memo == reg::Memo || memo == inq::Memo)) {
        SimRecord wrong = SimRecord::fromText(result.text, memo);
        wrong.set(kind == QLatin1String("01") ? reg::Control : inq::Reference, QStringLiteral("99999999"));
        result.text = wrong.toText();
    }
    return applyRefusalFault(result, kind, memo);
}

SimAnswer SimRules::applyRefusalFault(const SimAnswer& answer, const QString& kind, int memo) const
{
    if (m_refusalFault.isEmpty() || answer.errorPacket)
        return answer;
    // Starts from the handler's answer, so the host's fields remain and only the result and
    // messages change. A fault meant for another kind leaves the answer alone.
    SimRecord r = SimRecord::fromText(answer.text, memo);
    if (m_refusalFault == QLatin1String("heldwid") && kind == QLatin1String("01"))
        return refused(r, QStringLiteral("R"),
                       {QStringLiteral("TRANSACTION HELD - dropped WID FOR %1").arg(r.get(reg::VehVIN))});
    if (m_refusalFault == QLatin1String("refused") && kind == QLatin1String("01"))
        return refused(r, QStringLiteral("1"),
                       {QStringLiteral("9001 REGISTRATION REFUSED BY THE SIMULATED HOST FOR %1").arg(r.get(reg::VehVIN))});
    if (m_refusalFault == QLatin1String("dldvrefused") && kind == QLatin1String("02")) {
        r.set(TransType, QStringLiteral("DLDV"));
        return refused(r, QStringLiteral("1"),
                       {QStringLiteral("0104ENO DRIVER RECORD FOUND FOR %1").arg(r.get(inq::MakeReq)),
                        QStringLiteral("0104GCHECK THE NUMBER AND THE STATE OF THE LICENSE")});
    }
    return answer;
}

SimAnswer SimRules::accepted(SimRecord& r, const QString& code, const QStringList& messages) const
{
    r.set(TransStat, code);
    // Writes all message fields, also the empty ones, so no message sent in with the request comes
    // back.
    for (int i = 0; i < MessageCount; ++i)
        r.set({MessageSection, i + 1}, messages.value(i).left(MessageWidth));
    return {false, r.toText()};
}

// A refusal is still a record, not an error packet; only the code tells it from an acceptance.
SimAnswer SimRules::refused(SimRecord& r, const QString& code, const QStringList& messages) const
{
    return accepted(r, code, messages);
}

// The first "~" group of the packed data names the answer: state/company/date/time/key/kind/. Its sixth
// "/"-separated word is the record kind the program checks.
void SimRules::stamp(SimRecord& r, Pos section9, const QString& kind, const QString& key) const
{
    // Splitting an empty text still gives one element, so the first group exists.
    QStringList groups = r.get(section9).split(QLatin1Char('~'));
    groups[0] =
        QStringList{m_stateCode, m_company, rules::today(), kyx::Now().toString(QStringLiteral("HHmmss")),
                    key,         kind,      QString()}
            .join(QLatin1Char('/'));
    r.set(section9, groups.join(QLatin1Char('~')));
}

} // namespace hostsim
