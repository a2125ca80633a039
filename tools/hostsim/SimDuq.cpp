/*
 * Turns a comma-separated list of numbers into made-up deal lines and not-found lines. Each number
 * is classed by its first character alone; SimulatedDealLine() then lists the fields as pairs of
 * name and value, and CommaText() joins them into one line. Nothing is looked up or kept, so the
 * same number gives the same line each time.
 */
#include "SimDuq.h"

#include <QList>
#include <QPair>

namespace hostsim
{

namespace
{

QString Quoted(const QString& value)
{
    // SIM FLEET, INC has to be quoted, or its comma would split the field in two. A quote inside a
    // value is doubled: A"B becomes "A""B".
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u' ') && !value.contains(u'='))
        return value;
    return u'"' + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

QString CommaText(const QList<QPair<QString, QString>>& pairs)
{
    QStringList items;
    // Only the value is quoted, not the whole item of name and value.
    for (const auto& [name, value] : pairs)
        items << name + u'=' + Quoted(value);
    return items.join(u',');
}

} // namespace

QString SimulatedDealLine(const QString& number)
{
    const bool lease = number.startsWith(u'L', Qt::CaseInsensitive);
    // A list rather than a map, so that the fields keep this order. Number l123456789 gives
    // control number L1234567 and a lease with an owner count of 3, a lessor and an empty co-buyer
    // name.
    QList<QPair<QString, QString>> d{
        {QStringLiteral("Source"), QStringLiteral("HOSTSIM SIMULATED DEAL")},
        {QStringLiteral("DealNumber"), number},
        {QStringLiteral("ControlNumber"), number.left(8).toUpper()},
        {QStringLiteral("IsLeaseDeal"), lease ? QStringLiteral("True") : QStringLiteral("False")},
        {QStringLiteral("BuyerType"), QStringLiteral("I")},
        {QStringLiteral("BuyerLastName"), lease ? QStringLiteral("LESSEE") : QStringLiteral("BUYER")},
        {QStringLiteral("BuyerFirstName"), QStringLiteral("SIMULATED")},
        {QStringLiteral("BuyerCompany"), QStringLiteral("SIM FLEET, INC")},
        {QStringLiteral("BuyerAddress"), QStringLiteral("100 SIM STREET")},
        {QStringLiteral("BuyerCity"), QStringLiteral("HARRISBURG")},
        {QStringLiteral("BuyerState"), QStringLiteral("PA")},
        {QStringLiteral("BuyerZip"), QStringLiteral("17101-0000")},
        {QStringLiteral("CoBuyerLastName"), lease ? QString() : QStringLiteral("COBUYER")},
        {QStringLiteral("OwnerCount"), lease ? QStringLiteral("3") : QStringLiteral("2")},
        {QStringLiteral("OwnerType"), lease ? QStringLiteral("L") : QStringLiteral("I")},
        {QStringLiteral("LessorName"), lease ? QStringLiteral("SIM LEASING TRUST") : QString()},
        {QStringLiteral("VIN"), QStringLiteral("1HGCM82633A004352")},
        {QStringLiteral("ModelYear"), QStringLiteral("2003")},
        {QStringLiteral("Odometer"), QStringLiteral("12345")},
        {QStringLiteral("SaleDate"), QStringLiteral("2026-01-15")},
        {QStringLiteral("TradeAllowance"), QStringLiteral("1500.10")},
        {QStringLiteral("TradePayoff"), QStringLiteral("250.25")},
        {QStringLiteral("InsAgentNumber"), QStringLiteral("AG-100-7")},
    };
    return CommaText(d);
}

DuqAnswer SimulatedDealImport(const QString& numbers)
{
    DuqAnswer answer;
    // The input "D100,,X200, l300" gives deal lines for D100 and l300 and one exception line for
    // X200; the empty part is dropped and the blank before l300 trimmed.
    for (const QString& raw : numbers.split(u',', Qt::SkipEmptyParts)) {
        const QString id = raw.trimmed();
        if (id.startsWith(u'X', Qt::CaseInsensitive))
            answer.exceptions += id.toUtf8() + "|DEAL NOT FOUND (SIMULATED)\r\n";
        else
            answer.resultList += SimulatedDealLine(id).toUtf8() + "\r\n";
    }
    return answer;
}

} // namespace hostsim
