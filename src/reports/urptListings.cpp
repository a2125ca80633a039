/*
 * Lays out three registration printouts and selects their data: the MV-1005 values page, the full
 * transaction printout and the pull ticket. The constructors build the layout once, tying captions
 * and keys to FValues before a record has been read. DoPreProcess passes the select text to
 * UseQuery, which sets the dataset and the layout's source. During printing the detail band's
 * beforePrint refills FValues from the current row, so the fields already placed show that record.
 * DoPreProcess must therefore run before a band prints, since the callbacks dereference FDataSet.
 * They also capture this, so the report must outlive its layout's use.
 */
#include "reports/urptListings.h"

#include "platform/db/Query.h"
#include "platform/text/Clock.h"
#include "reports/udmReports.h"

#include <QTime>
#include <algorithm>

using kyx::report::Band;
using kyx::report::BandType;
using kyx::report::Control;
using kyx::report::ControlKind;
using namespace printlayout;

// ---- the row report --------------------------------------------------------------------------------------

void TRowReport::UseQuery(const QStringList& sql, const TReportSourceName& names)
{
    FDataSet = &Reports().Query();
    FSQL = sql;
    FReportSourceName = names;
    // FSource owns the adapter and the layout gets a bare pointer to it. A second call destroys
    // the earlier adapter, so the layout's pointer has to be set again right after this, as the
    // next line does.
    FSource = std::make_unique<TDatasetSource>(*FDataSet);
    Layout().source = FSource.get();
}

// Gathers what the value builders need besides the row itself. The full printout and the pull
// ticket call this from beforePrint, once per record, so the page numbers and the clock are read
// afresh for each one. The two callbacks hold this, so the result must not outlive the report.
TPrintoutEnv TRowReport::Env() const
{
    TPrintoutEnv env;
    env.companyName = Context().CompanyName();
    env.source = FReportSource;
    env.keyList = FKeyList;
    env.idxPageNo = FIdxPageNo;
    env.maxPageNo = FMaxPageNo;
    env.lookup = [this](int type, const QString& code) {
        return Reports().GetLookupDescription(TLookupType(type), code);
    };
    env.tagCodeDesc = [this](const QString& code, int length) {
        return Reports().GetPlateTagCodePrintDesc(code, length);
    };
    env.today = kyx::Today();
    // With AP in the format, hh counts in twelve hours: 14:05 becomes "02:05 PM".
    env.runTime = kyx::Now().time().toString(QStringLiteral("hh:mm AP"));
    return env;
}

namespace
{

// Both %s are still open when this text goes to UseQuery: first the table, then the list of
// control numbers. Keep that order, and keep the where clause last, because further conditions are
// appended behind it.
const QString kRegtByControl = QStringLiteral("select * from %s where Control in (%s)");
// Starts with "and", so it can only follow a text that already has a where clause. Rows whose
// TransactionStatus is null fail the comparison and are left out.
const QString kCommStatus = QStringLiteral("and TransactionStatus = 'T'");

QString Equals(int count)
{
    return QString(count, QLatin1Char('='));
}

// Caption/key columns placed under each other; returns the height used.
double Column(Band& band, const Values& values, double x, double y, const Grid& grid,
              std::initializer_list<std::pair<const char*, const char*>> items)
{
    // Counts the rows placed so far; it sets each row's offset and, after the loop, the height.
    // Five items on a 3.8 grid sit at y, y + 3.8 and so on up to y + 15.2.
    int i = 0;
    for (const auto& [caption, key] : items)
        Field(band, values, QLatin1String(caption), QLatin1String(key), x, y + grid.row * i++, 0, grid);
    // This is a height and not the next y, so callers add it to their own y. Five rows of 3.8 give
    // 19, and an empty list gives 0. Where columns stand side by side, the caller must add the
    // height of the longest one.
    return grid.row * i;
}

} // namespace

// ---- MV-1005 ---------------------------------------------------------------------------------------------

TrptMV1005::TrptMV1005(TdmReports& reports) : TRowReport(reports)
{
    Layout().title = QStringLiteral("MV-1005 data");
    Band& band = Layout().AddBand(BandType::Detail, QStringLiteral("qdbMV1005"), 254);
    band.forceNewPage = true;
    // Runs before the band is drawn, which is what lets fields placed here in the constructor show
    // the current row. Without it they would keep the values of the record before.
    band.beforePrint = [this](Band&, bool&) { FValues.Set(MV1005Values(TDatasetRow(*FDataSet))); };
    band.AddLabel(QStringLiteral("MV-1005 data (form image missing)"), {0, 0, kWidth, 7}, Font(14, true), 0);
    band.AddLabel(QStringLiteral("Request for optional registration at a weight exceeding the manufacturer's GVWR. "
                                 "This page carries the values only; it is not the state's form."),
                  {0, 9, kWidth, 8}, Font(8, false, Qt::AlignLeft | Qt::AlignTop, true), 0);
    const Grid grid{6, 70, 110, 11};
    // Six rows of 6 starting at 22 end at 58, just above the note placed at 60. Another row here
    // means moving the note down.
    Column(band, FValues, 0, 22, grid,
           {{"Year:", "Year:"},
            {"Make:", "Make:"},
            {"VIN:", "VIN:"},
            {"Title Number:", "Title Number:"},
            {"Manufacturer's GVWR:", "Manufacturer's GVWR:"},
            {"Requested Registered Gross Weight:", "Requested Registered Gross Weight:"}});
    PlainFormNote(band, 60);
}

void TrptMV1005::DoPreProcess()
{
    QStringList sql{kRegtByControl};
    // Only this source is narrowed to completed transactions; with the others the chosen controls
    // print whatever their status.
    if (FReportSource == rscComm)
        sql << kCommStatus;
    UseQuery(sql, RegistrationReportSourceName);
}

// ---- full printout ---------------------------------------------------------------------------------------

TrptFull::TrptFull(TdmReports& reports) : TRowReport(reports)
{
    Layout().title = QStringLiteral("Full transaction printout");
    // The whole registration is one band, so that it is never split over two pages.
    Band& band = Layout().AddBand(BandType::Detail, QStringLiteral("Detail"), 240);
    band.forceNewPage = true;
    band.beforePrint = [this](Band&, bool&) { FValues.Set(FullValues(TDatasetRow(*FDataSet), Env())); };
    band.AddLabel(QStringLiteral("REGISTRATION INFORMATION"), {0, 0, kWidth, 6}, Font(12, true, Qt::AlignHCenter), 0);
    const Grid grid{3.8, 22, 70, 8.5};
    Column(band, FValues, 0, 7, grid, {{"Company:", "Company:"}, {"Dealer No:", "Dealer No:"}});
    Column(band, FValues, 110, 7, {3.8, 18, 60, 8.5}, {{"Control:", "Control:"}, {"Status:", "Deal Status:"}});
    // Two heading rows of 3.8 below 7 put the rule at 14.6. From here each Build method takes the
    // y where its section starts and returns the y for the next one, so they have to be called in
    // printing order.
    double y = 7 + 2 * grid.row;
    band.AddLabel(Equals(110), {0, y, kWidth, 3.8}, Font(8), 0);
    y = BuildOwners(band, y + 4);
    y = BuildLiens(band, y);
    y = BuildVehicle(band, y);
    // The returned y is not needed, as this is the last section. With the present rows it comes to
    // 205.6, inside the band's fixed height of 240; added rows use up that reserve, because the
    // height is not computed here.
    BuildRegistration(band, y);
}

double TrptFull::BuildOwners(Band& band, double y)
{
    const Grid grid{3.8, 20, 72, 8.5};
    band.AddLabel(QStringLiteral("OWNER INFORMATION"), {0, y, kWidth, 4.5}, Font(9.5, true), 0);
    y += 5;
    band.AddLabel(QStringLiteral("OWNER"), {0, y, 90, 4}, Font(8.5, true), 0);
    // The right-hand heading comes from the record's values, unlike the fixed "OWNER" beside it,
    // so it can change from one registration to the next.
    Block(band, FValues, QStringLiteral("Right Heading"), {96, y, 90, 4}).style = Font(8.5, true);
    y += 4;
    Column(band, FValues, 0, y, grid, {{"Type:", "Owner Type:"}, {"Name:", "Owner Name:"}});
    y += Column(band, FValues, 96, y, grid, {{"Type:", "Right Type:"}, {"Name:", "Right Name:"}});
    band.AddLabel(QStringLiteral("----------------------------ADDRESS----------------------------"), {0, y, 120, 3.8},
                  Font(8), 0);
    y += 4;
    Column(band, FValues, 0, y, {3.8, 20, 90, 8.5},
           {{"Address 1:", "Address 1:"}, {"Address 2:", "Address 2:"}, {"City ST:", "City ST:"}});
    // The flags on the right have five rows against three address rows, so y moves on by this
    // column's height; using the address column's would let the rule below cut through the last
    // two flags.
    y += Column(band, FValues, 120, y, {3.8, 26, 44, 8.5},
                {{"Joint Tenants:", "Joint Tenants:"},
                 {"ODTF:", "ODTF:"},
                 {"VTF:", "VTF:"},
                 {"Retired:", "Retired:"},
                 {"Disabled Vet:", "Disabled Vet:"}});
    band.AddLabel(Equals(110), {0, y, kWidth, 3.8}, Font(8), 0);
    return y + 4;
}

double TrptFull::BuildLiens(Band& band, double y)
{
    const Grid grid{3.8, 20, 72, 8.5};
    band.AddLabel(QStringLiteral("LIENHOLDER INFORMATION"), {0, y, kWidth, 4.5}, Font(9.5, true), 0);
    y += 5;
    band.AddLabel(QStringLiteral("FIRST LIEN"), {0, y, 90, 4}, Font(8.5, true), 0);
    band.AddLabel(QStringLiteral("SECOND LIEN"), {96, y, 90, 4}, Font(8.5, true), 0);
    y += 4;
    Column(band, FValues, 0, y, grid,
           {{"FIN#:", "Lien1 FIN#:"},
            {"Company:", "Lien1 Company:"},
            {"Address 1:", "Lien1 Address 1:"},
            {"Address 2:", "Lien1 Address 2:"},
            {"City St:", "Lien1 City St:"}});
    // Both liens have the same five rows, so either column's height would do. Adding a row to just
    // one of them means advancing y by the longer.
    y += Column(band, FValues, 96, y, grid,
                {{"FIN#:", "Lien2 FIN#:"},
                 {"Company:", "Lien2 Company:"},
                 {"Address 1:", "Lien2 Address 1:"},
                 {"Address 2:", "Lien2 Address 2:"},
                 {"City St:", "Lien2 City St:"}});
    band.AddLabel(Equals(110), {0, y, kWidth, 3.8}, Font(8), 0);
    return y + 4;
}

double TrptFull::BuildVehicle(Band& band, double y)
{
    const Grid grid{3.8, 22, 40, 8.5};
    band.AddLabel(QStringLiteral("VEHICLE INFORMATION"), {0, y, kWidth, 4.5}, Font(9.5, true), 0);
    y += 5;
    // The height is kept instead of added at once, because the two columns that follow must start
    // at the same y. This column has eight rows, as does the second, while the third has seven, so
    // 30.4 clears all three.
    const double h = Column(band, FValues, 0, y, grid,
                            {{"Status:", "Status:"},
                             {"VIN:", "VIN:"},
                             {"Make:", "Make:"},
                             {"Orig Wt:", "Orig Wt:"},
                             {"GCW:", "GCW:"},
                             {"Trade VIN:", "Trade VIN:"},
                             {"Trade Body:", "Trade Body:"},
                             {"Prev Title:", "Prev Title:"}});
    Column(band, FValues, 64, y, grid,
           {{"Stock No:", "Stock No:"},
            {"Body:", "Body:"},
            {"Odom:", "Odom:"},
            {"Unladen Wt:", "Unladen Wt:"},
            {"GVWR:", "GVWR:"},
            {"Trade Year:", "Trade Year:"},
            {"Trade Cond:", "Trade Cond:"},
            {"Prev Title St:", "Prev Title St:"}});
    Column(band, FValues, 128, y, grid,
           {{"Year:", "Year:"},
            {"Axles:", "Axles:"},
            {"Fuel:", "Fuel:"},
            {"Reg GVW:", "Reg GVW:"},
            {"GCWR:", "GCWR:"},
            {"TradeMake:", "TradeMake:"},
            {"Title No.:", "Title No.:"}});
    y += h;
    // The insurance fields share one line and use grids of their own, since the company name gets
    // more width than the three-column grid allows.
    Field(band, FValues, QStringLiteral("Ins Co:"), QStringLiteral("Ins Co:"), 0, y, 0, {3.8, 22, 80, 8.5});
    Field(band, FValues, QStringLiteral("Ins Policy:"), QStringLiteral("Ins Policy:"), 110, y, 0, {3.8, 22, 58, 8.5});
    y += 3.8;
    band.AddLabel(Equals(110), {0, y, kWidth, 3.8}, Font(8), 0);
    return y + 4;
}

double TrptFull::BuildRegistration(Band& band, double y)
{
    const Grid grid{3.8, 30, 60, 8.5};
    band.AddLabel(QStringLiteral("REGISTRATION AND FEE INFORMATION"), {0, y, kWidth, 4.5}, Font(9.5, true), 0);
    y += 5;
    Column(band, FValues, 0, y, grid,
           {{"TRANS TYPE:", "TRANS TYPE:"},
            {"PUR DATE:", "PUR DATE:"},
            {"PROC DATE:", "PROC DATE:"},
            {"WID NO:", "WID NO:"}});
    // This column has three rows and the one on its left has four; the extra 3.8 makes up the
    // fourth, so that "ASSIGNED INVENTORY" starts below "WID NO:".
    y += Column(band, FValues, 100, y, {3.8, 24, 60, 8.5},
                {{"DUPE REG:", "DUPE REG:"}, {"EXP DATE:", "EXP DATE:"}, {"TFR TAG NO:", "TFR TAG NO:"}}) +
         3.8;
    band.AddLabel(QStringLiteral("ASSIGNED INVENTORY"), {0, y, 90, 4}, Font(8.5, true), 0);
    y += 4;
    y += Column(band, FValues, 0, y, grid,
                {{"TAG NO:", "TAG NO:"},
                 {"STKR NO:", "STKR NO:"},
                 {"WT STKR:", "WT STKR:"},
                 {"WT CLASS:", "WT CLASS:"},
                 {"TAG TYPE:", "TAG TYPE:"},
                 {"TAX EXEMPT REA:", "TAX EXEMPT REA:"},
                 {"TAX EXEMPT NO:", "TAX EXEMPT NO:"}});
    // Goes back to the y where the inventory column began, so that the money starts level with it.
    // The 7 must match the number of rows in the list above.
    const double top = y - 7 * 3.8;
    BuildRegistrationMoney(band, top);
    // Continues below whichever side is longer. The inventory takes 7 * 3.8 = 26.6, while the
    // money takes ten rows and a gap of 1, which is 39; top + 40 therefore wins at present and
    // leaves 1 free above the brands.
    y = std::max(y, top + 10 * 3.8 + 2);
    Field(band, FValues, QStringLiteral("BRANDS:"), QStringLiteral("BRANDS:"), 0, y, 0, {3.8, 30, 150, 8.5});
    return y + 4;
}

// The sale's amounts, then the tax and fees, beside the assigned inventory.
void TrptFull::BuildRegistrationMoney(Band& band, double top)
{
    const Grid money{3.8, 36, 30, 8.5};
    Column(band, FValues, 100, top, money,
           {{"PUR AMOUNT:", "PUR AMOUNT:"},
            {"TAXABLE SALE AMT:", "TAXABLE SALE AMT:"},
            {"TRD AMOUNT:", "TRD AMOUNT:"},
            {"ALLOW AMT:", "ALLOW AMT:"},
            {"TAX CRDT:", "TAX CRDT:"}});
    // The second group starts 20 below top: five rows of 3.8 and a gap of 1. BuildRegistration
    // reserves room for exactly these ten rows, so a change here has to be carried over to its 10
    // * 3.8 + 2.
    Column(band, FValues, 100, top + 5 * 3.8 + 1, money,
           {{"SALES/USE TAX:", "SALES/USE TAX:"},
            {"MOTOR VEH. FEE:", "MOTOR VEH. FEE:"},
            {"LOCAL FEE:", "LOCAL FEE:"},
            {"OTHER FEE:", "OTHER FEE:"},
            {"TOTAL FEES:", "TOTAL FEES:"}});
}

void TrptFull::DoPreProcess()
{
    // No status condition is added for any source, so unfinished transactions can be printed too.
    UseQuery({kRegtByControl}, RegistrationReportSourceName);
}

// ---- pull ticket -----------------------------------------------------------------------------------------

Trptpullticket::Trptpullticket(TdmReports& reports) : TRowReport(reports)
{
    Layout().title = QStringLiteral("Pull ticket");
    // The 196 is provisional; the constructor's last statement replaces it with the height really
    // used.
    Band& band = Layout().AddBand(BandType::Detail, QStringLiteral("Detail"), 196);
    band.forceNewPage = true;
    band.beforePrint = [this](Band&, bool&) { FValues.Set(PullTicketValues(TDatasetRow(*FDataSet), Env())); };
    Block(band, FValues, QStringLiteral("title"), {0, 0, kWidth, 6}).style = Font(12, true, Qt::AlignHCenter);
    const Grid grid{3.8, 26, 70, 8.5};
    Field(band, FValues, QStringLiteral("Control Number:"), QStringLiteral("Control Number:"), 0, 8, 0, grid);
    Field(band, FValues, QStringLiteral("Dealer No:"), QStringLiteral("Dealer No:"), 110, 8, 0, {3.8, 20, 60, 8.5});
    // Two owners with their whole names take two lines.
    Field(band, FValues, QStringLiteral("Owner:"), QStringLiteral("Owner:"), 0, 12, 0, {3.8, 26, 82, 8.5}, 2);
    Field(band, FValues, QStringLiteral("Date:"), QStringLiteral("Date:"), 110, 12, 0, {3.8, 20, 60, 8.5});
    Field(band, FValues, QStringLiteral("User ID:"), QStringLiteral("User ID:"), 110, 16, 0, {3.8, 20, 60, 8.5});
    // The owner field begins at 12 and has two lines of 3.8, so the address follows at 19.6 and
    // the city at 23.4. The rule at 27.6 then clears the city line, which ends at 27.2.
    Block(band, FValues, QStringLiteral("address"), {26, 19.6, 82, 3.8});
    Block(band, FValues, QStringLiteral("city line"), {26, 23.4, 82, 3.8});
    band.AddLabel(Equals(110), {0, 27.6, kWidth, 3.8}, Font(8), 0);
    // The band ends under the messages heading, so that the host's messages follow it directly.
    band.heightMm = BuildFees(band, BuildVehicle(band, 31.6));
}

double Trptpullticket::BuildVehicle(Band& band, double y)
{
    band.AddLabel(QStringLiteral("VEHICLE"), {0, y, 90, 4.5}, Font(9.5, true), 0);
    band.AddLabel(QStringLiteral("PLATE AND STICKERS"), {100, y, 90, 4.5}, Font(9.5, true), 0);
    y += 5;
    const Grid left{3.8, 24, 70, 8.5}, right{3.8, 38, 52, 8.5};
    Column(band, FValues, 0, y, left,
           {{"Stock Number:", "Stock Number:"},
            {"VIN/Make:", "VIN/Make:"},
            {"Mile/Status:", "Mile/Status:"},
            {"Body Type:", "Body Type:"},
            {"Reg Gross WT:", "Reg Gross WT:"},
            {"Unladen WT:", "Unladen WT:"}});
    // Both columns have six rows, so this one's height serves for the two. The messages below run
    // across the full width and must start under both.
    y += Column(band, FValues, 100, y, right,
                {{"Plate Number:", "Plate Number:"},
                 {"Tag Type:", "Tag Type:"},
                 {"Sticker Number:", "Sticker Number:"},
                 {"Weight Sticker Number:", "Weight Sticker Number:"},
                 {"Exp Month/Day/Year:", "Exp Month/Day/Year:"},
                 {"Class:", "Class:"}});
    y += Column(band, FValues, 0, y, {3.8, 24, 160, 8.5},
                {{"Emission Msg:", "Emission Msg:"}, {"Transaction:", "Transaction:"}}) +
         1;
    band.AddLabel(QStringLiteral("LESSEE"), {0, y, 90, 4.5}, Font(9.5, true), 0);
    y += 5;
    // Room for four lines of 3.8, the same as for each lienholder block below; the y steps after
    // the blocks repeat that 4 * 3.8 and must change with it.
    Block(band, FValues, QStringLiteral("Lessee"), {0, y, 95, 4 * 3.8});
    y += 4 * 3.8 + 1;
    band.AddLabel(QStringLiteral("LIENHOLDER"), {0, y, 90, 4.5}, Font(9.5, true), 0);
    y += 5;
    Block(band, FValues, QStringLiteral("Lien 1"), {0, y, 95, 4 * 3.8});
    Block(band, FValues, QStringLiteral("Lien 2"), {100, y, 90, 4 * 3.8});
    return y + 4 * 3.8 + 1;
}

double Trptpullticket::BuildFees(Band& band, double y)
{
    band.AddLabel(QStringLiteral("FEES"), {0, y, 90, 4.5}, Font(9.5, true), 0);
    y = BuildFeeColumns(band, y + 5);
    Block(band, FValues, QStringLiteral("messages heading"), {0, y, 90, 4.5}).style = Font(9.5, true);
    // Layout work on separate bands that does not affect y. It comes after the detail band was
    // added, so the messages stand behind it in the layout.
    BuildMessageBands();
    return y + 5;
}

// The state's fees, the sale and the messenger's fees side by side, each column with its total under a rule.
double Trptpullticket::BuildFeeColumns(Band& band, double y)
{
    const Grid money{3.8, 30, 24, 8.5};
    // Works like Column but right-aligns the values, so that amounts line up at their last digit.
    // It returns no height; the caller steps over four rows itself, so a fifth item in a list
    // would run into the rule below.
    auto amounts = [&](double x, double top, std::initializer_list<std::pair<const char*, const char*>> items) {
        int i = 0;
        for (const auto& [caption, key] : items)
            Field(band, FValues, QLatin1String(caption), QLatin1String(key), x, top + 3.8 * i++, 0, money).style =
                Font(8.5, false, Qt::AlignRight | Qt::AlignTop);
    };
    amounts(0, y,
            {{"Motor Veh. Fee:", "Motor Veh. Fee:"},
             {"Local Fee:", "Local Fee:"},
             {"Other Fees:", "Other Fees:"},
             {"Sales/Use Tax:", "Sales/Use Tax:"}});
    amounts(64, y,
            {{"Purchase Amount:", "Purchase Amount:"},
             {"Trade In Amount:", "Trade In Amount:"},
             {"Allowance:", "Allowance:"},
             {"Override Code:", "Override Code:"}});
    // The messenger's "Other Fees:" and "Total Fees:" carry the same captions as the state's but
    // need keys of their own, because all fields read from the one FValues; with a shared key both
    // columns would show the same amount.
    amounts(128, y,
            {{"Online Fee:", "Online Fee:"},
             {"Notary Fee:", "Notary Fee:"},
             {"Plate Fee:", "Plate Fee:"},
             {"Other Fees:", "Messenger Other Fees:"}});
    y += 4 * 3.8;
    // The rules stand 30 to the right of the first and third columns, at 0 + 30 and 128 + 30. The
    // sale column in the middle has no total and so no rule.
    band.AddLabel(QStringLiteral("------------------------"), {30, y, 30, 3.4}, Font(8), 0);
    band.AddLabel(QStringLiteral("------------------------"), {158, y, 30, 3.4}, Font(8), 0);
    y += 3.4;
    amounts(0, y, {{"Total Fees:", "Total Fees:"}});
    amounts(128, y, {{"Total Fees:", "Messenger Total Fees:"}, {"Grand Total:", "Grand Total:"}});
    // Leaves room for two rows, because the messenger's column also has the grand total, and a gap
    // of 2 before the messages heading.
    return y + 2 * 3.8 + 2;
}

// One band per host message, printed only when the message has a text; no gap for an empty one.
void Trptpullticket::BuildMessageBands()
{
    for (int i = 1; i <= 10; ++i) {
        // The first band is 8 high to hold a rule above its text; the others need 4 for the text
        // alone. The rule belongs to that first band and so is printed only together with Msg1.
        Band& message = Layout().AddBand(BandType::SubDetail, QStringLiteral("Msg%1").arg(i), i == 1 ? 8 : 4);
        const QString field = QStringLiteral("Msg%1").arg(i);
        // The field name is captured by value, as the callback runs long after this loop's
        // variable is gone. The message is read straight from the dataset, so FValues plays no
        // part here.
        message.beforePrint = [this, field](Band&, bool& print) {
            print = !TDatasetRow(*FDataSet).Str(field).isEmpty();
        };
        if (i == 1)
            message.AddLabel(Equals(110), {0, 0, kWidth, 3.8}, Font(8), 0);
        Control& text = message.Add(ControlKind::Expression, field, {0, i == 1 ? 4.0 : 0.0, kWidth, 4});
        text.style = Font(8.5);
        text.expression = [this, field] { return TDatasetRow(*FDataSet).Str(field); };
    }
}

// The transmission prints a ticket for a "TR2" deal while it is not complete and for any other deal once it
// is; a deal without a type counts as another.
void Trptpullticket::DoPreProcess()
{
    QStringList sql{kRegtByControl};
    // Applies to this source alone; the others print the chosen controls unfiltered. The pieces
    // form one bracketed condition and work only together and in this order. The coalesce calls
    // keep nulls from dropping rows: a "TR2" deal with a null status counts as not complete and
    // prints, and a null VehColor with status 'T' prints as well. In the last comparison a null
    // status fails, which is right for a deal that must be complete.
    if (FReportSource == rscComm)
        sql << QStringLiteral("and (((coalesce(VehColor, '') = 'TR2'")
            << QStringLiteral(") and (coalesce(TransactionStatus, '') <> 'T'")
            << QStringLiteral(")) or ((coalesce(VehColor, '') <> 'TR2'")
            << QStringLiteral(") and (TransactionStatus = 'T')))");
    UseQuery(sql, RegistrationReportSourceName);
}
