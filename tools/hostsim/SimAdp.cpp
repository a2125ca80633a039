#include "SimAdp.h"

#include <QRegularExpression>

namespace hostsim
{
namespace
{
QString Attribute(const QString& text, const QString& name)
{
    const QRegularExpression re(name + QStringLiteral("=\"([^\"]*)\""));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString Element(const QString& text, const QString& name)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}
} // namespace

QByteArray SimAdp::answer(const QByteArray& request)
{
    const QString text = QString::fromUtf8(request);
    const QString transId = Attribute(text, QStringLiteral("TransID"));
    static const QRegularExpression root(QStringLiteral("<(ValidUser|StartWIP|TransWIP|ErrWIP|PostWIP)\\b"));
    const QString kind = root.match(text).captured(1);
    note(kind.isEmpty() ? QStringLiteral("UNKNOWN") : kind + QLatin1Char(' ') + transId);
    if (m_fault == QLatin1String("silent"))
        return {};
    if (m_fault == QLatin1String("garbage"))
        return "THE SIMULATED DMS HAS NO ANSWER";
    if (kind == QLatin1String("ValidUser"))
        return validUser(text);
    if (kind == QLatin1String("StartWIP"))
        return startWip();
    if (kind == QLatin1String("TransWIP"))
        return transWip(text, transId);
    if (kind == QLatin1String("ErrWIP"))
        return errWip(transId);
    if (kind == QLatin1String("PostWIP"))
        return m_open.remove(transId) ? "<PostWIP><RtnCode>0</RtnCode></PostWIP>" : "<PostWIP><RtnCode>9</RtnCode></PostWIP>";
    return "<Error><RtnCode>99</RtnCode></Error>";
}

// A user named LOCKED is refused; any other is known.
QByteArray SimAdp::validUser(const QString& text)
{
    const QString user = Element(text, QStringLiteral("UserID"));
    const QString error = user == QLatin1String("LOCKED") ? QStringLiteral("USER IS LOCKED") : QString();
    return QStringLiteral("<ValidUser><ErrorText>%1</ErrorText><UserName>%2</UserName></ValidUser>")
        .arg(error, user.toHtmlEscaped())
        .toUtf8();
}

// Opens a journal entry under a new transaction id.
QByteArray SimAdp::startWip()
{
    const int number = ++m_next;
    const QString opened = QStringLiteral("SIM*%1*JE%2").arg(number).arg(1000 + number);
    m_open.insert(opened);
    const char* code = m_fault == QLatin1String("refuseheader") ? "4" : "0";
    return QStringLiteral("<StartWIP RtnCode=\"%1\" ErrorCode=\"0\" TransID=\"%2\"/>")
        .arg(QLatin1String(code), opened)
        .toUtf8();
}

// The detail of an open entry: its total, and an error for each line without an amount.
QByteArray SimAdp::transWip(const QString& text, const QString& transId)
{
    if (!m_open.contains(transId))
        return "<TransWIP><RtnCode>9</RtnCode></TransWIP>";
    qint64 total = 0;
    QStringList errors;
    static const QRegularExpression line(QStringLiteral("<Line [^>]*Amount=\"(-?\\d+)\"[^>]*>"));
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const qint64 amount = m.captured(1).toLongLong();
        if (amount == 0)
            errors << QStringLiteral("LINE %1 HAS NO AMOUNT").arg(Attribute(m.captured(0), QStringLiteral("Control")));
        total += amount;
    }
    m_errors.insert(transId, errors);
    return QStringLiteral("<TransWIP><RtnCode>%1</RtnCode><CreditAmt>-%2</CreditAmt><DebitAmt>%2</DebitAmt></TransWIP>")
        .arg(errors.isEmpty() ? 0 : 1)
        .arg(total)
        .toUtf8();
}

QByteArray SimAdp::errWip(const QString& transId) const
{
    QString list = QStringLiteral("<ErrWIP><ErrCnt>%1</ErrCnt>").arg(m_errors.value(transId).size());
    for (const QString& e : m_errors.value(transId))
        list += QStringLiteral("<ErrMsg>%1</ErrMsg>").arg(e.toHtmlEscaped());
    return (list + QStringLiteral("</ErrWIP>")).toUtf8();
}

} // namespace hostsim
