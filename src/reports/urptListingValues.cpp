// The values of the full printout, the pull ticket, the inquiry and licence verification reports and the
// registration list, by caption.
#include "processing/records/udmProcess.h"
#include "reports/uReportFormat.h"
#include "reports/udmXOQReports.h"
#include "reports/urptCertificateRules.h"
#include "reports/urptPrintoutRules.h"

using namespace printrule;

namespace
{

// A reading view over one row and its environment, shared by the builders below. It keeps
// references, not copies, so it must not outlive either; the callers create it as a local and pass
// it down.
class VListingValues
{
public:
    VListingValues(const TReportRow& row, const TPrintoutEnv& env) : m_row(row), m_env(env) {}
    QString S(const char* field) const { return m_row.Str(QLatin1String(field)); }
    // Without a lookup callback the code itself is returned, so the listing shows the raw code
    // instead of a blank.
    QString Look(TLookupType type, const QString& code) const
    {
        return m_env.lookup ? m_env.lookup(int(type), code) : code;
    }
    QString LookOf(TLookupType type, const char* field) const { return Look(type, S(field)); }
    // The city decides: when it is empty the whole line is empty, even if the state or ZIP is
    // filled. Otherwise "York" and "PA" give "York, PA", two blanks and the formatted ZIP.
    QString CityLine(const char* city, const char* state, const char* zip) const
    {
        if (S(city).isEmpty())
            return {};
        return S(city) + QStringLiteral(", ") + S(state) + QStringLiteral("  ") + rptfmt::FormatZIP9(S(zip));
    }
    // The description is cut to 12 characters and the code follows in full. A type "AB" described
    // as "PASSENGER VEHICLE" gives "PASSENGER VE/AB". An empty type gives an empty text, without
    // the slash.
    QString TagType() const
    {
        const QString type = S("PlateType");
        return type.isEmpty() ? QString() : Look(ltPlateType, type).left(12) + QLatin1Char('/') + type;
    }
    // This decides which lien lines are left out of the full printout and the pull ticket.
    bool InTransit() const { return S("PlateTagCode") == QLatin1String("NR"); }
    const TPrintoutEnv& Env() const { return m_env; }

private:
    const TReportRow& m_row;
    const TPrintoutEnv& m_env;
};

// A money column as the program shows money; empty stays empty.
QString MoneyListingValues(const QString& amount)
{
    // A column holding nothing but blanks counts as empty too and does not reach FormatMoney.
    return amount.trimmed().isEmpty() ? QString() : rptfmt::FormatMoney(amount);
}

// Compares the exact column name, including case. FullRegistration and PullTicketColumns both rely
// on it, so a money column added to either table must be named here as well, or it prints as
// stored.
bool IsMoneyColumn(const char* field)
{
    for (const char* money : {"Warranty", "LuxuryTax", "TradeAmount", "DockTax", "ExtraTax", "LocalTax", "Fee1",
                              "RegFee", "Fee2", "EFTAmount", "Fee3", "Fee4", "Fee5", "Fee6"})
        if (qstrcmp(field, money) == 0)
            return true;
    return false;
}

// The right-hand column has room for one more party. If the first owner's type is L, the lessee
// takes it, even when there is a second owner. Otherwise a second owner with a last name takes it,
// and failing that the heading, type and name are put in as empty strings.
void FullOwners(const VListingValues& v, QMap<QString, QString>& p)
{
    p[QStringLiteral("Owner Type:")] = v.LookOf(ltOwnType, "Own1Type");
    // The cut to 37 characters comes after the names are joined, so it is the end of the last name
    // that a long name loses. The right-hand name is cut at 30.
    p[QStringLiteral("Owner Name:")] =
        JoinNames({v.S("Own1FirstName"), v.S("OwnA1MiddleName"), v.S("Own1LastName")}).left(37);
    QString heading, type, name;
    if (v.S("Own1Type") == QLatin1String("L")) {
        heading = QStringLiteral("FIRST LESSEE");
        type = v.LookOf(ltOwnType, "LeaseNameType");
        name = JoinNames({v.S("LeaseFirstName"), v.S("LeaseMiddleName"), v.S("LeaseName")});
    } else if (!v.S("Own2LastName").isEmpty()) {
        heading = QStringLiteral("SECOND OWNER");
        type = v.LookOf(ltOwnType, "Own2Type");
        name = JoinNames({v.S("Own2FirstName"), v.S("OwnA2MiddleName"), v.S("Own2LastName")});
    }
    p[QStringLiteral("Right Heading")] = heading;
    p[QStringLiteral("Right Type:")] = type;
    p[QStringLiteral("Right Name:")] = name.left(30);
    p[QStringLiteral("Address 1:")] = v.S("OwnAddress1");
    p[QStringLiteral("Address 2:")] = v.S("OwnAddress2");
    p[QStringLiteral("City ST:")] = v.CityLine("OwnCity", "OwnState", "OwnZip");
    // Just an exact "Y" prints YES; an empty column or another letter prints NO.
    auto yes = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
    p[QStringLiteral("Joint Tenants:")] = yes(v.S("OwnConnect") == QLatin1String("Y"));
    // ODTF and VTF are two readings of the same column, OwnSurvivor, each by its own rule.
    p[QStringLiteral("ODTF:")] = OdtfText(v.S("OwnSurvivor"));
    p[QStringLiteral("VTF:")] = VtfText(v.S("OwnSurvivor"));
    p[QStringLiteral("Retired:")] = yes(v.S("RetiredCode") == QLatin1String("Y"));
    // Code 0 prints as blank and is not looked up. Other codes, the empty one included, go to the
    // lookup.
    p[QStringLiteral("Disabled Vet:")] =
        v.S("DisabledCode") == QLatin1String("0") ? QString() : v.LookOf(ltDisable, "DisabledCode");
}

// For an in-transit deal the second address line of both liens and the city line of the second are
// blanked, while the first lien keeps its city line. The captions are still put in the map, with
// empty values.
void FullLiens(const VListingValues& v, QMap<QString, QString>& p)
{
    const bool it = v.InTransit();
    p[QStringLiteral("Lien1 FIN#:")] = v.S("Lien1FirstName");
    p[QStringLiteral("Lien2 FIN#:")] = v.S("Lien2FirstName");
    p[QStringLiteral("Lien1 Company:")] = v.S("Lien1LastName").left(35);
    p[QStringLiteral("Lien2 Company:")] = v.S("Lien2LastName").left(30);
    p[QStringLiteral("Lien1 Address 1:")] = v.S("Lien1Address");
    p[QStringLiteral("Lien2 Address 1:")] = v.S("Lien2Address");
    // The second address line is two columns set side by side with no blank between them, so a
    // separator has to be part of the stored text.
    p[QStringLiteral("Lien1 Address 2:")] = it ? QString() : v.S("LienA1MiddleName") + v.S("Lien1Code");
    p[QStringLiteral("Lien2 Address 2:")] = it ? QString() : v.S("LienA2MiddleName") + v.S("Lien2Code");
    p[QStringLiteral("Lien1 City St:")] = v.CityLine("Lien1City", "Lien1State", "Lien1Zip");
    p[QStringLiteral("Lien2 City St:")] = it ? QString() : v.CityLine("Lien2City", "Lien2State", "Lien2Zip");
}

// Several column names do not match what they are printed as: "Stock No:" reads EmisStationNum and
// "GVWR:" reads EmisOdom. Follow the pairs, not the names, when a value has to be traced back to
// its column.
void FullVehicle(const VListingValues& v, QMap<QString, QString>& p)
{
    const std::pair<const char*, const char*> plain[] = {{"VIN:", "VehVIN"},
                                                         {"Orig Wt:", "TradeOdom"},
                                                         {"GCW:", "VehGrossCombWeight"},
                                                         {"Trade VIN:", "TradeVIN"},
                                                         {"Prev Title:", "OutOfStateTitle"},
                                                         {"Stock No:", "EmisStationNum"},
                                                         {"Odom:", "VehOdom"},
                                                         {"Unladen Wt:", "VehEmptyWeight"},
                                                         {"GVWR:", "EmisOdom"},
                                                         {"Trade Year:", "TradeYear"},
                                                         {"Prev Title St:", "VehPrevTitleNum"},
                                                         {"Year:", "VehYear"},
                                                         {"Axles:", "VehAxle"},
                                                         {"Reg GVW:", "VehGrossWeight"},
                                                         {"GCWR:", "VehGVW"},
                                                         {"TradeMake:", "TradeMake"},
                                                         {"Title No.:", "TitleNum"},
                                                         {"Ins Policy:", "InsAgentNo"}};
    for (const auto& [caption, field] : plain)
        p[QLatin1String(caption)] = v.S(field);
    // This is the vehicle's status under the caption "Status:". FullValues has moved the deal's
    // status to another caption by the time this runs.
    p[QStringLiteral("Status:")] = v.LookOf(ltVehStatus, "VehicleStatus");
    p[QStringLiteral("Make:")] = v.LookOf(ltVehMake, "VehMake");
    p[QStringLiteral("Trade Body:")] = v.LookOf(ltVehBody, "TradeBody");
    p[QStringLiteral("Body:")] = v.LookOf(ltVehBody, "VehBody");
    p[QStringLiteral("Trade Cond:")] = v.LookOf(ltVehCond, "TradeCond");
    p[QStringLiteral("Fuel:")] = v.LookOf(ltVehFuel, "VehFuel");
    p[QStringLiteral("Ins Co:")] = v.S("InsAgent").left(35);
}

// Dates, numbers and money share one table of captions and columns. IsMoneyColumn picks out the
// amounts by column name, so nothing in the table itself marks them.
void FullRegistration(const VListingValues& v, QMap<QString, QString>& p)
{
    const TPrintoutEnv& e = v.Env();
    // The callback is optional. Without it the plate tag code prints as stored.
    p[QStringLiteral("TRANS TYPE:")] = e.tagCodeDesc ? e.tagCodeDesc(v.S("PlateTagCode"), 21) : v.S("PlateTagCode");
    const std::pair<const char*, const char*> plain[] = {
        {"PUR DATE:", "NotaryDate"},    {"PROC DATE:", "PlateIssueDate"},
        {"DUPE REG:", "EmisTestType"},  {"EXP DATE:", "PlateExpDate"},
        {"TFR TAG NO:", "RepPlate"},    {"TAG NO:", "Plate"},
        {"STKR NO:", "Sticker"},        {"WT STKR:", "UnSticker"},
        {"WT CLASS:", "VehicleClass"},  {"TAX EXEMPT NO:", "ExemptNumber"},
        {"PUR AMOUNT:", "Warranty"},    {"TAXABLE SALE AMT:", "LuxuryTax"},
        {"TRD AMOUNT:", "TradeAmount"}, {"ALLOW AMT:", "DockTax"},
        {"TAX CRDT:", "ExtraTax"},      {"SALES/USE TAX:", "LocalTax"},
        {"MOTOR VEH. FEE:", "Fee1"},    {"LOCAL FEE:", "RegFee"},
        {"OTHER FEE:", "Fee2"},         {"TOTAL FEES:", "EFTAmount"}};
    for (const auto& [caption, field] : plain)
        p[QLatin1String(caption)] = IsMoneyColumn(field) ? MoneyListingValues(v.S(field)) : v.S(field);
    p[QStringLiteral("WID NO:")] = WIDDashed(v.S("Certificate"));
    p[QStringLiteral("TAG TYPE:")] = v.TagType();
    p[QStringLiteral("TAX EXEMPT REA:")] = v.LookOf(ltTaxReason, "ExemptCode").left(30);
    const QString lease2 = v.S("Lease2Character");
    // The lookup key is R, then up to ten characters of Lease1Character, then the third and fourth
    // characters of Lease2Character. "ABCDEFGHIJKL" and "1234" make the key "RABCDEFGHIJ34".
    // QString's mid counts from 0, so mid(2, 2) starts at the third character.
    p[QStringLiteral("BRANDS:")] =
        v.Look(ltbrand, QStringLiteral("R") + v.S("Lease1Character").left(10) + lease2.mid(2, 2));
}

} // namespace

// Each builder adds its captions to the one map, and a caption written twice keeps the later
// value. "Status:" is the one caption used twice here.
QMap<QString, QString> FullValues(const TReportRow& row, const TPrintoutEnv& env)
{
    const VListingValues v(row, env);
    QMap<QString, QString> p;
    p[QStringLiteral("Company:")] = env.companyName.left(40);
    p[QStringLiteral("Dealer No:")] = v.S("Dealer");
    p[QStringLiteral("Control:")] = v.S("Control");
    p[QStringLiteral("Status:")] = FullStatusText(v.S("TransactionStatus"));
    // take removes "Status:" as it reads it. This must happen before FullVehicle runs, which
    // stores the vehicle's status under that caption; done afterwards, it would carry off the
    // vehicle's status and leave "Status:" missing.
    p[QStringLiteral("Deal Status:")] = p.take(QStringLiteral("Status:"));
    FullOwners(v, p);
    FullLiens(v, p);
    FullVehicle(v, p);
    FullRegistration(v, p);
    return p;
}

namespace
{

// The deal, its owner and the vehicle of a pull ticket.
void PullTicketDeal(const TReportRow& row, const VListingValues& v, const TPrintoutEnv& env, QMap<QString, QString>& p)
{
    // The company name and today's date come from the environment, not from the row or the clock,
    // so the caller decides both.
    p[QStringLiteral("title")] = QStringLiteral("Plate Pull/Transfer Request for ") + env.companyName;
    p[QStringLiteral("Control Number:")] = v.S("Control");
    p[QStringLiteral("Dealer No:")] = v.S("Dealer");
    p[QStringLiteral("Owner:")] = PullTicketOwner(row);
    p[QStringLiteral("Date:")] = env.today.toString(QStringLiteral("MM/dd/yyyy"));
    // The first address line governs: if it is empty the result is empty, even when the second is
    // filled. With both filled they are joined by one blank, and with just the first no trailing
    // blank is added.
    p[QStringLiteral("address")] = v.S("OwnAddress1").isEmpty() ? QString()
                                   : v.S("OwnAddress2").isEmpty()
                                       ? v.S("OwnAddress1")
                                       : v.S("OwnAddress1") + QLatin1Char(' ') + v.S("OwnAddress2");
    p[QStringLiteral("User ID:")] = v.S("UserId");
    p[QStringLiteral("city line")] =
        v.S("OwnCity") + QStringLiteral(", ") + v.S("OwnState") + QLatin1Char(' ') + v.S("OwnZip");
    p[QStringLiteral("Stock Number:")] = v.S("EmisStationNum");
    // A deal without a plate of its own shows the plate in RepPlate, which the full printout lists
    // as "TFR TAG NO:".
    p[QStringLiteral("Plate Number:")] = v.S("Plate").isEmpty() ? v.S("RepPlate") : v.S("Plate");
    p[QStringLiteral("VIN/Make:")] = v.S("VehVIN") + QLatin1Char('/') + v.S("VehMake");
    p[QStringLiteral("Tag Type:")] = v.TagType();
    p[QStringLiteral("Mile/Status:")] = rptfmt::Format2(v.S("VehOdom"), v.LookOf(ltVehOdom, "VehOdomStatus"));
    p[QStringLiteral("Body Type:")] = v.LookOf(ltVehBody, "VehBody");
    p[QStringLiteral("Exp Month/Day/Year:")] = LongDate(row, QStringLiteral("PlateExpDate"));
    const QString insp = v.S("EmisInspInd");
    // Inspection indicators 1 and 3 bring up the message. For other values the caption is still
    // stored, with an empty text.
    p[QStringLiteral("Emission Msg:")] = insp == QLatin1String("1") || insp == QLatin1String("3")
                                             ? QStringLiteral("EMISSION INSPECTION REQUIRED/DIESEL VEHICLES EXEMPT")
                                             : QString();
}

// The stickers, weights and fees, each as its column holds it (money in the listing's money form).
void PullTicketColumns(const VListingValues& v, QMap<QString, QString>& p)
{
    // Mostly the columns of the full printout under this ticket's own captions. Fee3 to Fee6 are
    // listed one by one here and added up in PullTicketTotals, so a change to that group of fees
    // concerns both functions.
    const std::pair<const char*, const char*> plain[] = {{"Sticker Number:", "Sticker"},
                                                         {"Weight Sticker Number:", "UnSticker"},
                                                         {"Reg Gross WT:", "VehGrossWeight"},
                                                         {"Unladen WT:", "VehEmptyWeight"},
                                                         {"Class:", "VehicleClass"},
                                                         {"Transaction:", "PlateTagCodeDesc"},
                                                         {"Motor Veh. Fee:", "Fee1"},
                                                         {"Purchase Amount:", "Warranty"},
                                                         {"Local Fee:", "RegFee"},
                                                         {"Trade In Amount:", "TradeAmount"},
                                                         {"Other Fees:", "Fee2"},
                                                         {"Allowance:", "DockTax"},
                                                         {"Sales/Use Tax:", "LocalTax"},
                                                         {"Total Fees:", "EFTAmount"},
                                                         {"Online Fee:", "Fee3"},
                                                         {"Notary Fee:", "Fee4"},
                                                         {"Plate Fee:", "Fee5"},
                                                         {"Messenger Other Fees:", "Fee6"}};
    for (const auto& [caption, field] : plain)
        p[QLatin1String(caption)] = IsMoneyColumn(field) ? MoneyListingValues(v.S(field)) : v.S(field);
}

// The lessee's and the two lien holders' blocks; an in-transit deal prints less of the liens.
void PullTicketLesseeAndLiens(const VListingValues& v, QMap<QString, QString>& p)
{
    // The parts are joined without dropping empty ones, so the block has four lines and an empty
    // column leaves a blank line. The city line therefore stays on the fourth line.
    p[QStringLiteral("Lessee")] = QStringList{v.S("Own1TimeAddress1"), v.S("LeaseAddress"), v.S("LeaseMailAddress"),
                                              rptfmt::FormatCSZ(v.S("LeaseCity"), v.S("LeaseState"), v.S("LeaseZip"))}
                                      .join(QLatin1Char('\n'));
    const bool it = v.InTransit();
    // An in-transit deal blanks the third line but keeps its place in the list, so the city line
    // does not move up.
    p[QStringLiteral("Lien 1")] = QStringList{v.S("Lien1LastName"), v.S("Lien1Address"),
                                              it ? QString() : v.S("LienA1MiddleName") + v.S("Lien1Code"),
                                              rptfmt::FormatCSZ(v.S("Lien1City"), v.S("Lien1State"), v.S("Lien1Zip"))}
                                      .join(QLatin1Char('\n'));
    // Here an in-transit deal loses the city line as well, which leaves the name and first address
    // line followed by two empty lines.
    p[QStringLiteral("Lien 2")] =
        QStringList{v.S("Lien2LastName"), v.S("Lien2Address"),
                    it ? QString() : v.S("LienA2MiddleName") + v.S("Lien2Code"),
                    it ? QString() : rptfmt::FormatCSZ(v.S("Lien2City"), v.S("Lien2State"), v.S("Lien2Zip"))}
            .join(QLatin1Char('\n'));
}

// The override code, the totals and the heading over the host's messages.
void PullTicketTotals(const TReportRow& row, const VListingValues& v, QMap<QString, QString>& p)
{
    // The "##" mask: the whole number without leading zeros, nothing for zero.
    bool numeric = false;
    const qint64 overrideCode = qRound64(v.S("TitleFee").trimmed().toDouble(&numeric));
    p[QStringLiteral("Override Code:")] = numeric && overrideCode != 0 ? QString::number(overrideCode) : QString();
    // The sums are kept as whole cents in integers, so adding brings no floating-point error. Fees
    // of 3.00, 4.50, 0.00 and 1.25 make 875 cents; with an EFTAmount of 100.00 the grand total is
    // 10875 cents.
    const qint64 messenger = SumCents({v.S("Fee3"), v.S("Fee4"), v.S("Fee5"), v.S("Fee6")});
    p[QStringLiteral("Messenger Total Fees:")] = CentsText(messenger);
    p[QStringLiteral("Grand Total:")] = CentsText(messenger + SumCents({v.S("EFTAmount")}));
    bool anyMessage = false;
    // One filled message among Msg1 to Msg10 is enough for the heading. Once one is found, the ||
    // stops further columns from being read.
    for (int i = 1; i <= 10; ++i)
        anyMessage = anyMessage || !row.Str(QStringLiteral("Msg%1").arg(i)).isEmpty();
    p[QStringLiteral("messages heading")] = anyMessage ? QStringLiteral("XOQ MESSAGES") : QString();
}

} // namespace

// The four builders write different captions, so their order does not affect the result. A caption
// added to one of them must not already be used by another, or the later call replaces the earlier
// value.
QMap<QString, QString> PullTicketValues(const TReportRow& row, const TPrintoutEnv& env)
{
    const VListingValues v(row, env);
    QMap<QString, QString> p;
    PullTicketDeal(row, v, env, p);
    PullTicketColumns(v, p);
    PullTicketLesseeAndLiens(v, p);
    PullTicketTotals(row, v, p);
    return p;
}

namespace
{

// ReasonCode Y is what makes the printout usable as a lien verification. Without it the WID and
// the imaging note are blank and the title says it is not valid for that purpose; the bar code
// text is filled in either case.
void InquiryHeader(const VListingValues& v, QMap<QString, QString>& p)
{
    const bool valid = v.S("ReasonCode") == QLatin1String("Y");
    // The caption is part of the value here and in "PROC DATE:", so the layout gets the whole line
    // as one text.
    p[QStringLiteral("RUN BY:")] = QStringLiteral("RUN BY:  ") + v.S("UserId");
    p[QStringLiteral("company")] = v.Env().dealer.Name;
    p[QStringLiteral("WID")] = valid ? v.S("NameReq") : QString();
    p[QStringLiteral("barcode text")] = certrule::WIDHumanReadable(v.S("NameReq"));
    p[QStringLiteral("imaging note")] =
        valid ? QStringLiteral("Please Forward a Copy to XOQ Warehouse for Imaging") : QString();
    p[QStringLiteral("title")] = QStringLiteral("PENN DOT %1")
                                     .arg(valid ? QStringLiteral("LIEN VERIFICATION")
                                                : QStringLiteral("* NOT VALID FOR LIEN VERIFICATION PURPOSES *"));
    p[QStringLiteral("PROC DATE:")] = QStringLiteral("PROC DATE: ") + InquiryDate(v.S("DMVDate"));
}

void InquiryOwner(const VListingValues& v, QMap<QString, QString>& p)
{
    p[QStringLiteral("OWNER:")] = QStringList{v.S("OwnLine1"), v.S("OwnLine2"),
                                              rptfmt::FormatCSZ(v.S("OwnLine4"), v.S("OwnLine5"), v.S("Ownership"))}
                                      .join(QLatin1Char('\n'));
    // One column holds the lessee's city, state and ZIP at fixed positions: 1 to 14, 15 to 16 and
    // 17 to 25. "PITTSBURGH", four blanks and "PA152220000" split into PITTSBURGH, PA and
    // 152220000. The blanks that pad the city are trimmed only after the cut, since trimming first
    // could shift the positions.
    const QString lsrCity = v.S("LsrCity");
    p[QStringLiteral("LESSEE:")] = QStringList{v.S("LsrLastName"), v.S("LsrAddress"),
                                               rptfmt::FormatCSZ(Mid(lsrCity, 1, 14).trimmed(), Mid(lsrCity, 15, 2),
                                                                 Mid(lsrCity, 17, 9).trimmed())}
                                       .join(QLatin1Char('\n'));
    p[QStringLiteral("TENANT W/ SURVIVORSHIP:")] = rptfmt::FormatYN(v.S("OwnType2").left(1));
    p[QStringLiteral("COUNTY:")] = v.S("Jurisdiction");
    // OwnLine7 is a row of one-character flags: the first is the retired flag, the second the
    // disabled veteran's tag, and the third is read as the custom plate in InquiryTitleVehicle.
    // Note that mid(1, 1) counts from 0, while the Mid helper's positions count from 1.
    p[QStringLiteral("RETIRED:")] = rptfmt::FormatYN(v.S("OwnLine7").left(1));
    p[QStringLiteral("UNCLAIMED MAIL CODE:")] = v.S("OwnDL2");
    p[QStringLiteral("I/M REQUIRED:")] = v.S("OwnType2");
    p[QStringLiteral("DISABLED VET:")] = rptfmt::FormatVetTag(v.S("OwnLine7").mid(1, 1));
}

// Writes pairs of caption and finished text into the map. The texts are worked out before the
// call, and a caption already in the map is overwritten.
void PutInquiryValues(std::initializer_list<std::pair<const char*, QString>> values, QMap<QString, QString>& p)
{
    for (const auto& [caption, value] : values)
        p[QLatin1String(caption)] = value;
}

// The vehicle as the title names it: tag, VIN, make and body, dates and the previous WID.
void InquiryTitleVehicle(const VListingValues& v, QMap<QString, QString>& p)
{
    // These three columns each pack several values at fixed positions, so a value is found by
    // position and not by a separator. Color and EmisStatus are cut up further in
    // InquiryTitleWeightsAndBrands; a change of their layout has to be followed in both functions.
    const QString make = v.S("MakeBody"), color = v.S("Color"), emis = v.S("EmisStatus");
    // MakeBody holds the make in positions 1 to 5, the model in 6 to 8 and the body in 9 to 13.
    // "FORD F15PK" is thus cut into "FORD ", "F15" and "PK". Make and body are codes and go
    // through the lookup, while the model prints as it is.
    PutInquiryValues({{"TAG NUMBER:", v.S("License")},
                      {"VIN:", v.S("VIN")},
                      {"TITLE NUMBER:", v.S("Title")},
                      {"VEHICLE YEAR:", v.S("ModelYear")},
                      {"ODOMETER READING:", v.S("Odometer") + QStringLiteral(" *") + v.LookOf(ltVehOdom, "CurOdometer")},
                      {"TITLE DATE:", InquiryDate(v.S("TitleDate"))},
                      {"MAKE:", v.Look(ltVehMake, Mid(make, 1, 5))},
                      {"MODEL:", Mid(make, 6, 3)},
                      {"BODY TYPE:", v.Look(ltVehBody, Mid(make, 9, 5))},
                      {"FUEL:", v.LookOf(ltVehFuel, "Power")},
                      {"DEALER TITLE:", Mid(color, 10, 1)},
                      {"DUPLICATE TITLE CNT:", Mid(emis, 1, 2)},
                      {"CUSTOM PLATE:", Mid(v.S("OwnLine7"), 3, 1)},
                      {"EXPIRATION DATE:", InquiryDate(v.S("ExpDate"))},
                      {"STOLEN DATE:", InquiryDate(v.S("EmisDate"))},
                      {"PREVIOUS WID:", Mid(v.S("EmisCert"), 1, 15)},
                      {"PURCHASE DATE:", InquiryDate(v.S("LicenseDate"))}},
                     p);
}

// The weights, axles, seats and tax class, then the brands the title carries.
void InquiryTitleWeightsAndBrands(const VListingValues& v, QMap<QString, QString>& p)
{
    // Weight holds four numbers end to end: 1 to 5, 6 to 10, 11 to 19 and 20 to 28. If it starts
    // with "0650012000", GVWR is 06500 and GCWR is 12000, leading zeros included. VehInsCode holds
    // the axle weight rating in 1 to 6 and the number of axles in 7 to 8.
    const QString weight = v.S("Weight"), color = v.S("Color"), emis = v.S("EmisStatus"), axle = v.S("VehInsCode");
    // The blanks in the brand keys are positions, not padding to tidy away. After the letter I, a
    // brand from Color stands one place further on than in the column: characters 1 to 2 go to 2
    // to 3, 3 to 4 go to 4 to 5 and 6 to 11 go to 7 to 12, with character 19 added last. Losing a
    // blank would make the lookup read the code as a different brand.
    PutInquiryValues({{"GVWR:", Mid(weight, 1, 5)},
                      {"GCWR:", Mid(weight, 6, 5)},
                      {"RRGW:", Mid(weight, 11, 9)},
                      {"RRGCW:", Mid(weight, 20, 9)},
                      {"UNLADEN WT:", v.S("DecalYearNum")},
                      {"AXLE WT RATING:", Mid(axle, 1, 6)},
                      {"AXLES:", Mid(axle, 7, 2)},
                      {"O/S TIRES:", Mid(emis, 6, 1)},
                      {"SEATS:", Mid(emis, 3, 3)},
                      {"PREVIOUS TAG:", v.S("Price")},
                      {"STATE OF ORIGIN:", Mid(color, 13, 2)},
                      {"WEIGHT CLASS:", v.S("RegClassCode")},
                      {"AXLE TAX:", v.S("Tax")},
                      {"REG YEAR:", v.S("CurrentFee")},
                      {"ABANDON:", v.Look(ltbrand, QStringLiteral("I") + Mid(color, 1, 2))},
                      {"JUNK:", Mid(color, 5, 1)},
                      {"LEMON:", v.Look(ltbrand, QStringLiteral("I  ") + Mid(color, 3, 2))},
                      {"OTHER BRANDS:", v.Look(ltbrand, QStringLiteral("I     ") + Mid(color, 6, 6) + Mid(color, 19, 1))}},
                     p);
}

// The two halves write different captions, so either may run first.
void InquiryTitle(const VListingValues& v, QMap<QString, QString>& p)
{
    InquiryTitleVehicle(v, p);
    InquiryTitleWeightsAndBrands(v, p);
}

// The row is passed beside the view because InquiryHasLiens and StopPairs read the row itself.
void InquiryLiens(const VListingValues& v, const TReportRow& row, QMap<QString, QString>& p)
{
    auto yes = [](bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); };
    // A filled Lien1Status is what counts as ELT. The same column is printed as the FIN in the
    // first lien holder's block, where the "FIN:" label stays even if the column is empty.
    p[QStringLiteral("ELT:")] = yes(!v.S("Lien1Status").isEmpty());
    p[QStringLiteral("LIENS:")] = yes(InquiryHasLiens(row));
    p[QStringLiteral("LIENHOLDER 1:")] =
        QStringList{InquiryDate(v.S("Lien1Date")), v.S("Lien1Line1"), v.S("Lien1Line2"), v.S("Lien1Line3"),
                    QStringLiteral("FIN:  ") + v.S("Lien1Status")}
            .join(QLatin1Char('\n'));
    // Four lines against the first holder's five: there is no FIN line for the second. Empty
    // columns leave blank lines in both blocks.
    p[QStringLiteral("LIENHOLDER 2:")] =
        QStringList{InquiryDate(v.S("Lien2Date")), v.S("Lien2Line1"), v.S("Lien2Line2"), v.S("Lien2Line3")}.join(
            QLatin1Char('\n'));
    p[QStringLiteral("STOPS:")] = yes(!StopPairs(row).isEmpty());
    // The line break is there even when a message is empty, so the second message stays on the
    // second line.
    p[QStringLiteral("messages")] = v.S("Msg1") + QLatin1Char('\n') + v.S("Msg2");
}

} // namespace

// The helpers share one view and one map. As in the pull ticket, no caption is written by two of
// them, so the order of the calls is free.
QMap<QString, QString> InquiryValues(const TReportRow& row, const TPrintoutEnv& env)
{
    const VListingValues v(row, env);
    QMap<QString, QString> p;
    InquiryHeader(v, p);
    InquiryOwner(v, p);
    InquiryTitle(v, p);
    InquiryLiens(v, row, p);
    return p;
}

// The dealer, date and time come from the environment and the person's data from the row. The
// row's request columns are reused: MakeReq holds the licence number, LicenseReq the expiration
// date and PlateReq the issuing state.
QMap<QString, QString> DldvValues(const TReportRow& row, const TPrintoutEnv& env)
{
    const VListingValues v(row, env);
    QMap<QString, QString> p;
    p[QStringLiteral("NAME:")] = env.dealer.Name;
    p[QStringLiteral("CMF:")] = env.dealer.CMF;
    p[QStringLiteral("DLR CODE:")] = env.dealer.DMVCode;
    p[QStringLiteral("RUN DATE:")] = env.today.toString(QStringLiteral("MM/dd/yyyy"));
    p[QStringLiteral("RUN TIME:")] = env.runTime;
    // This key has a blank before the colon and is a different entry from "NAME:", the dealer's
    // name above. Tidying the blank away would let the person's name overwrite the dealer's.
    p[QStringLiteral("NAME :")] =
        QStringList{v.S("VINReq"), v.S("TitleReq"), v.S("NameReq"), v.S("OwnType1")}.join(QLatin1Char(' '));
    p[QStringLiteral("licence caption")] = v.S("Power") == QLatin1String("I")
                                               ? QStringLiteral("Identification Card :")
                                               : QStringLiteral("Driver License Number :");
    p[QStringLiteral("licence")] = v.S("MakeReq");
    p[QStringLiteral("Date of Expiration :")] = rptfmt::FormatXOQDateMMDDYYYY(v.S("LicenseReq"));
    p[QStringLiteral("DL Issue State :")] = v.S("PlateReq");
    // Status is trimmed first, so "0 " also counts as success. An empty status prints as Failure.
    p[QStringLiteral("Status :")] =
        v.S("Status").trimmed() == QLatin1String("0") ? QStringLiteral("SUCCESS") : QStringLiteral("Failure");
    p[QStringLiteral("Status Description :")] = DldvStatusDescription(row);
    return p;
}

// Gives one line of the registration list as eight texts without captions. A value is known by its
// place alone, so adding, dropping or moving an entry shifts what a reader of the list finds at
// the later positions.
QStringList ListColumns(const TReportRow& row, const TPrintoutEnv& env)
{
    const VListingValues v(row, env);
    const QString status = v.S("TransactionStatus");
    // The two name columns are joined with no blank between them. The tag code falls back to the
    // stored code when there is no callback, as in FullRegistration.
    return {v.S("Control"),
            TdmProcess::GetTransactionStatusString(status),
            v.S("OwnLocAddress1") + v.S("OwnLocAddress2"),
            LongDate(row, QStringLiteral("NotaryDate")),
            v.S("Plate"),
            v.S("Sticker"),
            env.tagCodeDesc ? env.tagCodeDesc(v.S("PlateTagCode"), 21) : v.S("PlateTagCode"),
            ListFee(v.S("EFTAmount"))};
}
