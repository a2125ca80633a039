/*
 * Answers the simulated host's accounting requests: it stores an uploaded table under company and
 * tag, hands it back, or builds a day's posting documents. handle() picks the path by message
 * kind, and each path ends in a REPLY message whose Code field tells the outcome. Tables and
 * registrations live in m_state, so a table has to be sent before it can be fetched, and HDR and
 * DTL must both be on file before documents are generated.
 */
#include "SimAccounting.h"

#include "SimLayouts.h"
#include "SimRecord.h"
#include "SimRules.h"
#include "platform/text/Cp1252.h"
#include "platform/vantrel/VantrelTypes.h"

using kyx::HostMessage;

namespace hostsim
{
namespace
{
// Compared with the tag after toUpper(), so an entry added here must be in capitals to be found.
const QStringList Tags = {QStringLiteral("ADP"), QStringLiteral("RR"), QStringLiteral("DEF"), QStringLiteral("HDR"),
                          QStringLiteral("DTL")};
const QString Label = QStringLiteral("<!-- Made by the simulated host (hostsim) for tests; not a real DMS document -->");

// Result is success even for a refusal, so callers must look at Code: 0 done, 1 table empty or not
// on file, 2 unknown company, 3 unknown tag or DMS.
HostMessage reply(int code, const QString& message = {})
{
    HostMessage r(QStringLiteral("REPLY"));
    r.setField(QStringLiteral("Result"), QString::number(kyx::vtSuccess));
    r.setField(QStringLiteral("Code"), QString::number(code));
    if (!message.isEmpty())
        r.setField(QStringLiteral("Message"), message);
    return r;
}

// The XML declaration has to be the very first text, so the label can come no earlier than the
// second line. The bytes are Windows-1252 because the declaration says so; change both together.
QByteArray document(const QString& body)
{
    return kyx::toCp1252(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n") + Label +
                               QStringLiteral("\r\n") + body + QStringLiteral("\r\n"));
}
} // namespace

HostMessage SimAccounting::handle(const HostMessage& request)
{
    if (request.kind() == QLatin1String("ACCTSEND"))
        return send(request);
    if (request.kind() == QLatin1String("ACCTGET"))
        return get(request);
    // Reached by every kind other than the two above; the kind itself is not checked again.
    return generate(request);
}

HostMessage SimAccounting::send(const HostMessage& request)
{
    const QString company = request.field(QStringLiteral("Company"));
    // get() raises the tag to capitals as well, so a table sent as "hdr" is found again as "HDR".
    const QString tag = request.field(QStringLiteral("Tag")).toUpper();
    HostMessage r;
    if (!m_state.companyExists(company))
        r = reply(2, QStringLiteral("COMPANY %1 IS NOT ON FILE").arg(company));
    else if (!Tags.contains(tag))
        r = reply(3, QStringLiteral("UNKNOWN ACCOUNTING TABLE %1").arg(tag));
    else if (request.body().isEmpty())
        r = reply(1, QStringLiteral("THE ACCOUNTING TABLE %1 IS EMPTY").arg(tag));
    else {
        // Reached once company, tag and body have passed, so a refused upload leaves the table
        // stored earlier as it was.
        m_state.saveAccountingTable(company, tag, request.body());
        r = reply(0);
    }
    // Refusals are logged too. The test is needed because calling an empty std::function throws.
    if (m_log)
        m_log(QStringLiteral("ACCTSEND %1 %2 -> %3").arg(company, tag, r.field(QStringLiteral("Code"))));
    return r;
}

// The company is not checked on its own: a missing table gives code 1 whatever the reason.
HostMessage SimAccounting::get(const HostMessage& request) const
{
    const QString company = request.field(QStringLiteral("Company"));
    const QString tag = request.field(QStringLiteral("Tag")).toUpper();
    const std::optional<QByteArray> table = m_state.accountingTable(company, tag);
    if (!table)
        return reply(1, QStringLiteral("NO %1 TABLE ON FILE FOR %2").arg(tag, company));
    HostMessage r = reply(0);
    r.setBody(*table);
    return r;
}

QString SimAccounting::tableValue(const QString& company, const QString& tag, int column) const
{
    const QString text = kyx::fromCp1252(m_state.accountingTable(company, tag).value_or(QByteArray()));
    // '^' ends a row and '@' parts the columns. section() counts from 0, hence the -1: in
    // "A@B@C^D@E" column 2 gives "B". A column past the end gives an empty text, but column must
    // be at least 1, as section() takes -1 for the last field.
    return text.section(QLatin1Char('^'), 0, 0).section(QLatin1Char('@'), column - 1, column - 1);
}

HostMessage SimAccounting::generate(const HostMessage& request) const
{
    const QString company = request.field(QStringLiteral("Company"));
    const QString date = request.field(QStringLiteral("Date"));
    const QString dms = request.field(QStringLiteral("DMS")).toUpper();
    HostMessage r;
    // The first check that fails decides the code. HDR and DTL need only be present; their
    // contents do not enter the documents.
    if (!m_state.companyExists(company))
        r = reply(2, QStringLiteral("COMPANY %1 IS NOT ON FILE").arg(company));
    else if (dms != QLatin1String("ADP") && dms != QLatin1String("RR"))
        r = reply(3, QStringLiteral("UNKNOWN DMS %1").arg(dms));
    else if (!m_state.accountingTable(company, QStringLiteral("HDR")) ||
             !m_state.accountingTable(company, QStringLiteral("DTL")))
        r = reply(1, QStringLiteral("NO POSTING TEMPLATES ON FILE FOR %1").arg(company));
    else {
        r = reply(0);
        QByteArray body;
        int n = 1;
        for (const QByteArray& doc : documents(company, date, dms)) {
            // The documents are joined without separators, so the reader has to cut the body by
            // Length1 to Length6. The sizes are byte counts of the encoded text, and an empty
            // document still gets its field, with length 0.
            r.setField(QStringLiteral("Length%1").arg(n++), QString::number(doc.size()));
            body += doc;
        }
        r.setBody(body);
    }
    if (m_log)
        m_log(QStringLiteral("GENPOST %1 %2 %3 -> %4").arg(company, date, dms, r.field(QStringLiteral("Code"))));
    return r;
}

QList<QByteArray> SimAccounting::documents(const QString& company, const QString& date, const QString& dms) const
{
    qint64 total = 0;
    QString lines, listing;
    const QStringList controls = m_state.controls(company, {QStringLiteral("T")}, date, date);
    for (const QString& control : controls) {
        const auto t = m_state.transaction(company, control);
        // A control whose transaction is not found keeps its line with amount 0, which
        // SimAdp::transWip() then reports as an error.
        const qint64 amount = t ? rules::cents(SimRecord::fromText(t->record, 0).get(reg::EFTAmount)) : 0;
        total += amount;
        // The control is escaped here because it goes into an XML attribute; the listing below is
        // plain text and takes it as it is.
        lines += QStringLiteral("<Line Control=\"%1\" Amount=\"%2\"/>").arg(control.toHtmlEscaped()).arg(amount);
        listing += QStringLiteral("%1 %2\r\n").arg(control).arg(amount);
    }
    // %3 stands twice, so one total fills both sides: amounts of 1500 and 2500 give
    // CreditAmt=-4000 and DebitAmt=4000.
    const QString echo = QStringLiteral("<Echo>StoreNo=%1 DMSRecKey=JV%2 CreditAmt=-%3 DebitAmt=%3</Echo>")
                             .arg(company.toHtmlEscaped(), date)
                             .arg(total);
    const QByteArray hostDoc = kyx::toCp1252(
        QStringLiteral("Posting document made by the simulated host (hostsim) for %1 on %2: %3 registration(s)\r\n")
            .arg(company, date)
            .arg(controls.size()) +
        listing);
    // RR has one voucher, holding echo and lines together. The empty entries keep the places
    // fixed, so the host document is fourth for either DMS.
    if (dms == QLatin1String("RR"))
        return {QByteArray(),
                document(QStringLiteral("<JournalVoucher Sent=\"sTimeStampDates sTimeStampTimes\">%1%2</JournalVoucher>")
                             .arg(echo, lines)),
                QByteArray(), hostDoc, QByteArray(), QByteArray()};
    // Both values come out empty when the company has sent no ADP table; the documents are made
    // all the same.
    const QString user = tableValue(company, QStringLiteral("ADP"), 5).toHtmlEscaped();
    const QString password = tableValue(company, QStringLiteral("ADP"), 7).toHtmlEscaped();
    const QString credentials = QStringLiteral("<UserID>%1</UserID><Password>%2</Password>").arg(user, password);
    // The literal sTransIDs has to be replaced before sending: the peer gives out the id in its
    // StartWIP answer and finds no entry under any other text.
    return {document(QStringLiteral("<ValidUser>%1</ValidUser>").arg(credentials)),
            document(QStringLiteral("<StartWIP Company=\"%1\" Date=\"%2\">%3%4</StartWIP>")
                         .arg(company.toHtmlEscaped(), date, credentials, echo)),
            document(QStringLiteral("<TransWIP TransID=\"sTransIDs\">%1</TransWIP>").arg(lines)), hostDoc,
            document(QStringLiteral("<PostWIP TransID=\"sTransIDs\" Action=\"Remove\"/>")),
            document(QStringLiteral("<ErrWIP TransID=\"sTransIDs\"/>"))};
}

} // namespace hostsim
