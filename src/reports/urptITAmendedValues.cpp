// The printed values of the in-transit and amended certificates and of the MV-1005 data page, by caption.
#include "reports/udmXOQReports.h"
#include "reports/urptCertificateRules.h"
#include "reports/urptPrintoutRules.h"

using namespace certrule;

namespace
{

// Gives the value builders short access to one row and its environment. It holds references and
// copies neither, so an instance must not outlive the arguments of the function that creates it.
class V
{
public:
    V(const TReportRow& row, const TPrintoutEnv& env) : m_row(row), m_env(env) {}
    QString S(const char* field) const { return m_row.Str(QLatin1String(field)); }
    bool Null(const char* field) const { return m_row.IsNull(QLatin1String(field)); }
    QString Look(TLookupType type, const QString& code) const
    {
        // The lookup is optional: without one the code itself is printed in place of its
        // description.
        return m_env.lookup ? m_env.lookup(int(type), code) : code;
    }
    // Without a decipher function the stored text is returned as it stands.
    QString Plain(const char* field) const { return m_env.decipher ? m_env.decipher(S(field)) : S(field); }
    QString Short(const char* field) const { return printrule::ShortDate(m_row, QLatin1String(field)); }
    QString Long(const char* field) const { return printrule::LongDate(m_row, QLatin1String(field)); }
    const TReportRow& Row() const { return m_row; }
    const TPrintoutEnv& Env() const { return m_env; }

private:
    const TReportRow& m_row;
    const TPrintoutEnv& m_env;
};

// A null or empty Plate gives way to RepPlate. Both in-transit pages go through here, so they show
// the same plate.
QString Plate(const V& v)
{
    return v.Null("Plate") || v.S("Plate").isEmpty() ? v.S("RepPlate") : v.S("Plate");
}

// The agent block: the host's lines on a WID certificate, else the company's.
void AgentBlock(const V& v, QMap<QString, QString>& p)
{
    // Names and street lines are cut to 45 characters. An empty second address line is left out so
    // that no gap prints, and the telephone number is blanked for a WID certificate.
    const TPrintoutEnv& e = v.Env();
    p[QStringLiteral("AGENT NAME:")] = e.agentName.left(45);
    QStringList lines{e.agentAddr1.left(45)};
    if (!e.agentAddr2.isEmpty())
        lines << e.agentAddr2.left(45);
    lines << e.agentCSZ;
    p[QStringLiteral("agent address")] = lines.join(QLatin1Char('\n'));
    p[QStringLiteral("TELEPHONE NUMBER:")] = e.isWID ? QString() : printrule::PhoneText(e.agentPhone);
}

QString ApplicantName(const V& v)
{
    // The first field decides: if it is empty, "None" prints even when the second holds text.
    // Otherwise the two are joined with nothing between them, and the 45-character limit applies
    // to the joined text.
    if (v.S("OwnLocAddress1").isEmpty())
        return QStringLiteral("None");
    return (v.S("OwnLocAddress1") + v.S("OwnLocAddress2")).left(45);
}

// The deal's WID, the vehicle, its cardboard plate and where it goes.
void ITPage1Vehicle(const V& v, QMap<QString, QString>& p)
{
    // The grouped number and the text under the barcode both derive from this one field, so they
    // cannot disagree.
    const QString wid = v.S("Certificate");
    p[QStringLiteral("WID:")] = GroupWID(wid);
    p[QStringLiteral("WID Barcode Text")] = WIDHumanReadable(wid);
    // The title number prints when VehPrevTitleNum reads PA in any case; for other values the
    // caption stays in the map with an empty text.
    p[QStringLiteral("PA TITLE NUMBER:")] =
        v.S("VehPrevTitleNum").toUpper() == QLatin1String("PA") ? v.S("OutOfStateTitle") : QString();
    p[QStringLiteral("VIN:")] = v.S("VehVIN");
    p[QStringLiteral("MAKE:")] = v.S("VehMake");
    p[QStringLiteral("BODY TYPE:")] = v.S("VehBody");
    p[QStringLiteral("MODEL YEAR:")] = v.S("VehYear");
    p[QStringLiteral("CARDBOARD PLATE NO:")] = Plate(v);
    p[QStringLiteral("DATE PLATE ISSUED:")] = v.Long("PlateIssueDate");
    p[QStringLiteral("DATE PLATE EXPIRES:")] = v.Long("PlateExpDate");
    p[QStringLiteral("DESTINATION STATE:")] = v.S("Lien2State");
    p[QStringLiteral("TITLE DOC CODE:")] = v.S("OwnChg2");
    p[QStringLiteral("DIN:")] = v.S("Dealer");
}

// The applicant and co-applicant with their licences, the address and the insurance.
void ITPage1Applicants(const V& v, const TReportRow& row, QMap<QString, QString>& p)
{
    p[QStringLiteral("APPLICANT NAME:")] = ApplicantName(v);
    p[QStringLiteral("DL# / BUS ID:")] = v.Plain("OwnSupp2");
    // The licence states are where the Owner page keeps them: the lienholders' address lines share the older
    // columns, and an ID issuing state must never print a lienholder's address.
    p[QStringLiteral("ID ISSUING STATE:")] = v.S("Own1LicState");
    // Built as "LAST,FIRST MIDDLE"; trimming removes the blank left by a missing middle name.
    p[QStringLiteral("CO APPLICANT NAME:")] =
        (v.S("Own2LastName") + QLatin1Char(',') + v.S("Own2FirstName") + QLatin1Char(' ') + v.S("OwnA2MiddleName"))
            .trimmed()
            .left(45);
    // With no co-applicant the pieces give ", ", which trims to a lone comma. It is cleared so
    // that the line prints empty.
    if (p[QStringLiteral("CO APPLICANT NAME:")] == QLatin1String(","))
        p[QStringLiteral("CO APPLICANT NAME:")].clear();
    p[QStringLiteral("CO DL# / BUS ID:")] = v.Plain("Own2Id");
    p[QStringLiteral("CO ID ISSUING STATE:")] = v.S("Own2LicState");
    // Trimming the joined lines removes blank lines at either end of the address but keeps those
    // in the middle.
    p[QStringLiteral("APPLICANT ADDRESS:")] = OwnerAddressLines(row).join(QLatin1Char('\n')).trimmed();
    const QString insCode = v.S("InsCode");
    // An empty code is not looked up; InsuranceName then receives an empty company name along with
    // the code and the agent.
    p[QStringLiteral("INSURANCE COMPANY NAME:")] =
        printrule::InsuranceName(insCode, insCode.isEmpty() ? QString() : v.Look(ltInsCo, insCode), v.S("InsAgent"));
    p[QStringLiteral("POLICY NUMBER:")] = v.S("InsAgentNo");
    p[QStringLiteral("POLICY EFFECTIVE DATE:")] = v.Long("InsEffDate");
    p[QStringLiteral("POLICY EXPIRATION DATE:")] = v.Long("InsExpDate");
}

} // namespace

// The helpers fill one map under distinct captions, so their order does not matter. A caption used
// twice would overwrite the earlier value. Captions are the keys, so their punctuation and case
// are part of the contract with the reader of the map.
QMap<QString, QString> ITPage1Values(const TReportRow& row, const TPrintoutEnv& env)
{
    const V v(row, env);
    QMap<QString, QString> p;
    ITPage1Vehicle(v, p);
    AgentBlock(v, p);
    ITPage1Applicants(v, row, p);
    return p;
}

QMap<QString, QString> ITPage2Values(const TReportRow& row, const TPrintoutEnv& env)
{
    const V v(row, env);
    QMap<QString, QString> p;
    p[QStringLiteral("EXPIRY:")] = FormatWordDate(row.Date(QStringLiteral("PlateExpDate")));
    p[QStringLiteral("VALID:")] = FormatWordDate(row.Date(QStringLiteral("PlateIssueDate")));
    p[QStringLiteral("PLATE:")] = Plate(v);
    p[QStringLiteral("VIN:")] = v.S("VehVIN");
    p[QStringLiteral("TYPE:")] = v.S("VehBody");
    p[QStringLiteral("WID:")] = GroupWID(v.S("Certificate"));
    // TradeModel replaces the make unless it is null, whereas MAKE: on page one is taken from
    // VehMake in every case.
    p[QStringLiteral("YR/MAKE:")] =
        v.S("VehYear") + QLatin1Char(' ') + (v.Null("TradeModel") ? v.S("VehMake") : v.S("TradeModel"));
    p[QStringLiteral("Owner")] = printrule::ITOwnerBlock(row);
    // The page numbers come from the environment, not from the row, so the caller has to set them
    // for each page.
    p[QStringLiteral("page counter")] = PageCounter(env.source, env.idxPageNo, env.maxPageNo);
    return p;
}

// ---- amended ----------------------------------------------------------------------------------------------

namespace
{

// Returns a position counted from 1: the keys "", "", "A" give 3. An empty list or one of blanks
// gives 1, so callers never see 0.
int FirstKeyPosition(const QStringList& keys)
{
    for (int i = 0; i < keys.size(); ++i)
        if (!keys[i].isEmpty())
            return i + 1;
    return 1;
}

// Gives the address before the correction, in four lines. An empty second address line is kept as
// a blank one. The same fields serve owner and lessee; AmendedPage1Values decides under which
// caption the text goes.
QString BeforeAddress(const V& v)
{
    QString text = v.S("OwnDwellAddr2") + QLatin1Char('\n') + v.S("Own1TimeCity");
    text += QLatin1Char('\n') + v.S("OwnDwellCity") + QStringLiteral(", ") + v.S("OwnDwellState") + QLatin1Char('/') +
            v.S("OwnLocCounty");
    return text + QLatin1Char('\n') + FormatZip(v.S("OwnDwellZIP"));
}

// A field may hold the word BLANK to stand for nothing. The match is exact and in capitals; other
// text passes unchanged.
QString Unblank(const QString& text)
{
    return text == QLatin1String("BLANK") ? QString() : text;
}

// One side is filled and the other is not: for a lease correction the owner reads "None" with an
// empty address, and otherwise the lessee does. The owner's address lines carry labels, the
// lessee's do not.
void CorrectedBlocks(const V& v, bool isLease, QMap<QString, QString>& p)
{
    // The marker in LeaseMailAddress also governs the owner block: it empties the text after
    // "Address 2: " while the label stays.
    const bool blank = v.S("LeaseMailAddress") == QLatin1String("BLANK");
    p[QStringLiteral("Corrected Owner Name/Code:")] =
        isLease ? QStringLiteral("None") : v.S("OwnLocAddress1") + v.S("OwnLocAddress2");
    p[QStringLiteral("Corrected Owner Address")] =
        isLease ? QString()
                : QStringList{QStringLiteral("Address 1: ") + v.S("OwnAddress1"),
                              QStringLiteral("Address 2: ") + (blank ? QString() : v.S("OwnAddress2")),
                              QStringLiteral("City/State/Cnty: ") + v.S("OwnCity") + QStringLiteral(", ") +
                                  v.S("OwnState") + QLatin1Char('/') + v.S("OwnCounty"),
                              QStringLiteral("Zip Code: ") + v.S("OwnZip")}
                      .join(QLatin1Char('\n'));
    p[QStringLiteral("Corrected Lessee Name/Code:")] =
        isLease ? v.S("Own1TimeAddress1") + v.S("Own1TimeAddress2") : QStringLiteral("None");
    p[QStringLiteral("Corrected Lessee Address")] =
        !isLease ? QString()
                 : QStringList{v.S("LeaseAddress"), Unblank(v.S("LeaseMailAddress")),
                               v.S("LeaseCity") + QStringLiteral(", ") + v.S("LeaseState") + QLatin1Char('/') +
                                   v.S("LeaseCounty"),
                               v.S("LeaseZIP")}
                       .join(QLatin1Char('\n'));
}

// The owner names of the amended credential: the second owner joins for every plate tag code.
QString AmendedOwnerNames(const V& v)
{
    const QString last = v.S("Own1LastName"), last2 = v.S("Own2LastName");
    // Without a first name the middle name is dropped too, so it never prints alone.
    auto firstMiddle = [&](const char* first, const char* middle) {
        return v.S(first).isEmpty() ? QString() : (v.S(first) + QLatin1Char(' ') + v.S(middle)).trimmed();
    };
    // A shared last name is printed once, after both first names: "JOHN Q & MARY R DOE". If the
    // second owner has no first name, the ampersand is left out as well.
    if (last == last2) {
        QString text = firstMiddle("Own1FirstName", "OwnA1MiddleName");
        if (text.isEmpty())
            return {};
        const QString second = firstMiddle("Own2FirstName", "OwnA2MiddleName");
        if (!second.isEmpty())
            text += QStringLiteral(" & ") + second;
        return (text + QLatin1Char(' ') + last).trimmed();
    }
    QString text = last;
    const QString first = firstMiddle("Own1FirstName", "OwnA1MiddleName");
    if (!first.isEmpty())
        text = first + QLatin1Char(' ') + text;
    // With different last names the second owner goes on a new line after " &". Type "C" prints
    // the last-name field alone, type "I" the full name, and any other type leaves the second
    // owner out.
    if (v.S("Own2Type") == QLatin1String("C"))
        text += QStringLiteral(" &\n") + last2;
    else if (v.S("Own2Type") == QLatin1String("I"))
        text += QStringLiteral(" &\n") + v.S("Own2FirstName") + QLatin1Char(' ') + v.S("OwnA2MiddleName") +
                QLatin1Char(' ') + last2;
    return text;
}

} // namespace

namespace
{

// Picks one of four blocks: the owner's, the host's lessee text, or one of two lessee name forms.
// IsLessee decides first and also receives the host flag, which is read after it has returned
// true.
QString AmendedRegistrant(const V& v)
{
    const TReportRow& row = v.Row();
    const QString ptc = v.S("PlateTagCode");
    bool host = false;
    if (!IsLessee(row, ptc, &host)) {
        QString text = AmendedOwnerNames(v) + QLatin1Char('\n') + v.S("OwnAddress1");
        // An empty second address line is skipped, so the city follows the street without a gap.
        if (!v.S("OwnAddress2").isEmpty())
            text += QLatin1Char('\n') + v.S("OwnAddress2");
        return text + QLatin1Char('\n') + v.S("OwnCity") + QLatin1Char(' ') + v.S("OwnState") + QLatin1Char(' ') +
               FormatZip(v.S("OwnZip"));
    }
    // The lessee address is appended directly here and below, so a line break between name and
    // address has to come from LesseeAddressLines itself.
    if (host)
        return v.S("Own1TimeAddress1") + QLatin1Char(' ') + v.S("Own1TimeAddress2") + LesseeAddressLines(row);
    // The codes DR, DW and MA use the second name form. There an empty name drops the address too,
    // while the first form adds the address without that test.
    const bool form1 = !In(ptc, {"DR", "DW", "MA"});
    if (form1)
        return LesseeNamesForm1(row) + LesseeAddressLines(row);
    const QString names = LesseeNamesForm2(row);
    return names.isEmpty() ? QString() : names.trimmed() + LesseeAddressLines(row);
}

// The letters add up in the fixed order T, S, W. Code N gives "TS", and "TSW" when UnSticker is
// filled; WO gives "S". W depends on UnSticker alone, so it can stand by itself for an unlisted
// code.
QString AmendedTagInitialCode(const V& v)
{
    const QString ptc = v.S("PlateTagCode");
    QString code;
    if (In(ptc, {"N", "TX", "TR", "WX", "O", "TO", "WR"}))
        code = QStringLiteral("T");
    if (In(ptc, {"N", "O", "TO", "WO", "TX", "TR", "WX", "WR", "TS", "W", "S"}))
        code += QLatin1Char('S');
    if (!v.S("UnSticker").isEmpty())
        code += QLatin1Char('W');
    return code;
}

// Zero, empty and unreadable numbers give an empty text, caption included. Thousands separators
// make the conversion fail too: "26000" prints after its caption, "26,000" does not print. The
// value is shown as stored, not as parsed.
QString NonZero(const QString& caption, const QString& value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok && n != 0 ? caption + QStringLiteral("  ") + value : QString();
}

// The county is the lessee's when Own1Type is "L", else the owner's. Indicators 3 and 1 give the
// same wording and differ in the spaces before COUNTY; other values print nothing.
QString AmendedEmission(const V& v)
{
    const QString county = v.S("Own1Type") != QLatin1String("L") ? v.S("OwnCounty") : v.S("LeaseCounty");
    const QString text = QStringLiteral("EMISSION INSPECTION REQUIRED/DIESEL VEHICLES EXEMPT");
    if (v.S("EmisInspInd") == QLatin1String("3"))
        return text + QStringLiteral("  COUNTY: ") + county;
    if (v.S("EmisInspInd") == QLatin1String("1"))
        return text + QStringLiteral("    COUNTY: ") + county;
    return {};
}

} // namespace

QMap<QString, QString> AmendedPage1Values(const TReportRow& row, const TPrintoutEnv& env)
{
    const V v(row, env);
    // This one code steers the page: "2" puts the earlier and corrected texts on the lessee side
    // and "None" on the owner side, and other codes do the reverse. The same field is looked up
    // for the reason printed below.
    const bool isLease = v.S("OwnExempt") == QLatin1String("2");
    QMap<QString, QString> p;
    const QString wid = v.S("Certificate");
    p[QStringLiteral("WID:")] = GroupWID(wid);
    p[QStringLiteral("WID Barcode Text")] = WIDHumanReadable(wid);
    // The first 11 characters of the title number, then a dash and MultiDate. The dash prints even
    // when MultiDate is empty.
    p[QStringLiteral("Title Number:")] = v.S("TitleNum").left(11) + QLatin1Char('-') + v.S("MultiDate");
    p[QStringLiteral("Transaction:")] = v.S("OwnDwellAddr1");
    p[QStringLiteral("Processed By:")] = v.S("OwnLocCity");
    p[QStringLiteral("Processor:")] = (env.agentName + QLatin1Char('/') + v.S("Dealer")).left(45);
    p[QStringLiteral("Process Date:")] = v.Short("EmisInsExpDate");
    p[QStringLiteral("Reason For Correction:")] = v.Look(ltCorrection, v.S("OwnExempt"));
    p[QStringLiteral("Previous WID:")] = v.S("Lease1MiddleName");
    p[QStringLiteral("Original Transaction Type:")] = v.S("OwnDwellAddr1");
    p[QStringLiteral("Original Title Release Date:")] = v.Short("SafetyInspDate");
    p[QStringLiteral("Original Transaction Process Date:")] = v.Short("EmisInspDate");
    p[QStringLiteral("Original Deposit Date:")] = v.Short("Lien2Date");
    // The earlier name is spread over three fields and joined without separators. Like the
    // address, it belongs to whichever party was corrected.
    const QString before = v.S("Lien1Supp") + v.S("Lien2Supp") + v.S("TradeToName");
    p[QStringLiteral("Original Owner Name/Code:")] = isLease ? QStringLiteral("None") : before;
    p[QStringLiteral("Original Lessee Name/Code:")] = isLease ? before : QStringLiteral("None");
    p[QStringLiteral("Original Owner Address")] = isLease ? QString() : BeforeAddress(v);
    p[QStringLiteral("Original Lessee Address")] = isLease ? BeforeAddress(v) : QString();
    p[QStringLiteral("Original Lienholder information")] = QString();
    p[QStringLiteral("Corrected Lienholder information")] = QString();
    CorrectedBlocks(v, isLease, p);
    // For rscComm the count is the position of the first filled key: "", "K" gives 2. Other
    // sources report one card.
    p[QStringLiteral("Number of registration cards printed:")] =
        env.source == rscComm ? QString::number(FirstKeyPosition(env.keyList)) : QStringLiteral("1");
    return p;
}

QMap<QString, QString> AmendedPage2Values(const TReportRow& row, const TPrintoutEnv& env)
{
    const V v(row, env);
    QMap<QString, QString> p;
    const QString ptc = v.S("PlateTagCode");
    p[QStringLiteral("EXPIRY:")] = FormatWordDate(row.Date(QStringLiteral("PlateExpDate")));
    p[QStringLiteral("VALID:")] = v.Short("EmisInsExpDate");
    // Codes T, W and TS take RepPlate and the rest take Plate. Unlike the in-transit pages, an
    // empty field has no fallback.
    p[QStringLiteral("PLATE:")] = In(ptc, {"T", "W", "TS"}) ? v.S("RepPlate") : v.S("Plate");
    p[QStringLiteral("TITLE:")] = v.S("TitleNum").left(11) + QLatin1Char(' ') + v.S("VehDoors");
    p[QStringLiteral("VIN:")] = v.S("VehVIN");
    p[QStringLiteral("YR/MAKE:")] =
        v.S("VehYear") + QLatin1Char('/') + (v.Null("TradeModel") ? v.S("VehMake") : v.S("TradeModel"));
    p[QStringLiteral("TYPE:")] = v.S("VehBody");
    p[QStringLiteral("WID:")] = GroupWID(v.S("Certificate"));
    // The map keys of the three weights end in a blank, but the caption handed to NonZero does
    // not. A lookup must use the key with the blank.
    p[QStringLiteral("REG. GROSS WT: ")] = NonZero(QStringLiteral("REG. GROSS WT:"), v.S("VehGrossWeight"));
    // Text that is no number converts to 0, so it fails the test just as zero, an empty field or a
    // negative weight does, and nothing prints.
    const QString comb = v.S("VehGrossCombWeight");
    p[QStringLiteral("COMB. GROSS WT: ")] =
        comb.trimmed().toInt() >= 1 ? QStringLiteral("COMB. GROSS WT: ") + comb : QString();
    p[QStringLiteral("UNLADEN WEIGHT: ")] = NonZero(QStringLiteral("UNLADEN WEIGHT:"), v.S("VehEmptyWeight"));
    const QString vclass = v.S("VehicleClass");
    p[QStringLiteral("CLASS:")] =
        In(vclass, {"TK", "TT"}) ? QStringLiteral("CLASS: ") + vclass : QString();
    p[QStringLiteral("emission")] = AmendedEmission(v);
    const QString lease1 = v.S("Lease1Character");
    // An empty field and ten zeros both mean no brands; the caption and the text are then left
    // empty together.
    const bool brands = !lease1.isEmpty() && lease1 != QLatin1String("0000000000");
    p[QStringLiteral("TITLE BRANDS:")] = brands ? QStringLiteral("TITLE BRANDS:") : QString();
    // The lookup code is "R", the first ten brand characters and the third and fourth of
    // Lease2Character: "1000000000" with "ABCD" gives "R1000000000CD".
    p[QStringLiteral("Brands")] =
        brands ? v.Look(ltbrand, QStringLiteral("R") + lease1.left(10) + v.S("Lease2Character").mid(2, 2)) : QString();
    p[QStringLiteral("tag-initial code")] = AmendedTagInitialCode(v);
    const int first = FirstKeyPosition(env.keyList);
    // Both numbers are one higher than in the key list, which leaves room for page one. Three keys
    // with the second as the first filled one give "3 OF 4"; a single filled key gives "2 OF 2".
    p[QStringLiteral("page counter")] = env.source == rscComm
                                            ? QStringLiteral("%1 OF %2").arg(first + 1).arg(env.keyList.size() + 1)
                                            : QStringLiteral("02 OF 02");
    p[QStringLiteral("registrant")] = AmendedRegistrant(v);
    return p;
}

// Copies the fields as stored, without environment or formatting. The manufacturer's weight is
// read from EmisOdom, while VehGrossWeight supplies the requested one, so the two must not be
// swapped by name.
QMap<QString, QString> MV1005Values(const TReportRow& row)
{
    QMap<QString, QString> p;
    const std::pair<const char*, const char*> labels[] = {{"Year:", "VehYear"},
                                                          {"Make:", "VehMake"},
                                                          {"VIN:", "VehVIN"},
                                                          {"Title Number:", "TitleNum"},
                                                          {"Manufacturer's GVWR:", "EmisOdom"},
                                                          {"Requested Registered Gross Weight:", "VehGrossWeight"}};
    for (const auto& [caption, field] : labels)
        p[QLatin1String(caption)] = row.Str(QLatin1String(field));
    return p;
}
