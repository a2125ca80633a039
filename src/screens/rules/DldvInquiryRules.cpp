#include "screens/rules/DldvInquiryRules.h"

#include <QRegularExpression>
#include <tuple>

namespace dldv
{

const QString kNonParticipatingMsg =
    QStringLiteral("DLDV not required for the following Non-participating states\rAK, MN, NH, OK, CA, LA, NY, UT");

bool NonParticipating(const QString& stateCode)
{
    static const QStringList states = {QStringLiteral("AK"), QStringLiteral("MN"), QStringLiteral("NH"),
                                       QStringLiteral("OK"), QStringLiteral("CA"), QStringLiteral("LA"),
                                       QStringLiteral("NY"), QStringLiteral("UT")};
    return states.contains(stateCode.trimmed().toUpper());
}

QString StateCodeOfItem(const QString& item)
{
    return item.section(QLatin1Char('|'), 0, 0).trimmed();
}

namespace
{
QString digitsOnly(QString text)
{
    text.remove(QLatin1Char('/'));
    return text.trimmed();
}
} // namespace

QString XOQDate(const QString& mdy)
{
    const QString d = digitsOnly(mdy);
    return d.size() < 8 ? QString() : d.left(2) + QLatin1Char('/') + d.mid(2, 2) + QLatin1Char('/') + d.mid(4);
}

QString YMDToMDY(const QString& ymd)
{
    return ymd.size() < 8 ? QString() : ymd.mid(4, 2) + ymd.mid(6, 2) + ymd.left(4);
}

QString StoredDateToMDY(const QString& stored)
{
    static const QRegularExpression slashed(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    static const QRegularExpression ymd(QStringLiteral("^\\d{8}$"));
    const QString text = stored.trimmed();
    if (const QRegularExpressionMatch m = slashed.match(text); m.hasMatch())
        return m.captured(1) + m.captured(2) + m.captured(3);
    return ymd.match(text).hasMatch() ? YMDToMDY(text) : text;
}

QString MissingFields(const TDldvRequest& request)
{
    const std::pair<QString, const char*> required[] = {
        {XOQString(request.expires), "DL Expire Date"}, {request.number, "DL Number"},
        {request.firstName, "First Name"},               {request.lastName, "Last Name"},
        {XOQString(request.dob), "DOB"},                 {request.state, "DL State"}};
    QString lines;
    for (const auto& [value, name] : required)
        if (value.trimmed().isEmpty())
            lines += QLatin1Char('\r') + QLatin1String(name) + QStringLiteral(" is missing");
    return lines;
}

QString OverlongFields(const TDldvRequest& request)
{
    const std::tuple<const QString&, const char*, int> fields[] = {
        {request.number, "DL Number", kNumberLength},
        {request.firstName, "First Name", kFirstNameLength},
        {request.middleName, "Middle Name", kMiddleNameLength},
        {request.lastName, "Last Name", kLastNameLength},
        {request.suffix, "Suffix", kSuffixLength}};
    QString lines;
    for (const auto& [value, name, length] : fields)
        if (value.trimmed().size() > length)
            lines += QStringLiteral("\r%1 is longer than %2 characters").arg(QLatin1String(name)).arg(length);
    return lines;
}

QString ConfirmationText(const TDldvRequest& request)
{
    const QStringList lines = {
        QStringLiteral("DL State :") + request.state,
        (request.idCard ? QStringLiteral("ID No :") : QStringLiteral("DL No :")) + request.number,
        QStringLiteral("DL Expiration Date :") + XOQDate(request.expires),
        QStringLiteral("First Name : ") + request.firstName,
        QStringLiteral("Middle Name : ") + request.middleName,
        QStringLiteral("Last Name  :") + request.lastName,
        QStringLiteral("Suffix :") + request.suffix,
        QStringLiteral("DOB : ") + XOQDate(request.dob)};
    return lines.join(QLatin1Char('\r'));
}

QString BuildWIDsList(const QString& memoText)
{
    static const QRegularExpression allowed(QStringLiteral("^[,0-9A-Za-z]*$"));
    QStringList lines;
    for (QString line : memoText.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!allowed.match(line).hasMatch())
            return QStringLiteral("-1");
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char(','));
}

} // namespace dldv
