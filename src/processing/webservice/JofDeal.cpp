#include "processing/webservice/JofDeal.h"

#include <QDate>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace
{

// A date column as the service reads it, "YYYY-MM-DD"; blank stays blank, an unreadable text goes as it is.
QString IsoDate(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression digits8(QStringLiteral("^\\d{8}$"));
    if (t.isEmpty())
        return t;
    if (digits8.match(t).hasMatch())
        return t.left(4) + u'-' + t.mid(4, 2) + u'-' + t.mid(6, 2);
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("MM/dd/yyyy"), QStringLiteral("M/d/yyyy")}) {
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
    QString t = text.trimmed();
    t.remove(u'$').remove(u',');
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (!number.match(t).hasMatch())
        return QStringLiteral("0");
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

} // namespace

QJsonObject JofDealObject(const TJofColumn& column)
{
    const auto c = [&column](const char* name) { return column(QString::fromLatin1(name)).trimmed(); };
    // The second owner is the lessee when the deal names one, else the co-owner with the dwelling address.
    const bool lessee = !c("LeaseName").isEmpty();
    const auto second = [&c, lessee](const char* lesseeColumn, const char* ownerColumn) {
        return lessee ? c(lesseeColumn) : c(ownerColumn);
    };
    QJsonObject o;
    o[u"CustNo"] = c("Own1ID");
    o[u"DealNo"] = c("Control");
    o[u"InsuranceCompanyName"] = c("InsCo");
    o[u"InsurancePolicyNumber"] = c("InsPolicy");
    o[u"NumberOfOwners"] = c("OwnNames");
    o[u"FirstOwnerType"] = c("Own1Type");
    o[u"FirstOwnerFirstName"] = c("Own1FirstName");
    o[u"FirstOwnerMiddleName"] = c("OwnA1MiddleName");
    o[c("Own1Type") == u"I" ? u"FirstOwnerLastName" : u"FirstOwnerFullName"] = c("Own1LastName");
    o[u"FirstOwnerAddressFirstLine"] = c("OwnAddress1");
    o[u"FirstOwnerCity"] = c("OwnCity");
    o[u"FirstOwnerCounty"] = c("OwnCounty");
    o[u"FirstOwnerState"] = c("OwnState");
    o[u"FirstOwnerZip"] = c("OwnZIP");
    o[u"FirstOwnerDOB"] = IsoDate(c("Own1MiddleName"));
    o[u"FirstOwnerDLNumber"] = c("OwnSupp2");
    o[u"StockNo"] = c("EmisStationNum");
    o[u"VehicleColor"] = QString();
    o[u"VehicleFuelType"] = c("VehFuel");
    o[u"VehicleGVW"] = c("VehGrossWeight");
    o[u"VehicleMileage"] = c("VehOdom");
    o[u"VehicleNoOfAxles"] = c("VehAxle");
    o[u"VehicleOdomStatus"] = c("VehOdomStatus");
    o[u"VehiclePreviousTitleNumber"] = c("OutOfStateTitle");
    o[u"VehicleType"] = c("VehBody") == u"MC" ? QStringLiteral("Motorcycle") : QString();
    o[u"VehicleUsedOrNew"] = c("VehicleStatus");
    o[u"VehicleYear"] = c("VehYear");
    o[u"VIN"] = c("VehVIN");
    o[u"VehiclePlateNo"] = c("Plate");
    o[u"VehiclePurchasePrice"] = PlainAmount(c("Warranty"));
    o[u"ContractDate"] = IsoDate(c("NotaryDate"));
    o[u"TradeMake"] = c("TradeMake");
    o[u"TradeVIN"] = c("TradeVIN");
    o[u"SecondTradeVIN"] = QString();
    o[u"NumberOfLienHolders"] = c("LienNames");
    o[u"FirstLienId"] = c("Lien1FirstName");
    o[u"LienBusinessName"] = c("Lien1LastName");
    o[u"FirstLienAddress"] = c("Lien1Address");
    o[u"FirstLienCity"] = c("Lien1City");
    o[u"FirstLienState"] = c("Lien1State");
    o[u"FirstLienZip"] = c("Lien1ZIP");
    o[u"DateOfLien"] = IsoDate(c("Lien1Date"));
    o[u"SecondLienId"] = c("Lien2FirstName");
    o[u"SecondLienBusinessName"] = c("Lien2LastName");
    o[u"SecondLienAddress"] = c("Lien2Address");
    o[u"SecondLienCity"] = c("Lien2City");
    o[u"SecondLienState"] = c("Lien2State");
    o[u"SecondLienZip"] = c("Lien2ZIP");
    o[u"SecondOwnerType"] = second("LeaseNameType", "Own2Type");
    o[u"SecondOwnerFirstName"] = second("LeaseFirstName", "Own2FirstName");
    o[u"SecondOwnerMiddleName"] = second("LeaseMiddleName", "OwnA2MiddleName");
    o[u"SecondOwnerLastName"] = second("LeaseName", "Own2LastName");
    o[u"SecondOwnerAddressFirstLine"] = second("LeaseAddress", "OwnDwellAddr1");
    o[u"SecondOwnerCity"] = second("LeaseCity", "OwnDwellCity");
    o[u"SecondOwnerState"] = second("LeaseState", "OwnDwellState");
    o[u"SecondOwnerCounty"] = lessee ? c("LeaseCounty") : QString();
    o[u"SecondOwnerZip"] = second("LeaseZIP", "OwnDwellZIP");
    o[u"SecondOwnerDOB"] = lessee ? QString() : IsoDate(c("Own2MiddleName"));
    o[u"SecondOwnerDLNumber"] = lessee ? QString() : c("Own2ID");
    o[u"DealPlateTagCode"] = QStringLiteral("Regular");
    o[u"IsLeaseDeal"] = c("Own1Type").startsWith(u'L') ? QStringLiteral("Y") : QStringLiteral("N");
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
    if (marker.size() == 4 && marker.at(3).toUpper() == u'D') {
        dms = context.DMSExtensions.value(marker.left(3).toUpper());
        if (context.LoadDUQConfig)
            context.LoadDUQConfig(c.XOQCode, dms, enterpriseId, storeId);
    }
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
    p.FOutputQueueGid = c.Region == QLatin1String("PROD") ? context.OutputQueueProd : context.OutputQueueTest;
    p.FDirectJOF = false;
}

TJofAnswer JofAnswer(const kyx::TJOFParams& p)
{
    TJofAnswer answer;
    const QString address = p.FUrl.trimmed();
    if (!address.isEmpty()) {
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty())
            answer.Address = address;
        else
            answer.Error = QStringLiteral("The Jof service returned an address that cannot be opened: %1").arg(address);
        return answer;
    }
    if (!p.FIsSuccessful && !p.FErrorMessage.trimmed().isEmpty())
        answer.Information = p.FErrorMessage;
    if (!p.FResult && !p.FExceptionMessages.trimmed().isEmpty())
        answer.Error = p.FExceptionMessages;
    return answer;
}

TJofDealOutcome JofDealOutcome(const kyx::TJOFParams& p)
{
    TJofDealOutcome outcome = JofAnswer(p);
    // A deal the service did not take is never passed over in silence (the gateway shows its own messages).
    if (outcome.Address.isEmpty() && outcome.Information.isEmpty() && outcome.Error.isEmpty() &&
        p.FMessages.trimmed().isEmpty())
        outcome.Error = QStringLiteral("The Jof service did not accept the deal.");
    return outcome;
}
