// The printed values of both certificate pages, by caption.
#include "reports/udmXOQReports.h"
#include "reports/urptCertificateRules.h"

using namespace certrule;

namespace
{

// Reads one row for the page functions and turns codes into descriptions. It keeps references, not
// copies, so the row and the environment must outlive it; both page functions create it on the
// stack for one call.
class CertificateValues
{
public:
    CertificateValues(const TReportRow& row, const TCertificateEnv& env) : m_row(row), m_env(env) {}
    QString S(const char* field) const { return m_row.Str(QLatin1String(field)); }
    bool Null(const char* field) const { return m_row.IsNull(QLatin1String(field)); }
    QDate D(const char* field) const { return m_row.Date(QLatin1String(field)); }
    QString Look(TLookupType type, const QString& code) const
    {
        // Without a lookup function the code itself prints, so the values can be computed with no
        // database behind them.
        return m_env.lookup ? m_env.lookup(int(type), code) : code;
    }
    // Joins description and code: a code "X" described as "Text" gives "Text/X".
    QString LookSlash(TLookupType type, const char* field) const
    {
        return Look(type, S(field)) + QLatin1Char('/') + S(field);
    }

private:
    const TReportRow& m_row;
    const TCertificateEnv& m_env;
};

// An amount of a money column as the program shows money ("$#,##0.00"); empty stays empty.
QString Money(const QString& amount)
{
    // Blank must be caught here, since FormatCurrency would turn it into 0.00.
    if (amount.trimmed().isEmpty())
        return {};
    QString digits = FormatCurrency(amount);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    // The sign comes off before grouping; with it, "-123.00" would get a comma right after the
    // minus.
    if (negative)
        digits.remove(0, 1);
    // Works leftwards from the decimal point, so an insertion does not shift the positions still
    // to come: "1234567.50" has its point at 7, commas go in at 4 and 1, and the result is
    // "1,234,567.50".
    for (qsizetype i = digits.indexOf(QLatin1Char('.')) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

// Takes LeaseMailState whenever it is not null, then VehPrevTitleNum. Null there prints "None",
// while "PA" in upper or lower case prints nothing.
QString StateOfOrigin(const CertificateValues& v)
{
    if (!v.Null("LeaseMailState"))
        return v.S("LeaseMailState");
    if (v.Null("VehPrevTitleNum"))
        return QStringLiteral("None");
    return v.S("VehPrevTitleNum").toUpper() != QLatin1String("PA") ? v.S("VehPrevTitleNum") : QString();
}

// The owner as the host's answer names it. An answer without that line leaves the owner of the deal to print:
// "None" would tell the clerk and the applicant that the deal has no owner.
QString OwnerName(const CertificateValues& v, const TReportRow& row)
{
    QString name;
    // OwnLocAddress1 alone decides whether the host's answer is used; the two parts are joined
    // without a separator and a "/" part is skipped.
    if (!v.S("OwnLocAddress1").isEmpty()) {
        for (const char* field : {"OwnLocAddress1", "OwnLocAddress2"})
            if (Given(v.S(field)))
                name += v.S(field);
        return name.left(48);
    }
    // OwnerNames may break the line after the "&" and leave a double blank for an empty middle
    // name; both become one blank here, as the name has a single line on page 1.
    name = OwnerNames(row).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
    return name.isEmpty() ? QStringLiteral("None") : name.left(48);
}

// Gives three lines to match the three-line block of the layout: description and code, agent
// number, then the two dates. An invalid date leaves its side of the dash empty.
QString Insurance(const CertificateValues& v)
{
    if (v.S("InsCode").isEmpty())
        return QStringLiteral("None");
    return v.LookSlash(ltInsCo, "InsCode") + QLatin1Char('\n') + v.S("InsAgentNo") + QLatin1Char('\n') +
           FormatWordDate(v.D("InsEffDate")) + QStringLiteral(" - ") + FormatWordDate(v.D("InsExpDate"));
}

QString Lien1(const CertificateValues& v)
{
    // Lien1LastName decides between "None" and the number, yet the number comes from
    // Lien1FirstName, the column that TradesLiensFees passes to lienIsElt.
    const QString fin = v.S("Lien1LastName").isEmpty() ? QStringLiteral("None")
                                                       : QStringLiteral("FIN#: ") + v.S("Lien1FirstName").left(33);
    const QString cityState = v.Null("Lien1City") ? QString() : v.S("Lien1City") + QLatin1Char('/') + v.S("Lien1State");
    // Empty parts stay in the list, so each of the six lines keeps its place in the six-line block
    // of the layout.
    return QStringList{
        fin,       v.S("Lien1LastName").left(33), v.S("Lien1Address"), v.S("LienA1MiddleName") + v.S("Lien1Code"),
        cityState, FormatZip(v.S("Lien1ZIP"))}
        .join(QLatin1Char('\n'));
}

// Fills the map under the captions that BuildPage1Vehicle asks for, so a key changed here must
// change there too. Several columns carry something other than their name says: the purchase price
// is read from Warranty, the stock number from EmisStationNum and the GVWR from EmisOdom. Go by
// the caption.
void Vehicle(QMap<QString, QString>& p, const CertificateValues& v, const QString& ptc)
{
    const bool nr = v.S("PlateTagCode") == QLatin1String("NR");
    p[QStringLiteral("VIN:")] = v.S("VehVIN");
    p[QStringLiteral("Yr/Make:")] = v.S("VehYear") + (nr ? QStringLiteral(" ") : QStringLiteral("/")) + v.S("VehMake");
    p[QStringLiteral("Odom Reading:")] = v.S("VehOdom");
    p[QStringLiteral("Odom Qual:")] = v.LookSlash(ltVehOdom, "VehOdomStatus");
    p[QStringLiteral("Condition:")] = v.Look(ltVehCond, v.S("VehCond"));
    p[QStringLiteral("Body:")] = v.S("VehBody");
    p[QStringLiteral("Fuel:")] = v.LookSlash(ltVehFuel, "VehFuel");
    p[QStringLiteral("Purchase Price:")] = Money(v.S("Warranty"));
    p[QStringLiteral("Stock Number:")] = v.S("EmisStationNum");
    p[QStringLiteral("GVWR:")] = v.S("EmisOdom");
    p[QStringLiteral("GCWR:")] = v.S("VehGVW");
    p[QStringLiteral("Seat Cap:")] = v.S("TradePlateType");
    p[QStringLiteral("Unladen Weight:")] = v.S("VehEmptyWeight");
    p[QStringLiteral("No of Axles:")] = v.S("VehAxle");
    p[QStringLiteral("Body Make:")] = v.S("MotorHomeBody");
    p[QStringLiteral("Chassis Mftr:")] = v.S("MotorHomeChassis");
    (void)ptc;
}

void Registration(QMap<QString, QString>& p, const CertificateValues& v, const QString& ptc, const TCertificateEnv& env)
{
    const QString plateType = v.S("PlateType");
    // Only the description is cut to 12 characters, so the plate type code after the slash stays
    // whole.
    p[QStringLiteral("Assigned Tag Type:")] =
        plateType.isEmpty() ? QString() : v.Look(ltPlateType, plateType).left(12) + QLatin1Char('/') + plateType;
    // Plate prints here only for the listed codes. An "S" record shows the same column under
    // Transferred Tag No instead; for other codes that caption takes RepPlate.
    p[QStringLiteral("Assigned Tag No:")] =
        In(ptc, {"N", "TX", "WX", "TR", "WR", "O", "TO", "WO", "DR", "DW", "GR", "GN", "GP", "GX"})
            ? v.S("Plate")
            : QString();
    p[QStringLiteral("Assigned Exp Date:")] = v.S("PlateExpDate");
    p[QStringLiteral("Class:")] = env.weightClass;
    p[QStringLiteral("Reg. GVW:")] = v.S("VehGrossWeight");
    p[QStringLiteral("Reg. GCW:")] = v.S("VehGrossCombWeight");
    p[QStringLiteral("Assigned Exp Sticker No:")] =
        v.S("Sticker").isEmpty() ? QString() : v.S("PlateExpDate") + QStringLiteral(" - ") + v.S("Sticker");
    p[QStringLiteral("Class Sticker No:")] = v.S("Unsticker");
    p[QStringLiteral("Transferred Title No:")] = v.S("TradeTitle");
    p[QStringLiteral("Transferred Tag No:")] = ptc == QLatin1String("S") ? v.S("Plate") : v.S("RepPlate");
    p[QStringLiteral("Relation To Applicant:")] = v.S("Dealer2");
    p[QStringLiteral("No of Dup Reg Cards:")] = v.S("EmisTestType");
    // The three boxes are independent: "WR" marks renewal through its first letter and replacement
    // through the list, and "WX" marks renewal and exchange.
    p[QStringLiteral("w/Renewal")] =
        CheckBox(QStringLiteral("w/Renewal"),
                 In(ptc, {"S", "DW", "GW", "GP"}) || ptc.startsWith(QLatin1Char('W')));
    p[QStringLiteral("w/Tag Replacement")] = CheckBox(
        QStringLiteral("w/Tag Replacement"), In(ptc, {"WR", "WO", "TR", "GP", "DR", "DW", "GR"}));
    p[QStringLiteral("w/Tag Exchange")] =
        CheckBox(QStringLiteral("w/Tag Exchange"), In(ptc, {"TO", "TX", "WX"}));
}

void Owners(QMap<QString, QString>& p, const CertificateValues& v, const TReportRow& row, const QString& ptc)
{
    p[QStringLiteral("Owner Name")] = OwnerName(v, row);
    p[QStringLiteral("Owner Address")] = OwnerAddressLines(row).join(QLatin1Char('\n'));
    p[QStringLiteral("Mail Code")] = MailCode(row);
    const QString survivor = v.S("OwnSurvivor");
    p[QStringLiteral("Tenant in Survivorship?")] =
        CheckBox(QStringLiteral("Tenant in Survivorship?"), v.S("OwnConnect") == QLatin1String("Y"));
    p[QStringLiteral("Tenant in Common")] = CheckBox(QStringLiteral("Tenant in Common"), false);
    p[QStringLiteral("Retired")] = CheckBox(QStringLiteral("Retired"), v.S("RetiredCode") == QLatin1String("Y"));
    // Value "3" marks both ODTF and VTF; "Y" and "1" mark only ODTF, "2" only VTF.
    p[QStringLiteral("ODTF")] = CheckBox(QStringLiteral("ODTF"), In(survivor, {"Y", "1", "3"}));
    p[QStringLiteral("VTF")] = CheckBox(QStringLiteral("VTF"), In(survivor, {"2", "3"}));
    p[QStringLiteral("Disabled Veteran:")] =
        v.S("DisabledCode") == QLatin1String("0") ? QString() : v.Look(ltDisable, v.S("DisabledCode"));
    p[QStringLiteral("Lessee information")] = LesseeBox(row, ptc);
}

void TradesLiensFees(QMap<QString, QString>& p, const CertificateValues& v, const TCertificateEnv& env)
{
    p[QStringLiteral("Insurance Information")] = Insurance(v);
    p[QStringLiteral("Trade VIN:")] = v.S("TradeVIN").isEmpty() ? QStringLiteral("None") : v.S("TradeVIN");
    p[QStringLiteral("Trade YR:")] = v.S("TradeYear");
    p[QStringLiteral("Trade Make:")] = v.S("TradeMake");
    p[QStringLiteral("Trade Condition:")] = v.Look(ltVehCond, v.S("TradeCond"));
    p[QStringLiteral("Trade Allowance:")] = Money(v.S("TradeAmount"));
    // DockTax holds the second trade's allowance, so an empty column means there is no second
    // trade, and a filled one leaves this line blank above the amount.
    p[QStringLiteral("Trade In #2:")] = v.S("DockTax").isEmpty() ? QStringLiteral("None") : QString();
    p[QStringLiteral("Trade 2 Allowance:")] = Money(v.S("DockTax"));
    p[QStringLiteral("Lien Holder #1 Information")] = Lien1(v);
    const QString fin = v.S("Lien1FirstName");
    // A blank code or an absent lienIsElt leaves the box unmarked; the order of the tests keeps an
    // empty std::function from being called, which would throw.
    p[QStringLiteral("ELT")] = CheckBox(QStringLiteral("ELT"), !fin.isEmpty() && env.lienIsElt && env.lienIsElt(fin));
    p[QStringLiteral("Lien Holder #2:")] =
        (v.S("Lien2LastName").isEmpty() ? QStringLiteral("None") : v.S("Lien2LastName")).left(40);
    p[QStringLiteral("Tax exempt Reason:")] = v.S("ExemptCode");
    p[QStringLiteral("Tax Exempt No:")] = v.S("ExemptNumber");
    p[QStringLiteral("Taxable Sale Price:")] = Money(v.S("LuxuryTax"));
    p[QStringLiteral("Sale Tax Credit:")] = Money(v.S("ExtraTax"));
    p[QStringLiteral("Override Code:")] = v.S("TitleFee").left(2);
    // These amounts print 0.00 when empty, unlike those that go through Money and stay blank; of
    // the five only the total gets a dollar sign.
    p[QStringLiteral("Sales/Use Tax:")] = FormatCurrency(v.S("LocalTax"));
    p[QStringLiteral("Motor Veh Fees:")] = FormatCurrency(v.S("Fee1"));
    p[QStringLiteral("Local Fee:")] = FormatCurrency(v.S("RegFee"));
    p[QStringLiteral("Other Fees:")] = FormatCurrency(v.S("Fee2"));
    p[QStringLiteral("Total:")] = QStringLiteral("$") + FormatCurrency(v.S("EFTAmount"));
}

} // namespace

// Collects page 1 in one map. Each helper writes keys of its own, so the order of the calls does
// not matter.
QMap<QString, QString> Page1Values(const TReportRow& row, const QString& ptc, const TCertificateEnv& env)
{
    const CertificateValues v(row, env);
    QMap<QString, QString> p;
    const QString wid = v.S("Certificate");
    p[QStringLiteral("WID Barcode Text")] = WIDHumanReadable(wid);
    p[QStringLiteral("WID:")] = GroupWID(wid);
    p[QStringLiteral("Title Number:")] = v.S("TitleNum").left(11);
    // MultiDate prints only for codes outside the list in IsNotRegOnlyOrReissueMaterial; "GN", for
    // example, leaves it blank.
    p[QStringLiteral("Title Rel:")] = !v.S("MultiDate").isEmpty() && IsNotRegOnlyOrReissueMaterial(ptc)
                                          ? v.D("MultiDate").toString(QStringLiteral("MM/dd/yyyy"))
                                          : QString();
    p[QStringLiteral("Transaction:")] = v.S("OwnDwellAddr1");
    // The cut comes after joining, so a long processor name can push out part or all of Dealer.
    p[QStringLiteral("Processor:")] = (env.processorName + QLatin1Char('/') + v.S("Dealer")).left(45);
    p[QStringLiteral("Processed By:")] = v.S("OwnLocCity");
    // The purchase date and the temp tag date both come from NotaryDate, the first blank for "DR"
    // and "DW", the second shown as month and year.
    p[QStringLiteral("Purchase Date:")] =
        In(ptc, {"DR", "DW"}) ? QString() : FormatWordDate(v.D("NotaryDate"));
    p[QStringLiteral("Process Date:")] = FormatWordDate(v.D("EmisInsExpDate"));
    p[QStringLiteral("Temp Tag Date:")] =
        v.D("NotaryDate").isValid() ? v.D("NotaryDate").toString(QStringLiteral("MM/yy")) : QString();
    p[QStringLiteral("Prev Title No:")] = v.S("OutOfStateTitle");
    p[QStringLiteral("Prev Dup Title Count:")] = v.S("VehCylinders");
    p[QStringLiteral("State of Origin:")] = StateOfOrigin(v);
    p[QStringLiteral("Brands:")] = v.Look(ltbrand, BrandCode(row));
    Vehicle(p, v, ptc);
    Owners(p, v, row, ptc);
    TradesLiensFees(p, v, env);
    Registration(p, v, ptc, env);
    p[QStringLiteral("Duplicate Title Reason:")] =
        v.S("VehColor") == QLatin1String("DT") ? v.Look(ltDuplicateTitle, v.S("Lease1Sex")) : QString();
    p[QStringLiteral("foot")] = v.S("Text");
    return p;
}

QMap<QString, QString> Page2Values(const TReportRow& row, const QString& ptc, const TCertificateEnv& env)
{
    const CertificateValues v(row, env);
    QMap<QString, QString> p;
    const QString body = v.S("VehBody");
    const bool lien = v.S("PlateTagCode") == QLatin1String("L");
    p[QStringLiteral("EXPIRY:")] = FormatWordDate(v.D("PlateExpDate"));
    p[QStringLiteral("VALID:")] = v.S("PlateIssueDate");
    p[QStringLiteral("PLATE:")] = v.Null("Plate") ? v.S("RepPlate") : v.S("Plate");
    p[QStringLiteral("TITLE:")] = v.S("TitleNum").left(11) + QLatin1Char(' ') + v.S("VehDoors");
    p[QStringLiteral("VIN:")] = v.S("VehVIN");
    p[QStringLiteral("TYPE:")] = body;
    p[QStringLiteral("WID:")] = GroupWID(v.S("Certificate"));
    p[QStringLiteral("YR/MAKE:")] =
        v.S("VehYear") + QLatin1Char('/') + (v.Null("TradeModel") ? v.S("VehMake") : v.S("TradeModel"));
    // The caption is itself a value, so it vanishes when BrandCaptionShown finds no brand.
    p[QStringLiteral("TITLE BRANDS:")] = BrandCaptionShown(row) ? QStringLiteral("TITLE BRANDS:") : QString();
    p[QStringLiteral("Brands")] = v.Look(ltbrand, BrandCode(row));
    // Body "MTRH" shows its registered and unladen weights except under plate tag code "L". "TT"
    // is left out here and added below for the combined and unladen weights, so it prints no
    // registered gross weight.
    const bool grossBodies =
        In(body, {"TK", "TRL", "RECT", "RCCT"}) || (body == QLatin1String("MTRH") && !lien);
    // The trailing blank belongs to the key; BuildPage2 asks for it in the same spelling.
    p[QStringLiteral("REG. GROSS WT: ")] =
        grossBodies ? GetWeightValue(QStringLiteral("REG. GROSS WT: "), v.S("VehGrossWeight")) : QString();
    p[QStringLiteral("COMB. GROSS WT: ")] =
        In(body, {"TK", "TT", "TRL", "RECT", "RCCT"})
            ? GetWeightValue(QStringLiteral("COMB. GROSS WT: "), v.S("VehGrossCombWeight"))
            : QString();
    p[QStringLiteral("UNLADEN WEIGHT: ")] =
        grossBodies || body == QLatin1String("TT")
            ? GetWeightValue(QStringLiteral("UNLADEN WEIGHT: "), v.S("VehEmptyWeight"))
            : QString();
    p[QStringLiteral("CLASS:")] = In(body, {"TK", "TT"}) && !env.weightClass.isEmpty()
                                      ? QStringLiteral("CLASS: ") + env.weightClass
                                      : QString();
    p[QStringLiteral("emission")] = EmissionLine(row);
    p[QStringLiteral("registrant")] = RegistrantBlock(row, ptc);
    p[QStringLiteral("tag-initial code")] = TagInitialCode(row, ptc);
    p[QStringLiteral("page counter")] = PageCounter(env.source, env.idxPageNo, env.maxPageNo);
    return p;
}
