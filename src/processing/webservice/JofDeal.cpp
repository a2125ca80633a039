/*
 * Turns a deal's columns into the JSON record the Jof service receives, fills the request around
 * it and interprets the reply. Columns are read through a callback by name, so the code does not
 * depend on a particular table. Tables of key and column pairs cover the plain copies; the Put
 * functions add the values that need a choice or a conversion. JofDealRecord gives the text
 * FillJofDealParams sends, and JofAnswer and JofDealOutcome turn the returned parameters into an
 * address or a message.
 */
#include "processing/webservice/JofDeal.h"

#include <QDate>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <iterator>

namespace
{

// A date column as the service reads it, "YYYY-MM-DD"; blank stays blank, an unreadable text goes as it is.
QString IsoDate(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression digits8(QStringLiteral("^\\d{8}$"));
    if (t.isEmpty())
        return t;
    // Eight digits are cut as year, month and day without a calendar check: "20240315" becomes
    // "2024-03-15".
    if (digits8.match(t).hasMatch())
        return t.left(4) + u'-' + t.mid(4, 2) + u'-' + t.mid(6, 2);
    // Month comes before day, so "03/04/2024" gives "2024-03-04".
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("MM/dd/yyyy"), QStringLiteral("M/d/yyyy")}) {
        // The two extra characters let the eight-character pattern "M/d/yyyy" take a ten-character
        // date such as "12/25/2024". The sections then cut off a time: "3/5/2024 10:00" is
        // shortened to "3/5/2024 1", then to "3/5/2024", and ends as "2024-03-05".
        const QDate d = QDate::fromString(t.left(format.size() + 2).section(u' ', 0, 0).section(u'T', 0, 0), format);
        if (d.isValid())
            return d.toString(Qt::ISODate);
    }
    return t;
}

// Money as a plain decimal number text without trailing zeros ("15000.50" -> "15000.5"); "0" when empty or
// not a number.
QString PlainAmount(const QString& text)
{
    // The currency sign and thousands commas go first, because the pattern below accepts only
    // digits, a leading minus and one decimal point: "$15,000.50" becomes "15000.50".
    QString t = text.trimmed();
    t.remove(u'$').remove(u',');
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (!number.match(t).hasMatch())
        return QStringLiteral("0");
    // Zeros are cut only behind a decimal point, so "1000" stays whole. "12.00" shrinks to "12."
    // and then loses the point as well.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

// A key of the deal record and the column whose text it carries as it is.
struct TJofCopy {
    // UTF-16, so that the key can be used as a QStringView; the column name is converted from
    // Latin-1 when read. Both point to literals and own nothing.
    const char16_t* key;
    const char* column;
};

// The deal, its insurance and the first owner.
const TJofCopy kJofDealAndOwnerCopies[] = {
    {u"CustNo", "Own1ID"},
    {u"DealNo", "Control"},
    {u"InsuranceCompanyName", "InsCo"},
    {u"InsurancePolicyNumber", "InsPolicy"},
    {u"NumberOfOwners", "OwnNames"},
    {u"FirstOwnerType", "Own1Type"},
    {u"FirstOwnerFirstName", "Own1FirstName"},
    {u"FirstOwnerMiddleName", "OwnA1MiddleName"},
    {u"FirstOwnerAddressFirstLine", "OwnAddress1"},
    {u"FirstOwnerCity", "OwnCity"},
    {u"FirstOwnerCounty", "OwnCounty"},
    {u"FirstOwnerState", "OwnState"},
    {u"FirstOwnerZip", "OwnZIP"},
    {u"FirstOwnerDLNumber", "OwnSupp2"},
};

// The vehicle, its stock number, plate and trade-in.
const TJofCopy kJofVehicleCopies[] = {
    {u"StockNo", "EmisStationNum"},
    {u"VehicleFuelType", "VehFuel"},
    {u"VehicleGVW", "VehGrossWeight"},
    {u"VehicleMileage", "VehOdom"},
    {u"VehicleNoOfAxles", "VehAxle"},
    {u"VehicleOdomStatus", "VehOdomStatus"},
    {u"VehiclePreviousTitleNumber", "OutOfStateTitle"},
    {u"VehicleUsedOrNew", "VehicleStatus"},
    {u"VehicleYear", "VehYear"},
    {u"VIN", "VehVIN"},
    {u"VehiclePlateNo", "Plate"},
    {u"TradeMake", "TradeMake"},
    {u"TradeVIN", "TradeVIN"},
};

// The two lien holders.
const TJofCopy kJofLienCopies[] = {
    {u"NumberOfLienHolders", "LienNames"},
    {u"FirstLienId", "Lien1FirstName"},
    {u"LienBusinessName", "Lien1LastName"},
    {u"FirstLienAddress", "Lien1Address"},
    {u"FirstLienCity", "Lien1City"},
    {u"FirstLienState", "Lien1State"},
    {u"FirstLienZip", "Lien1ZIP"},
    {u"SecondLienId", "Lien2FirstName"},
    {u"SecondLienBusinessName", "Lien2LastName"},
    {u"SecondLienAddress", "Lien2Address"},
    {u"SecondLienCity", "Lien2City"},
    {u"SecondLienState", "Lien2State"},
    {u"SecondLienZip", "Lien2ZIP"},
};

// The second owner: the lessee's column when the deal names one, else the co-owner's (with the dwelling address).
struct TJofSecondOwnerCopy {
    const char16_t* key;
    const char* lesseeColumn;
    const char* ownerColumn;
};

// Only fields with a column on both sides belong here. SecondOwnerCounty, SecondOwnerDOB and
// SecondOwnerDLNumber are filled from one side only, so PutJofSecondOwner sets them itself.
const TJofSecondOwnerCopy kJofSecondOwnerCopies[] = {
    {u"SecondOwnerType", "LeaseNameType", "Own2Type"},
    {u"SecondOwnerFirstName", "LeaseFirstName", "Own2FirstName"},
    {u"SecondOwnerMiddleName", "LeaseMiddleName", "OwnA2MiddleName"},
    {u"SecondOwnerLastName", "LeaseName", "Own2LastName"},
    {u"SecondOwnerAddressFirstLine", "LeaseAddress", "OwnDwellAddr1"},
    {u"SecondOwnerCity", "LeaseCity", "OwnDwellCity"},
    {u"SecondOwnerState", "LeaseState", "OwnDwellState"},
    {u"SecondOwnerZip", "LeaseZIP", "OwnDwellZIP"},
};

QString JofText(const TJofColumn& column, const char* name)
{
    return column(QString::fromLatin1(name)).trimmed();
}

void CopyJofColumns(QJsonObject& o, const TJofColumn& column, const TJofCopy* from, const TJofCopy* to)
{
    // The end is exclusive. An empty column still writes its key, with an empty text, so the set
    // of keys does not depend on the data.
    for (const TJofCopy* copy = from; copy != to; ++copy)
        o[QStringView(copy->key)] = JofText(column, copy->column);
}

void PutJofFirstOwner(QJsonObject& o, const TJofColumn& column)
{
    CopyJofColumns(o, column, std::begin(kJofDealAndOwnerCopies), std::end(kJofDealAndOwnerCopies));
    const auto c = [&column](const char* name) { return JofText(column, name); };
    // The name goes under just one of the two keys: type "I" gives FirstOwnerLastName, any other
    // type, even a blank one, FirstOwnerFullName.
    o[c("Own1Type") == u"I" ? u"FirstOwnerLastName" : u"FirstOwnerFullName"] = c("Own1LastName");
    // The date is read from Own1MiddleName, while the middle name comes from OwnA1MiddleName in
    // the copy table; the two are easily confused.
    o[u"FirstOwnerDOB"] = IsoDate(c("Own1MiddleName"));
}

void PutJofVehicle(QJsonObject& o, const TJofColumn& column)
{
    CopyJofColumns(o, column, std::begin(kJofVehicleCopies), std::end(kJofVehicleCopies));
    const auto c = [&column](const char* name) { return JofText(column, name); };
    o[u"VehicleColor"] = QString();
    o[u"VehicleType"] = c("VehBody") == u"MC" ? QStringLiteral("Motorcycle") : QString();
    // The price is read from the Warranty column and the contract date from NotaryDate. Both are
    // converted, which is why they are not in the copy table.
    o[u"VehiclePurchasePrice"] = PlainAmount(c("Warranty"));
    o[u"ContractDate"] = IsoDate(c("NotaryDate"));
    o[u"SecondTradeVIN"] = QString();
}

void PutJofLiens(QJsonObject& o, const TJofColumn& column)
{
    CopyJofColumns(o, column, std::begin(kJofLienCopies), std::end(kJofLienCopies));
    o[u"DateOfLien"] = IsoDate(JofText(column, "Lien1Date"));
}

void PutJofSecondOwner(QJsonObject& o, const TJofColumn& column)
{
    const auto c = [&column](const char* name) { return JofText(column, name); };
    // LeaseName alone decides, and it decides for every field, so one person's data is never mixed
    // with the other's. With LeaseName blank, a filled LeaseCity is ignored and OwnDwellCity is
    // sent.
    const bool lessee = !c("LeaseName").isEmpty();
    for (const TJofSecondOwnerCopy& copy : kJofSecondOwnerCopies)
        o[QStringView(copy.key)] = c(lessee ? copy.lesseeColumn : copy.ownerColumn);
    o[u"SecondOwnerCounty"] = lessee ? c("LeaseCounty") : QString();
    // For a lessee the date and the number are sent empty, not taken from the co-owner.
    o[u"SecondOwnerDOB"] = lessee ? QString() : IsoDate(c("Own2MiddleName"));
    o[u"SecondOwnerDLNumber"] = lessee ? QString() : c("Own2ID");
}

} // namespace

QJsonObject JofDealObject(const TJofColumn& column)
{
    QJsonObject o;
    PutJofFirstOwner(o, column);
    PutJofVehicle(o, column);
    PutJofLiens(o, column);
    PutJofSecondOwner(o, column);
    o[u"DealPlateTagCode"] = QStringLiteral("Regular");
    // This depends on Own1Type, whereas the second owner depends on LeaseName, so neither follows
    // from the other. The test is for a capital "L".
    o[u"IsLeaseDeal"] = JofText(column, "Own1Type").startsWith(u'L') ? QStringLiteral("Y") : QStringLiteral("N");
    o[u"NonResidentMilitaryIndicator"] = QString();
    return o;
}

QString JofDealRecord(const TJofColumn& column)
{
    return QString::fromUtf8(QJsonDocument(JofDealObject(column)).toJson(QJsonDocument::Compact));
}

void FillJofDealParams(kyx::TJOFParams& p, const TJofDealContext& context, const TJofColumn& column)
{
    const TJofLinkContext& c = context.Link;
    p.FUserId = c.UserId;
    p.FVersion = c.ProdVer;
    p.FTestRegion = kyx::ConvertBooleanToWSParam(c.Region != QLatin1String("PROD"));
    p.FShowXML = QStringLiteral("0");
    p.FStateCode = QStringLiteral("1");
    p.FCMF = c.XOQCode;
    p.FcommVersion = c.CommVer;
    // An imported deal names its dealer system: a marker of four characters ending in "D".
    const QString marker = column(QStringLiteral("MsgInd")).trimmed();
    QString enterpriseId, storeId, dms;
    // A marker "abcD" looks up "ABC", so the keys of DMSExtensions must be in upper case. Any
    // other length or last letter leaves the ids empty.
    if (marker.size() == 4 && marker.at(3).toUpper() == u'D') {
        dms = context.DMSExtensions.value(marker.left(3).toUpper());
        if (context.LoadDUQConfig)
            context.LoadDUQConfig(c.XOQCode, dms, enterpriseId, storeId);
    }
    // The enterprise id is the test here. If it is blank, all three values are replaced together,
    // even when a dealer system was found, so the request never names a system without its ids.
    if (enterpriseId.trimmed().isEmpty()) {
        enterpriseId = c.DefaultEnterpriseId;
        storeId = c.XOQCode;
        dms = QStringLiteral("Gen");
    }
    p.FEnterpriseId = enterpriseId;
    p.FStoreId = storeId;
    p.FDMS = dms;
    p.FCustomerType = QStringLiteral("XOQ");
    p.FVIN = column(QStringLiteral("VehVIN")).trimmed();
    p.FTransactionFields = JofDealRecord(column);
    p.FJOFUserId = c.StateCode + u'_' + c.XOQCode + c.UserId;
    p.FDealerId = c.StateCode + u'_' + c.XOQCode;
    p.FReturnUnchangedDeals = QStringLiteral("True");
    // The queue follows the same exact "PROD" test as FTestRegion above; the two must stay in
    // step.
    p.FOutputQueueGid = c.Region == QLatin1String("PROD") ? context.OutputQueueProd : context.OutputQueueTest;
    p.FDirectJOF = false;
}

TJofAnswer JofAnswer(const kyx::TJOFParams& p)
{
    TJofAnswer answer;
    const QString address = p.FUrl.trimmed();
    // An address takes precedence: once there is one, the success flags and messages are not
    // looked at.
    if (!address.isEmpty()) {
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // Only a web address with a host is passed on. One with another scheme, or with none,
        // becomes an error text that shows it.
        if (url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty())
            answer.Address = address;
        else
            answer.Error = QStringLiteral("The Jof service returned an address that cannot be opened: %1").arg(address);
        return answer;
    }
    // The two checks are independent, so a reply can yield both an information and an error text.
    if (!p.FIsSuccessful && !p.FErrorMessage.trimmed().isEmpty())
        answer.Information = p.FErrorMessage;
    if (!p.FResult && !p.FExceptionMessages.trimmed().isEmpty())
        answer.Error = p.FExceptionMessages;
    return answer;
}

TJofDealOutcome JofDealOutcome(const kyx::TJOFParams& p)
{
    // The fixed error is added only when nothing else would be shown, and FMessages counts as
    // something shown.
    TJofDealOutcome outcome = JofAnswer(p);
    // A deal the service did not take is never passed over in silence (the gateway shows its own messages).
    if (outcome.Address.isEmpty() && outcome.Information.isEmpty() && outcome.Error.isEmpty() &&
        p.FMessages.trimmed().isEmpty())
        outcome.Error = QStringLiteral("The Jof service did not accept the deal.");
    return outcome;
}
