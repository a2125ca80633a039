/*
 * Judges the text of a deal record and builds the fields of the service's answer. jofDealAnswer()
 * parses the text, has problemOf() check the object, and returns one of three answers: record not
 * readable, deal refused with its reasons, or deal taken with a page address. Nothing about a deal
 * is kept between calls.
 */
#include "SimJof.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace hostsim
{
namespace
{

// The service's deal keys. The first owner's name goes under exactly one of the last two.
const QStringList& DealKeys()
{
    // The list serves two checks in problemOf(): its keys are required, and keys outside it are
    // unknown. A key added here therefore becomes mandatory at once.
    static const QStringList keys = {
        QStringLiteral("CustNo"), QStringLiteral("DealNo"), QStringLiteral("InsuranceCompanyName"), QStringLiteral("InsurancePolicyNumber"), QStringLiteral("NumberOfOwners"),
        QStringLiteral("FirstOwnerType"), QStringLiteral("FirstOwnerFirstName"), QStringLiteral("FirstOwnerMiddleName"), QStringLiteral("FirstOwnerAddressFirstLine"),
        QStringLiteral("FirstOwnerCity"), QStringLiteral("FirstOwnerCounty"), QStringLiteral("FirstOwnerState"), QStringLiteral("FirstOwnerZip"), QStringLiteral("FirstOwnerDOB"),
        QStringLiteral("FirstOwnerDLNumber"), QStringLiteral("StockNo"), QStringLiteral("VehicleColor"), QStringLiteral("VehicleFuelType"), QStringLiteral("VehicleGVW"),
        QStringLiteral("VehicleMileage"), QStringLiteral("VehicleNoOfAxles"), QStringLiteral("VehicleOdomStatus"), QStringLiteral("VehiclePreviousTitleNumber"),
        QStringLiteral("VehicleType"), QStringLiteral("VehicleUsedOrNew"), QStringLiteral("VehicleYear"), QStringLiteral("VIN"), QStringLiteral("VehiclePlateNo"),
        QStringLiteral("VehiclePurchasePrice"), QStringLiteral("ContractDate"), QStringLiteral("TradeMake"), QStringLiteral("TradeVIN"), QStringLiteral("SecondTradeVIN"),
        QStringLiteral("NumberOfLienHolders"), QStringLiteral("FirstLienId"), QStringLiteral("LienBusinessName"), QStringLiteral("FirstLienAddress"),
        QStringLiteral("FirstLienCity"), QStringLiteral("FirstLienState"), QStringLiteral("FirstLienZip"), QStringLiteral("DateOfLien"), QStringLiteral("SecondLienId"),
        QStringLiteral("SecondLienBusinessName"), QStringLiteral("SecondLienAddress"), QStringLiteral("SecondLienCity"), QStringLiteral("SecondLienState"),
        QStringLiteral("SecondLienZip"), QStringLiteral("SecondOwnerType"), QStringLiteral("SecondOwnerFirstName"), QStringLiteral("SecondOwnerMiddleName"),
        QStringLiteral("SecondOwnerLastName"), QStringLiteral("SecondOwnerAddressFirstLine"), QStringLiteral("SecondOwnerCity"), QStringLiteral("SecondOwnerState"),
        QStringLiteral("SecondOwnerCounty"), QStringLiteral("SecondOwnerZip"), QStringLiteral("SecondOwnerDOB"), QStringLiteral("SecondOwnerDLNumber"),
        QStringLiteral("DealPlateTagCode"), QStringLiteral("IsLeaseDeal"), QStringLiteral("NonResidentMilitaryIndicator")};
    return keys;
}

// Kept out of DealKeys(), whose entries are all required, while a deal may carry only one of these
// two.
const QString LastName = QStringLiteral("FirstOwnerLastName");
const QString FullName = QStringLiteral("FirstOwnerFullName");

// Why the record is refused; empty when it passes.
QString problemOf(const QJsonObject& deal)
{
    // Problems are collected rather than stopping at the first, so one fault can show twice:
    // without VehiclePurchasePrice the text holds both "MISSING" and "NOT A NUMBER", since an
    // absent value reads as empty text.
    QStringList problems;
    for (const QString& key : DealKeys())
        if (!deal.contains(key))
            problems << QStringLiteral("%1 MISSING").arg(key);
    // The two sides are equal when both keys are there or both are absent, and either case is
    // refused.
    if (deal.contains(LastName) == deal.contains(FullName))
        problems << QStringLiteral("EXACTLY ONE OF FirstOwnerLastName, FirstOwnerFullName");
    // Both iterators must belong to the same list; they do because DealKeys() returns a reference
    // to its one static list, not a copy.
    const QSet<QString> known(DealKeys().begin(), DealKeys().end());
    for (auto it = deal.begin(); it != deal.end(); ++it) {
        // An unknown key is reported once, as unknown, without a look at its value.
        if (!known.contains(it.key()) && it.key() != LastName && it.key() != FullName)
            problems << QStringLiteral("%1 UNKNOWN").arg(it.key());
        else if (!it.value().isString())
            problems << QStringLiteral("%1 NOT TEXT").arg(it.key());
    }
    // The optional group lets an empty text pass, so a date may be blank although its key must be
    // present. Only the form is tested, not the calendar.
    static const QRegularExpression isoDate(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})?$"));
    for (const QString& key : {QStringLiteral("FirstOwnerDOB"), QStringLiteral("SecondOwnerDOB"), QStringLiteral("ContractDate"), QStringLiteral("DateOfLien")})
        if (!isoDate.match(deal.value(key).toString()).hasMatch())
            problems << QStringLiteral("%1 NOT A DATE").arg(key);
    // "18500" and "18500.00" match; "18,500", "$18500", "-5" and an empty text do not.
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?$"));
    if (!number.match(deal.value(QStringLiteral("VehiclePurchasePrice")).toString()).hasMatch())
        problems << QStringLiteral("VehiclePurchasePrice NOT A NUMBER");
    if (deal.value(QStringLiteral("VIN")).toString().trimmed().isEmpty())
        problems << QStringLiteral("VIN EMPTY");
    return problems.join(QStringLiteral("; "));
}

} // namespace

// FResult tells the two failures apart: it is "False" when the record could not be read and "True"
// when it was read but refused. FIsSuccessful is "False" in both. The flags are texts, not JSON
// booleans.
QJsonObject jofDealAnswer(const QString& record, const QString& pageBase)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(record.toUtf8(), &error);
    // A JSON array parses without error, so the test for an object is needed as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {{QStringLiteral("FIsSuccessful"), QStringLiteral("False")},
                {QStringLiteral("FResult"), QStringLiteral("False")},
                {QStringLiteral("FExceptionMessages"), QStringLiteral("THE DEAL RECORD IS NOT A JSON OBJECT")}};
    const QString problem = problemOf(doc.object());
    if (!problem.isEmpty())
        return {{QStringLiteral("FIsSuccessful"), QStringLiteral("False")},
                {QStringLiteral("FResult"), QStringLiteral("True")},
                {QStringLiteral("FErrorMessage"), QStringLiteral("DEAL REFUSED: %1").arg(problem)}};
    const QString deal = doc.object().value(QStringLiteral("DealNo")).toString();
    // The deal number is percent-encoded so that it stays one path segment: "A/12" becomes
    // "A%2F12". All three values must go into a single arg() call, which replaces the markers in
    // one pass; with chained calls the "%2" inside the encoded number would be taken for a marker.
    // The random hexadecimal ending makes a repeated address for the same deal unlikely.
    return {{QStringLiteral("FIsSuccessful"), QStringLiteral("True")},
            {QStringLiteral("FResult"), QStringLiteral("True")},
            {QStringLiteral("FStatus"), QStringLiteral("0")},
            {QStringLiteral("FUrl"), QStringLiteral("%1/jof/deal/%2/%3")
                             .arg(pageBase, QString::fromLatin1(QUrl::toPercentEncoding(deal)),
                                  QString::number(QRandomGenerator::system()->generate(), 16).toUpper())}};
}

} // namespace hostsim
