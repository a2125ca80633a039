/*
 * Picks the answer to one XML request by matching text, without an XML parser. answer() pulls out
 * the fields, logs them and then goes through a fixed sequence of cases, the password first and
 * the not-found reply last, so the first case that fits decides. Deal() and Customer() are tied
 * together by their codes: the customer numbers and finance source in a deal reply can be asked
 * for in a later request.
 */
#include "SimAws.h"

#include <QRegularExpression>

namespace hostsim
{
namespace
{
// Takes the first element that has a bare opening tag and no child elements. A missing element and
// an empty one both come back as an empty string, so callers can't tell them apart.
QString ElementSimAws(const QString& text, const QString& name)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString Unescaped(QString text)
{
    // The ampersand has to go last: "&amp;lt;" must end as "&lt;", but decoding it first would
    // carry on to "<".
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QByteArray Result(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Result>") + body +
            QStringLiteral("</Result>\r\n"))
        .toUtf8();
}

QByteArray Deal(const QString& deal)
{
    // Deal 9001 is a lease, so its institute code repeats the finance source F77; deal 1001 leaves
    // that element empty.
    const bool lease = deal.startsWith(QLatin1Char('9'));
    const QString fields =
        QStringLiteral("<VehicleSales><ErrorCode>0</ErrorCode><ErrorMessage></ErrorMessage><DealNo>%1</DealNo>"
                       "<VIN>1HGCM82633A004352</VIN><Year>2024</Year><Make>HONDA</Make><Model>ACCORD, EX-L</Model>"
                       "<ContractDate>2026-03-05</ContractDate><CashPrice>28450.00</CashPrice>"
                       "<CustNo>5001</CustNo><CoCustNo>5002</CoCustNo><FinanceSource>F77</FinanceSource>"
                       "<FinInstituteCode>%2</FinInstituteCode><Name1>SMITH JR, JOHN A</Name1>"
                       "<CoName1>SMITH, MARY</CoName1><Age>3</Age></VehicleSales>")
            .arg(deal, lease ? QStringLiteral("F77") : QString());
    return Result(fields);
}

QByteArray Customer(const QString& item)
{
    // 3*F77 gives KEYSTONE AUTO FINANCE F77, 4*5002 the co-buyer named in Deal(), and any other
    // item the buyer.
    const bool company = item.startsWith(QLatin1String("3*"));
    const QString code = item.mid(2);
    const QString name = company ? QStringLiteral("KEYSTONE AUTO FINANCE %1").arg(code)
                                 : code == QLatin1String("5002") ? QStringLiteral("SMITH, MARY")
                                                                 : QStringLiteral("SMITH JR, JOHN A");
    return Result(QStringLiteral("<Customer><ErrorCode>0</ErrorCode><Name1>%1</Name1><Address>100 MARKET ST</Address>"
                                 "<City>HARRISBURG</City><State>PA</State><ZipOrPostalCode>17101</ZipOrPostalCode>"
                                 "</Customer>")
                      .arg(name.toHtmlEscaped()));
}
} // namespace

QByteArray SimAws::answer(const QByteArray& request) const
{
    const QString text = QString::fromUtf8(request);
    const bool item = text.contains(QLatin1String("<Get>"));
    const QString object = ElementSimAws(text, QStringLiteral("Object"));
    const QString group = Unescaped(ElementSimAws(text, QStringLiteral("Group")));
    const QString selection =
        Unescaped(ElementSimAws(text, item ? QStringLiteral("ItemId") : QStringLiteral("Selection")));
    // Written before any check, so refused and unknown requests are in the log too.
    note(QStringLiteral("%1 %2 %3 %4").arg(item ? QStringLiteral("Get") : QStringLiteral("GetSet"), object, group,
                                           selection));
    if (ElementSimAws(text, QStringLiteral("Password")) != QLatin1String("51694ECB28"))
        return Result(QStringLiteral("<ErrorCode>401</ErrorCode><ErrorMessage>INVALID PRODUCT PASSWORD</ErrorMessage>"));
    if (item && object == QLatin1String("Customer"))
        return Customer(selection);
    // Group and selection play no part in this answer.
    if (object == QLatin1String("PRIVLIBFinanceInsurance"))
        return Result(QStringLiteral("<PRIVLIBFinanceInsurance><HostItemID>01*DNA</HostItemID><Contents>DEMO MOTORS"
                                     "</Contents></PRIVLIBFinanceInsurance><PRIVLIBFinanceInsurance><HostItemID>02*DNA"
                                     "</HostItemID><Contents>PA DEALER 12345</Contents></PRIVLIBFinanceInsurance>"));
    // The quotes must be decoded by now or the pattern fails. No match leaves the capture empty,
    // which ends in the same error 400 as an empty deal number.
    static const QRegularExpression dealId(QStringLiteral("^WITH ID = \"([^\"]*)\" \\|\\|1$"));
    const QString deal = dealId.match(selection).captured(1);
    if (object != QLatin1String("VehicleSales") || deal.isEmpty())
        return Result(QStringLiteral("<ErrorCode>400</ErrorCode><ErrorMessage>UNKNOWN REQUEST</ErrorMessage>"));
    if (deal.startsWith(QLatin1String("SILENT")))
        return {};
    if (deal.startsWith(QLatin1String("JUNK")))
        return QByteArray(400, '#');
    if (deal.startsWith(QLatin1String("ERR")))
        return Result(QStringLiteral("<ErrorCode>5</ErrorCode><ErrorMessage>DEAL FILE LOCKED</ErrorMessage>"));
    // at(0) needs at least one character; the isEmpty() test above has already turned an empty
    // deal number away.
    if (group.compare(QLatin1String("SALES"), Qt::CaseInsensitive) == 0 && deal.at(0).isDigit())
        return Deal(deal);
    return Result(QStringLiteral("<ErrorCode>0</ErrorCode>"));
}

} // namespace hostsim
