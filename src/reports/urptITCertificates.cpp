/*
 * Lays out and fills the two printed pages of Pennsylvania's temporary in-transit registration.
 * The constructor has the base class build the pages, and the section helpers place fields and
 * pass a running y down page 1. Before a row prints, Env gathers the agent, the page numbers and
 * the lookup and decipher callbacks, and the shared rules turn row and environment into the two
 * value sets. Layout and values meet by name: a caption or control name used in a Build function
 * is the key its text or bar code data is filled under. DecipherForPrint turns stored cipher text
 * into what the page shows.
 */
#include "reports/urptITCertificates.h"

#include "Lib/dictionary/uDMDataDictionary.h"
#include "Lib/encryption/CDVEncBase.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DialogService.h"
#include "reports/CBarCode.h"
#include "reports/uReportFormat.h"
#include "reports/udmReports.h"

using kyx::report::Band;
using kyx::report::BandType;
using kyx::report::Control;
using kyx::report::ControlKind;
using namespace printlayout;

// With no cipher, stored text that is not enciphered is returned as it stands and enciphered text
// becomes blank, so the page shows a gap instead of cipher characters.
QString DecipherForPrint(const QString& stored, const TCDVEncBase* dictionaryCipher)
{
    if (stored.isEmpty())
        return {};
    // The pointer is borrowed from the caller and is not deleted here.
    const TCDVEncBase* cipher = dictionaryCipher;
    if (cipher == nullptr) {
        // Without the key nothing can be read: cipher text never prints.
        static const TCDVEncBase probe;
        // The probe is built once, on the first call that needs it, and is asked only whether the
        // text is enciphered; it deciphers nothing.
        return probe.IsEncrypted(stored) ? QString() : stored;
    }
    return cipher->DecryptString(stored).toString();
}

// Looks the company up by the context's XoqCode and reads the first row found. When there is no
// row, the name comes from the context and the address, city line and phone stay empty.
TAgentLines CompanyAgentLines(TdmReports& reports)
{
    TAgentLines lines;
    kyx::db::Query q(&reports.Session(), kyx::db::Session::dbData,
                     QStringLiteral("select * from Company where XoqCode = :XoqCode"));
    q.ParamByName(QStringLiteral("XoqCode"))->SetAsString(reports.Context().CompanyXoqCode());
    q.Open();
    if (q.IsEmpty()) {
        lines.name = reports.Context().CompanyName();
        return lines;
    }
    // A column the table does not have gives an empty string instead of a null dereference. The
    // lambda holds q by reference and reads its current row, so it is usable only after Open and
    // while q lives.
    auto text = [&q](const char* field) {
        const kyx::db::Field* f = q.FindField(QLatin1String(field));
        return f ? f->AsString() : QString();
    };
    // Trimming drops the joining blank when one of the names is empty: "Keystone" and "" give
    // "Keystone".
    lines.name = (text("Name1") + QLatin1Char(' ') + text("Name2")).trimmed();
    lines.addr1 = text("Address1");
    lines.addr2 = text("Address2");
    lines.csz = text("City") + QLatin1Char(' ') + text("State") + QLatin1Char(' ') + printrule::ITZip(text("ZIP"));
    lines.phone = text("Phone");
    return lines;
}

// Returns without a box in silent mode, for the window destination and when unattended. The box
// has just an OK button and its answer is not used, so it delays the printing but cannot cancel
// it.
void AskReadyToPrint(TdmReports& reports, const TReportRow& row, TReportDestination dest)
{
    if (reports.Context().IsSilentMode(row) || dest == rdsWindow || reports.Unattended())
        return;
    TDialogService::Instance().MessageBox(
        {QString(), QStringLiteral("Hit Okay when ready to print the Applicant Summary and Registration document"),
         mtInformation, mbOK, nullptr});
}

// The pages are built from this constructor because a virtual call made in the base constructor
// would not reach this class's BuildPage1 and BuildPage2, and FValues1 and FValues2 would not
// exist yet. Overrides in classes derived from this one, such as IsDuplicateCert, are not in force
// here either, so the layout cannot depend on them.
TrptITCertificates::TrptITCertificates(TdmReports& reports) : TTwoPageCertificate(reports)
{
    BuildTwoPages(QStringLiteral("In-transit registration"));
}

TrptITCertificates::~TrptITCertificates() = default;

namespace
{
// Page 1's grid: most values are narrow; the agent's, the applicants' and the insurance's are wide.
const Grid kPage1Grid{3.8, 42, 52, 8};
// A wide value ends at 42 + 100 = 142, left of the DIN field at 150. A narrow one ends at 42 + 52
// = 94, left of the right-hand vehicle column at 96.
const Grid kPage1WideGrid{3.8, 42, 100, 8};

// The maker, the form's title, the WID bar code and the opening lines; returns where the sections start.
double BuildItHead(Band& band, const Values& values, int t)
{
    band.AddLabel(QStringLiteral("Quorvane"), {0, 0, 60, 5}, Font(10, true), t);
    band.AddLabel(QStringLiteral("PENNSYLVANIA TEMPORARY IN-TRANSIT REGISTRATION"), {0, 6, 118, 5}, Font(11, true), t);
    band.AddLabel(QStringLiteral("MV105AIT(1-12)"), {0, 11.5, 60, 4}, Font(7), t);
    // Added without data. DetailBeforePrint finds this control by its name and gives it the
    // certificate number, so the name must be the same in both places.
    Control& code39 = band.Add(ControlKind::Barcode, QStringLiteral("AppBarCodeImage"), {122, 0, 68, 9}, t);
    code39.symbology = kyx::barcode::Symbology::Code39;
    code39.moduleMm = 0.22;
    Block(band, values, QStringLiteral("WID Barcode Text"), {122, 10, 68.5, 4}, t, 7).style =
        Font(7, false, Qt::AlignHCenter | Qt::AlignTop);
    // Four lines of 3.6 from 17 end at 31.4, and with the gap of 1 the first section starts at
    // 32.4.
    double y = 17;
    for (const char* text :
         {"PennDOT is proud to provide you with your new temporary in-transit registration credential",
          "PLEASE SIGN YOUR CREDENTIAL",
          "- To validate your credential, you need to sign your name in ink as indicated below.",
          "The Temporary In-Transit Registration Credential must be available when the vehicle is in use."}) {
        band.AddLabel(QLatin1String(text), {0, y, kWidth, 3.6}, Font(7.5), t);
        y += 3.6;
    }
    return y + 1;
}

// The caption doubles as the key into the values, so rewording a caption here also cuts it off
// from its value unless ITPage1Values uses the new wording. The returned y allows for the six rows
// of the longer left column, 6 * 3.8 + 2 = 24.8 below the heading.
double BuildItVehicle(Band& band, const Values& values, double y, int t)
{
    const Grid& grid = kPage1Grid;
    y += Heading(band, QStringLiteral("Vehicle"), 0, y, kWidth, t);
    const char* left[] = {"WID:", "PA TITLE NUMBER:", "VIN:", "MAKE:", "BODY TYPE:", "MODEL YEAR:"};
    const char* right[] = {
        "CARDBOARD PLATE NO:", "DATE PLATE ISSUED:", "DATE PLATE EXPIRES:", "DESTINATION STATE:", "TITLE DOC CODE:"};
    for (int i = 0; i < 6; ++i)
        Field(band, values, QLatin1String(left[i]), QLatin1String(left[i]), 0, y + i * grid.row, t, grid);
    for (int i = 0; i < 5; ++i)
        Field(band, values, QLatin1String(right[i]), QLatin1String(right[i]), 96, y + i * grid.row, t, grid);
    return y + 6 * grid.row + 2;
}

// The issuing agent, the agent's certification and signature line.
double BuildItAgent(Band& band, const Values& values, double y, int t)
{
    // Name and DIN share row 0, the address block takes rows 1 to 3 and the telephone row 4. That
    // is why y then moves on by five rows.
    const Grid& grid = kPage1Grid;
    y += Heading(band, QStringLiteral("Issuing Agent"), 0, y, kWidth, t);
    Field(band, values, QStringLiteral("AGENT NAME:"), QStringLiteral("AGENT NAME:"), 0, y, t, kPage1WideGrid);
    Field(band, values, QStringLiteral("DIN:"), QStringLiteral("DIN:"), 150, y, t, {3.8, 10, 30, 8});
    Block(band, values, QStringLiteral("agent address"), {42, y + grid.row, 100, 3 * grid.row}, t);
    Field(band, values, QStringLiteral("TELEPHONE NUMBER:"), QStringLiteral("TELEPHONE NUMBER:"), 0, y + 4 * grid.row,
          t, grid);
    y += 5 * grid.row + 1;
    band.AddLabel(QStringLiteral("I certify that on the date listed above I have checked to determine that the vehicle "
                                 "is insured and issued temporary registration to the applicant listed below, in "
                                 "compliance with all applicable provisions of the vehicle code, Departmental "
                                 "Regulations, and all contract requirements."),
                  {0, y, kWidth, 8}, Font(7, false, Qt::AlignLeft | Qt::AlignTop, true), t);
    y += 9;
    band.AddLabel(QStringLiteral("AGENT SIGNATURE:"), {0, y, 40, 4}, Font(7.5, true), t);
    Rule(band, 40, y + 4, 90, t);
    return y + 7;
}

// In each pair the first text is the printed caption and the second the key of the value. They
// differ for the co-applicant's issuing state, which prints the same caption as the applicant's
// but must not show the applicant's value.
double BuildItApplicants(Band& band, const Values& values, double y, int t)
{
    const Grid& grid = kPage1Grid;
    y += Heading(band, QStringLiteral("Applicants"), 0, y, kWidth, t);
    const std::pair<const char*, const char*> applicants[] = {
        {"APPLICANT NAME:", "APPLICANT NAME:"},     {"DL# / BUS ID:", "DL# / BUS ID:"},
        {"ID ISSUING STATE:", "ID ISSUING STATE:"}, {"CO APPLICANT NAME:", "CO APPLICANT NAME:"},
        {"CO DL# / BUS ID:", "CO DL# / BUS ID:"},   {"ID ISSUING STATE:", "CO ID ISSUING STATE:"}};
    for (int i = 0; i < 6; ++i)
        Field(band, values, QLatin1String(applicants[i].first), QLatin1String(applicants[i].second), 0,
              y + i * grid.row, t, kPage1WideGrid);
    y += 6 * grid.row + 1;
    // The address is given four lines, and the returned y leaves four rows for it.
    Field(band, values, QStringLiteral("APPLICANT ADDRESS:"), QStringLiteral("APPLICANT ADDRESS:"), 0, y, t,
          kPage1WideGrid, 4);
    return y + 4 * grid.row + 2;
}

// The insurance, the applicants' acknowledgement and their signature lines.
double BuildItInsurance(Band& band, const Values& values, double y, int t)
{
    const Grid& grid = kPage1Grid;
    y += Heading(band, QStringLiteral("Insurance"), 0, y, kWidth, t);
    const char* insurance[] = {
        "INSURANCE COMPANY NAME:", "POLICY NUMBER:", "POLICY EFFECTIVE DATE:", "POLICY EXPIRATION DATE:"};
    for (int i = 0; i < 4; ++i)
        Field(band, values, QLatin1String(insurance[i]), QLatin1String(insurance[i]), 0, y + i * grid.row, t,
              kPage1WideGrid);
    y += 4 * grid.row + 3;
    band.AddLabel(QStringLiteral("I acknowledge that the vehicle described above is insured as the law requires and "
                                 "that this temporary registration is valid only for moving it out of the state."),
                  {0, y, kWidth, 7}, Font(7, false, Qt::AlignLeft | Qt::AlignTop, true), t);
    y += 9;
    for (const char* caption : {"APPLICANT SIGNATURE:", "CO APPLICANT SIGNATURE:"}) {
        band.AddLabel(QLatin1String(caption), {0, y, 48, 4}, Font(7.5, true), t);
        Rule(band, 48, y + 4, 90, t);
        y += 8;
    }
    return y;
}
} // namespace

// The applicant summary of the in-transit registration, section by section down the page.
void TrptITCertificates::BuildPage1(Band& band)
{
    // Each section starts where the one before it ended, so this order is the order on paper.
    // Without the four headings the sections take 177.4 in height, and the VOID line stands at a
    // fixed 250.5. A section that grows moves those below it but not that line, so the total has
    // to stay under it.
    const int t = kTagPage1;
    double y = BuildItHead(band, FValues1, t);
    y = BuildItVehicle(band, FValues1, y, t);
    y = BuildItAgent(band, FValues1, y, t);
    y = BuildItApplicants(band, FValues1, y, t);
    BuildItInsurance(band, FValues1, y, t);
    for (double x : {0.0, 25.0, 50.0, 75.0})
        band.AddLabel(QStringLiteral("VOID"), {x, 250.5, 14, 3}, Font(6, true), t);
    PlainFormNote(band, 250.5, t);
}

// Positions here are fixed, not running. The seventh row starts at 10 + 6 * 3.6 = 31.6 and ends at
// 35.2, above the "Owner" label at 38. An eighth row would run into that label.
void TrptITCertificates::BuildPage2(Band& band)
{
    const int t = kTagPage2;
    const Grid grid{3.6, 22, 60, 8.5};
    Control& frame = band.Add(ControlKind::Shape, QString(), {0, 0, kWidth, 105}, t);
    frame.penMm = 0.35;
    band.AddLabel(QStringLiteral("COMMONWEALTH OF PENNSYLVANIA TEMPORARY IN-TRANSIT REGISTRATION CREDENTIAL"),
                  {3, 2, 184, 5}, Font(10, true, Qt::AlignHCenter | Qt::AlignTop), t);
    const char* left[] = {"EXPIRY:", "VALID:", "PLATE:", "VIN:", "TYPE:", "WID:", "YR/MAKE:"};
    for (int i = 0; i < 7; ++i)
        Field(band, FValues2, QLatin1String(left[i]), QLatin1String(left[i]), 3, 10 + i * grid.row, t, grid).style =
            Font(8.5, true);
    band.AddLabel(QStringLiteral("Owner"), {3, 38, 30, 4}, Font(7, true), t);
    Block(band, FValues2, QStringLiteral("Owner"), {3, 42, 95, 22}, t, 8.5);
    Block(band, FValues2, QStringLiteral("page counter"), {160, 10, 27, 4}, t).style =
        Font(8, true, Qt::AlignRight | Qt::AlignTop);
    RegistrationBarcode(band, 16, t);
    AcknowledgementAndSignature(band, t);
}

// The lines are parts of one statement, so the "and" conditions must come after the line with the
// "where". A WID run selects by certificate number and keeps just the in-transit rows, code NR;
// otherwise the keys are control numbers. From the rscComm source, rows must also have transaction
// status T.
void TrptITCertificates::DoPreProcess()
{
    FSQL.clear();
    if (FisWID)
        FSQL << QStringLiteral("select * from %s where Certificate in (%s)")
             << QStringLiteral("and PlateTagCode = 'NR'");
    else
        FSQL << QStringLiteral("select * from %s where Control in (%s)");
    if (FReportSource == rscComm)
        FSQL << QStringLiteral("and TransactionStatus = 'T'");
    UseRegistrationRows();
}

// The three conditions must hold together, so a first issue is not skipped here whatever its plate
// code.
bool TrptITCertificates::SkipReport(const TDatasetRow& row) const
{
    return IsDuplicateCert() && FReportSource == rscComm && row.Str(QStringLiteral("PlateTagCode")) == QLatin1String("L");
}

// The lookup callback captures this, so the environment must not outlive the report. For a WID the
// agent comes from the report's own fields and the phone is not set; otherwise the Company table
// is queried on each call.
TPrintoutEnv TrptITCertificates::Env() const
{
    TPrintoutEnv env;
    env.isWID = FisWID;
    if (FisWID) {
        env.agentName = Name;
        env.agentAddr1 = Addr1;
        env.agentAddr2 = Addr2;
        env.agentCSZ = CSZ;
    } else {
        const TAgentLines agent = CompanyAgentLines(Reports());
        env.agentName = agent.name;
        env.agentAddr1 = agent.addr1;
        env.agentAddr2 = agent.addr2;
        env.agentCSZ = agent.csz;
        env.agentPhone = agent.phone;
    }
    env.source = FReportSource;
    env.idxPageNo = FIdxPageNo;
    env.maxPageNo = FMaxPageNo;
    env.keyList = FKeyList;
    env.lookup = [this](int type, const QString& code) {
        return Reports().GetLookupDescription(TLookupType(type), code);
    };
    env.decipher = [cipher = Reports().Cipher()](const QString& stored) { return DecipherForPrint(stored, cipher); };
    return env;
}

// Runs on the current row of FDataSet. FStyle has to be set before StyleMask uses it, and both
// pages' values and bar codes are filled here, page 2's through Page2().
void TrptITCertificates::DetailBeforePrint(Band& band, bool& print)
{
    const TDatasetRow row(*FDataSet);
    // IsDupCert affects just this prompt. IsDuplicateCert is a separate switch that decides the
    // style, the skipping and whether this band prints.
    if (!FisWID && !IsDupCert())
        AskReadyToPrint(Reports(), row, FDestination);
    FStyle = IsDuplicateCert() ? rcDuplicate : rcTitleReg;
    QRSetDisplay(band, StyleMask(FStyle));
    const TPrintoutEnv env = Env();
    FValues1.Set(ITPage1Values(row, env));
    FValues2.Set(ITPage2Values(row, env));
    band.Find(QStringLiteral("AppBarCodeImage"))->barcodeData = kyx::toCp1252(row.Str(QStringLiteral("Certificate")));
    const QString county = CountyCodeElement(
        row, [this](const QString& name) { return Reports().GetLookupDescription(ltCountyCode, name); });
    Page2().Find(QStringLiteral("RegBarCodeImage"))->barcodeData =
        TitleBarcodeText(TTitleBarcodeVariant::InTransit, row, county);
    // A duplicate turns this band off, but only after page 2's values and bar code have been
    // filled from the same row.
    print = FStyle != rcDuplicate;
}
