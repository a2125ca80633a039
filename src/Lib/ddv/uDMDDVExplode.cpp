// ZIP and VIN explosion of the shared data module: city, state and county from a ZIP code; make, year, body,
// fuel and vehicle type from a VIN. Every value reaches SQL as a bound parameter.
#include "Lib/ddv/uDMDDV.h"

#include "Lib/validation/CDVVinAnswer.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/Clock.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <exception>

namespace
{

const QString kZipSql = QStringLiteral(
    "Select distinct ShortZip.description ShortCity, z.city, z.state, z.county, z.zipseq, CL.CityLookUp "
    "from \"zipcodes\" z "
    "left outer join  \":TBLS:lookup.db\" ShortZip "
    "on (ShortZip.tablename='ZIPOVER' and ShortZip.code=z.zipcode) "
    "left outer join  \":TBLS:CITYLOOKUP.db\" CL "
    "on (CL.City=Z.City and CL.ZipCode=z.zipcode) "
    "where z.zipcode = :ZIP");

QString TextDDVExplode(const kyx::db::Dataset& q, const char* name)
{
    const kyx::db::Field* f = q.FieldByName(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

bool IsNull(const kyx::db::Dataset& q, const char* name)
{
    const kyx::db::Field* f = q.FieldByName(QString::fromLatin1(name));
    return !f || f->IsNull();
}

qsizetype IndexOfNoCase(const QStringList& list, const QString& text)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Sets name=value in the list; an empty value removes the line.
void SetValue(QStringList& list, const QString& name, const QString& value)
{
    const QString prefix = name + u'=';
    list.removeIf([&prefix](const QString& line) { return line.startsWith(prefix, Qt::CaseInsensitive); });
    if (!value.isEmpty())
        list << prefix + value;
}

// A decoded model year as four digits; empty when it is no year.
QString FourDigitYear(const QString& year)
{
    const QString y = year.trimmed();
    bool ok = false;
    y.toInt(&ok);
    if (!ok || (y.size() != 2 && y.size() != 4 && y.size() != 1))
        return {};
    return Year4Digit(y, kyx::Today());
}

} // namespace

void TdmDDV::WireExplosions()
{
    const auto zip = [this](TCDV* s, const QString& z, QStringList& c, QString& st, QString& co, int& i) {
        exCompanyZipExplosion(s, z, c, st, co, i);
    };
    for (TCDV* engine : {&exCompany, &exOwner, &exLien, &exInsurance, &exDefault})
        engine->OnZipExplosion = zip;
    exDefault.OnVINExplosion = [this](TCDV* s, const QString& vin, QStringList& values) {
        exCompanyVINExplosion(s, vin, values);
    };
}

void TdmDDV::exCompanyZipExplosion(TCDV* Sender, const QString& aZip, QStringList& aCity, QString& aState,
                                   QString& aCounty, int& CityIndex)
{
    ExplodeZip(Sender, aZip, aCity, aState, aCounty, CityIndex);
}

void TdmDDV::ExplodeZip(TCDV* Sender, const QString& aZip, QStringList& aCity, QString& aState, QString& aCounty,
                        int& CityIndex)
{
    if (Sender && IsInTransitAndOutOfCountry && IsInTransitAndOutOfCountry(Sender)) {
        aState = QStringLiteral("XX");
        return;
    }
    if (aZip.size() < 5) {
        aCity.clear();
        aState.clear();
        aCounty.clear();
        return;
    }
    OpenZipQuery(aZip, aState);
    QString state, county;
    ReadZipCities(aCity, CityIndex, state, county);
    if (aCity.isEmpty()) {
        aState.clear();
        aCounty.clear();
        return;
    }
    aState = state;
    aCounty = county;
}

// The rows of a ZIP code (its first five characters), within the state when one is given.
void TdmDDV::OpenZipQuery(const QString& zip, const QString& state)
{
    kyx::db::Query& q = *qryZipExp;
    q.Close();
    const bool byState = !state.isEmpty();
    q.SetSQL(kZipSql + (byState ? QStringLiteral(" and z.State = :STATE") : QString()) +
             QStringLiteral(" order by z.zipseq"));
    q.ParamByName(QStringLiteral("ZIP"))->SetAsString(zip.left(5));
    if (byState)
        q.ParamByName(QStringLiteral("STATE"))->SetAsString(state);
    q.Open();
}

// The open ZIP query's cities, each once (a short name or look-up name before the city's own), with the index
// of the city chosen before; state and county are the last row's.
void TdmDDV::ReadZipCities(QStringList& cities, int& cityIndex, QString& state, QString& county)
{
    kyx::db::Query& q = *qryZipExp;
    const QString previousCity = cities.isEmpty() ? QString() : cities.first();
    cities.clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString name = !IsNull(q, "ShortCity")    ? TextDDVExplode(q, "ShortCity")
                             : !IsNull(q, "CityLookUp") ? TextDDVExplode(q, "CityLookUp")
                                                        : TextDDVExplode(q, "city");
        if (IndexOfNoCase(cities, name) < 0) {
            cities << name;
            if (!previousCity.isEmpty() && name.compare(previousCity, Qt::CaseInsensitive) == 0)
                cityIndex = int(cities.size() - 1);
        }
        state = TextDDVExplode(q, "state");
        county = TextDDVExplode(q, "county");
    }
    q.Close();
}

void TdmDDV::InitializeVinExplosion(IVinWebService* webService)
{
    try {
        m_vinExplosion.reset(); // the old facade lets go of the web component before the new one takes it
        m_vinExplosion = std::make_unique<TActiveVinExplosion>(&VinTest, &VinExploder, webService);
        if (!VinTest.Decoder().Available())
            m_host->LogError(QStringLiteral("Local VIN decoding is unavailable: ") +
                                 VinTest.Decoder().UnavailableReason(),
                             QStringLiteral("TdmDDV.InitializeVinExplosion"));
    } catch (const std::exception& e) {
        m_host->LogError(QString::fromUtf8(e.what()), QStringLiteral("TdmDDV.InitializeVinExplosion"));
    }
}

QString TdmDDV::getVinExplosionPoweredBy() const
{
    return m_vinExplosion ? m_vinExplosion->getVinExplosionPoweredBy() : QString();
}

bool TdmDDV::CheckVIN(const QString& aVIN)
{
    if (!m_vinExplosion)
        return false;
    m_vinExplosion->SetVIN(aVIN);
    return m_vinExplosion->CompletelyValid();
}

QString TdmDDV::TranslateFuelCode(const QString& fuel) const
{
    if (fuel.trimmed().isEmpty())
        return {};
    const QString code = CDVComboItems.GetCode(QStringLiteral("POLKMOTIVE"), fuel.trimmed());
    return code;
}

void TdmDDV::ExplodeVIN(TCDV*, const QString& aVIN, QStringList& aVinValueList)
{
    DoExplodeVIN(aVIN, aVinValueList);
}

void TdmDDV::exCompanyVINExplosion(TCDV* Sender, const QString& aVIN, QStringList& aVinValueList)
{
    ExplodeVIN(Sender, aVIN, aVinValueList);
}

bool TdmDDV::DoExplodeVIN(const QString& Value, QStringList& list)
{
    // Before the login has made the decoder (or when making it failed) no VIN decodes.
    const bool valid = m_vinExplosion && (m_vinExplosion->SetVIN(Value), m_vinExplosion->CompletelyValid());
    if (!valid) {
        RefuseVin(Value, list);
        return false;
    }
    const TActiveVinExplosion& v = *m_vinExplosion;
    QString make = DmvMakeCode(v.Make());
    const QString vehicleType = v.VehicleType();
    const QString year = FourDigitYear(v.Year());
    QString body = StateBodyCode(v.Body().trimmed());
    const QString fuel = TranslateFuelCode(v.Fuel());
    if (vehicleType == QLatin1String("M"))
        body = QStringLiteral("MC");
    if (make == QLatin1String("KAWK"))
        make = QStringLiteral("KAWA");
    if (body == QLatin1String("UT"))
        body = QStringLiteral("SW");
    list.clear();
    SetValue(list, QStringLiteral("Make"), make);
    SetValue(list, QStringLiteral("Year"), year);
    SetValue(list, QStringLiteral("Body"), body);
    SetValue(list, QStringLiteral("Fuel"), fuel);
    SetValue(list, QStringLiteral("VehicleType"), vehicleType);
    SetValue(list, QStringLiteral("VALID"), QStringLiteral("TRUE"));
    fLastValidatedVin = Value;
    return true;
}

void TdmDDV::RefuseVin(const QString& vin, QStringList& list)
{
    // A wrong check digit is said for each new full-length VIN (the first of a run too); a VIN whose check digit
    // is right but which finds no VIN data on this workstation is no fault of the clerk's: that is said once,
    // and the clerk types the vehicle in.
    if (m_vinExplosion && !SilentVinExp) {
        if (!m_vinExplosion->CheckSumValid()) {
            if (vin != fLastValidatedVin && vin.size() >= 17)
                MessageDlg(QStringLiteral("Invalid VIN entered. Check digit failure."), mtWarning, mbOK);
        } else if (!m_vinDataMissingSaid && VinDataMissing()) {
            m_vinDataMissingSaid = true;
            MessageDlg(QStringLiteral("VIN decoding is unavailable: the VIN data are not installed on this "
                                      "workstation. Make, year, body and fuel are not filled in from the VIN; "
                                      "enter them yourself."),
                       mtWarning, mbOK);
        }
    }
    list.clear();
    list << QStringLiteral("VALID=FALSE");
    if (VinDataMissing())
        list << kVinDecodingUnavailable; // the clerk's own make, year, body and fuel stay
    fLastValidatedVin = vin;
}

bool TdmDDV::VinDataMissing()
{
    return m_vinExplosion && m_vinExplosion->ActiveExploder() == vePolk && !VinTest.Decoder().Available();
}

// The state's make code of the decoder's make; the decoder's own when the table has none.
QString TdmDDV::DmvMakeCode(const QString& polkMake)
{
    kyx::db::Query& q = *qryTbls;
    q.Close();
    q.SetSQL(QStringLiteral("select DMVMakeCode, FullName from \"Make\" where PolkMakeCode = :MAKE"));
    q.ParamByName(QStringLiteral("MAKE"))->SetAsString(polkMake);
    q.Open();
    const QString make = q.Eof() ? polkMake : TextDDVExplode(q, "DMVMakeCode");
    q.Close();
    return make;
}

// The state's body code of the decoder's body; empty unless exactly one row names it.
QString TdmDDV::StateBodyCode(const QString& polkBody)
{
    kyx::db::Query& q = *qryTbls;
    q.SetSQL(QStringLiteral("select PABodyCode, PABodyDesc from \"Body\" where PolkBodyCode = :BODY"));
    q.ParamByName(QStringLiteral("BODY"))->SetAsString(polkBody);
    q.Open();
    QString body;
    if (q.RecordCount() == 1)
        body = TextDDVExplode(q, "PABodyCode");
    q.Close();
    return body;
}
