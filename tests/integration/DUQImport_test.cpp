// The direct road's mapping: the request's numbers, the field map's sections, its six functions, the rules of
// the QEL dealer system and the before-post step.
#include "ImportFixture.h"
#include "integration/DUQDirectImport.h"
#include "integration/DUQImport.h"
#include "integration/StagedImport.h"

using namespace kyx::import;
using namespace kyxtest;

// Follows a direct import from the numbers a clerk types to the rows staged in RegtImport. The
// plain tests need no database: they check the request's validation, the text for refused deals,
// the calculated fields, and how the parser turns a deal into column and value pairs by the
// sections of an INI text. The DirectStaging tests then run that parser inside TDUQDirectImport
// against scratch tables and read the staged rows back, which shows the dealer system's rules and
// the before-post step at work. Rows and drawn ids carry over between stage() calls within one
// test.
TEST(DirectImportRequest, NumbersAndMessages)
{
    // Commas, line feeds and CRLF all separate numbers, empty entries drop out, and the case of
    // letters is kept.
    struct Case {
        const char* memo;
        const char* numbers;
        const char* error;
    } cases[] = {
        {"1001\n1002,1003", "1001,1002,1003", ""},
        {"A1\r\nb2\r\n", "A1,b2", ""},
        // A refused list says which character of which line the clerk has to take out ("Line ..." below).
        {"12-34", "12-34", "Line 1 holds \"-\""},
        {"1001\n10 02", "1001,10 02", "Line 2 holds a blank"},
        {"STK100, L200", "", "Line 1 holds a blank"},
        {"A1\r\nB2\tC3", "", "Line 2 holds a tab"},
        {"", "", "Stock/Deal Number(s) is not entered."},
        {"\n\n", "", "Stock/Deal Number(s) is not entered."},
        {"N\u00fc1", "", "Line 1 holds \"\u00fc\""},
    };
    for (const Case& c : cases) {
        TDirectImportRequest request(QStringLiteral("SN"));
        QString error = QString::fromUtf8(c.error);
        // The table holds only the part that varies; the fixed text around it is added here. The
        // "is not entered" message is already complete.
        if (error.startsWith(QLatin1String("Line ")))
            error = QStringLiteral("Stock/Deal Number(s) entered not valid. ") + error +
                    QStringLiteral(": a number holds only letters and digits, and numbers are separated by commas "
                                   "or new lines.");
        EXPECT_EQ(request.Check(QString::fromUtf8(c.memo)), error) << c.memo;
        // Numbers() is compared only for accepted lists, so the second column of a refused row has
        // no effect.
        if (*c.error == 0) {
            EXPECT_EQ(request.Numbers(), QString::fromLatin1(c.numbers));
        }
    }
    // An unknown code falls back to StockNumber as its type, but its label gets no word in front,
    // hence the leading blank.
    const std::tuple<const char*, const char*, const char*> kinds[] = {
        {"SN", "StockNumber", "Stock Number(s) separated by comma or  New line"},
        {"DN", "DealNumber", "Deal Number(s) separated by comma or  New line"},
        {"XX", "StockNumber", " Number(s) separated by comma or  New line"},
    };
    for (const auto& [by, type, label] : kinds) {
        TDirectImportRequest request(QString::fromLatin1(by));
        EXPECT_EQ(request.DealIdType(), QString::fromLatin1(type));
        EXPECT_EQ(request.LabelText(), QString::fromLatin1(label));
    }
}

TEST(DirectImportRequest, RefusedDealsAreNamedWithTheDealerSystemsReason)
{
    // A line is number, bar, reason. Blanks around both are trimmed, empty lines skipped and an
    // empty reason replaced by a fixed text; a line without a bar is shown as it stands.
    struct Case {
        QStringList lines;
        const char* shown;
    } cases[] = {
        {{"X300|DEAL NOT FOUND (SIMULATED)"}, "These deals were not imported:\r\nDeal X300: DEAL NOT FOUND (SIMULATED)"},
        {{"X1|NOT FOUND", "", " X2 | STORE CLOSED "},
         "These deals were not imported:\r\nDeal X1: NOT FOUND\r\nDeal X2: STORE CLOSED"},
        {{"X3|"}, "These deals were not imported:\r\nDeal X3: no reason given"},
        {{"SERVICE BUSY, TRY LATER"}, "These deals were not imported:\r\nSERVICE BUSY, TRY LATER"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DealExceptionsText(c.lines).toStdString(), c.shown);
}

TEST(DUQCalcFields, TheSixFunctions)
{
    // C1 to C6 each fill a different decimal place and add up to 123.456, so a ComputeCost result
    // shows which of them were counted.
    const TDealValues deal = TDealValues::Parse(
        QStringLiteral("A=1500.10,B=250.25,Empty=,Bad=12x,D1=01152026,D2=2026-01-15,Zip=17101-0000,T=I ,F=FIRST,"
                       "L=LAST,\"Q\"=\"X, \"\"Y\"\"\",C1=100,C2=20,C3=3,C4=0.4,C5=0.05,C6=0.006"));
    TDUQCompanyFlags other{QStringLiteral("REY")};
    TDUQCompanyFlags qelAllOn{QStringLiteral("QEL")};
    // With the four flags off, C1 and C4 to C6 drop out and C2 + C3 = 23.00 remains. With them on,
    // 123.456 rounds to 123.46. A dealer system other than QEL gives C1 + C2 + C3 = 123.00.
    TDUQCompanyFlags qelAllOff{QStringLiteral("QEL"), false, false, false, false};
    // Empty and missing amounts count as zero. A date that does not fit its format comes back
    // unchanged: 01152026 read as DDMMYYYY would need a month 15. GetLastName returns its second
    // field when the first holds I, even with a trailing blank, and otherwise its third.
    struct Case {
        const char* spec;
        const TDUQCompanyFlags* flags;
        const char* value;
    } cases[] = {
        {"ComputeTradeAmount,A|B", &other, "1750.35"},
        {"ComputeTradeAmount,A|Empty", &other, "1500.10"},
        {"ComputeTradeAmount,Empty|Missing", &other, "0.00"},
        {"ConvertDateSTD,D1|MMDDYYYY|YYYYMMDD", &other, "20260115"},
        {"ConvertDateSTD,D2|YYYY-MM-DD|MM/DD/YYYY", &other, "01/15/2026"},
        {"ConvertDateSTD,D1|DDMMYYYY|YYYYMMDD", &other, "01152026"},
        {"ConvertDateSTD,Empty|MMDDYYYY|YYYYMMDD", &other, ""},
        {"FormatSoundex,Zip", &other, "171010000"},
        {"FormatZip,Zip", &other, "171010000"},
        {"GetLastName,T|F|L", &other, "FIRST"},
        {"GetLastName,F|F|L", &other, "LAST"},
        {"ComputeCost,C1|C2|C3|C4|C5|C6", &other, "123.00"},
        {"ComputeCost,C1|C2|C3|C4|C5|C6", &qelAllOn, "123.46"},
        {"ComputeCost,C1|C2|C3|C4|C5|C6", &qelAllOff, "23.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDUQImportParser::ComputeCalcField(QString::fromLatin1(c.spec), deal, *c.flags),
                  QString::fromLatin1(c.value))
            << c.spec;
    // Names match without regard to case; inside quotes a comma does not split, and a doubled
    // quote stands for one.
    EXPECT_EQ(deal.Value(QStringLiteral("q")), "X, \"Y\"");
    // Text that is not a number throws instead of counting as zero, unlike an empty field. An
    // unknown function name throws as well.
    EXPECT_THROW(TDUQImportParser::ComputeCalcField(QStringLiteral("ComputeTradeAmount,A|Bad"), deal, other),
                 std::runtime_error);
    EXPECT_THROW(TDUQImportParser::ComputeCalcField(QStringLiteral("Nonsense,A"), deal, other), std::runtime_error);
}

TEST(DUQImportParser, SectionsByDealKindAndUnreadableLines)
{
    // Name appears twice and feeds two columns, and Unused has no target, which is no problem.
    // Only the sixth line, without an equals sign, is reported, and the sections after it are
    // still read.
    const TDUQImportParser parser(QStringLiteral("[FieldMap]\nDealNo=Control\nName=Own1LastName\nName=NameDesc\nUnused=\n"
                                                 "this line has no equals sign\n[LeaseOwner]\nLessor=LeaseName\n"
                                                 "[CoOwner1]\nCoName=Own2LastName\n[CoOwner2]\n[Other]\nX=Y\n"
                                                 "[CalcFields]\nTradeAmount=ComputeTradeAmount,T1|T2\n"));
    ASSERT_EQ(parser.Problems().size(), 1);
    EXPECT_TRUE(parser.Problems().at(0).contains("line 6")) << parser.Problems().at(0).toStdString();
    TPairs kv;
    QString error;
    const TDUQCompanyFlags flags;
    // A lease takes the LeaseOwner section and leaves out CoOwner1, although the deal carries a
    // CoName; the next deal shows the reverse.
    ASSERT_TRUE(parser.BuildKVList(TDealValues::Parse(QStringLiteral("DealNo=7,Name=A,Lessor=L,CoName=C,T1=1,"
                                                                     "IsLeaseDeal=True")),
                                   flags, kv, error));
    EXPECT_EQ(kv, (TPairs{{"Control", "7"}, {"Own1LastName", "A"}, {"NameDesc", "A"}, {"LeaseName", "L"},
                          {"TradeAmount", "1.00"}}));
    // kv still holds the lease's pairs here, so the comparison also proves that BuildKVList
    // replaces the list rather than adding to it. Without T1 and T2 the amount is still written,
    // as 0.00.
    ASSERT_TRUE(parser.BuildKVList(TDealValues::Parse(QStringLiteral("DealNo=8,Name=B,Lessor=L,CoName=C,"
                                                                     "IsLeaseDeal=False")),
                                   flags, kv, error));
    EXPECT_EQ(kv, (TPairs{{"Control", "8"}, {"Own1LastName", "B"}, {"NameDesc", "B"}, {"Own2LastName", "C"},
                          {"TradeAmount", "0.00"}}));
    // The exception of a calculated field does not escape: the call returns false and the error
    // names the target column.
    EXPECT_FALSE(parser.BuildKVList(TDealValues::Parse(QStringLiteral("DealNo=9,T1=abc")), flags, kv, error));
    EXPECT_TRUE(error.contains("TradeAmount"));
}

namespace
{

class DirectStaging : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QDir().mkpath(dir.file(QStringLiteral("data")));
        session.OpenDatabase(kyx::db::Session::dbData, dir.file(QStringLiteral("data")));
        // The table is built from the shipped dictionary, so the lien lookup runs against the real
        // column layout. It belongs to the data database, while the staged rows are in the company
        // database.
        const TDDTableLayout lien = shippedDictionary().Layout(QStringLiteral("Lien"), QString());
        kyx::db::CreateTable(session, kyx::db::Session::dbData, QStringLiteral("Lien.db"), lien.Fields, lien.Indexes);
        // The code has no hyphen, while the deals below send BK-1.
        session.ExecSQL(QStringLiteral("insert into Lien (Id, LienCode, Name, Address1, Address2, City, State, Zip) "
                                       "values (1, 'BK1', 'FIRST BANK', '1 MAIN ST', 'SUITE 2', 'YORK', 'PA', '17401')"),
                        {}, kyx::db::Session::dbData);
    }
    // Stages the lines with this INI and DMS; the row of that control as name -> value.
    QString stage(const QString& ini, const QString& dms, const QStringList& lines, bool odometer = true)
    {
        // Parser and importer are new on each call, so whatever carries over to a second call is
        // in the tables or in nextId.
        const TDUQImportParser parser(ini);
        TDealImportParams params;
        TDUQDirectImport direct(*import->tblRegtImport, session, params, parser, TDUQCompanyFlags{dms}, odometer);
        direct.NextReg = [this] { return ++nextId; };
        direct.Log = [this](const QString& line) { log << line; };
        direct.BindDUQDealData(lines);
        // One entry for each deal staged, in order, with repeats: a deal requested twice in one
        // call appears twice.
        return direct.StagedControls.join(u',');
    }
    int nextId = 500; // ids are drawn once, as the numbering draws them
    QString staged(const char* control, const char* name)
    {
        return column(QString::fromLatin1(control), QString::fromLatin1(name), QStringLiteral("RegtImport"));
    }
};

// There are no lease or co-owner sections here, so differences between leases and other deals in
// the staged rows come from the before-post step, not from the parser's choice of section.
const QString kIni = QStringLiteral("[FieldMap]\nDeal=Control\nBody=VehBody\nAxle=VehAxle\nEmis=EmisOdom\nOdo=VehOdom\n"
                                    "Lien=Lien1FirstName\nType=Own1Type\nOwners=OwnNames\nOwn2=Own2LastName\n"
                                    "Lessor=LeaseName\nAgent=InsAgentNo\nMsg=Msg3\n");

} // namespace

TEST_F(DirectStaging, QelRulesByBody)
{
    // Under QEL the emission reading stays for TK and RECT and is cleared for SW and CAR.
    struct Case {
        const char* body;
        const char* emission;
    } cases[] = {{"SW", ""}, {"TK", "900"}, {"RECT", "900"}, {"CAR", ""}};
    QStringList lines;
    int n = 0;
    for (const Case& c : cases)
        lines << QStringLiteral("Deal=Q%1,Body=%2,Axle=2,Emis=900,Odo=12345,Lien=BK-1").arg(++n).arg(QLatin1String(c.body));
    EXPECT_EQ(stage(kIni, QStringLiteral("QEL"), lines, false), "Q1,Q2,Q3,Q4");
    // The count starts again so that Q1 to Q4 line up with the same cases as when the lines were
    // built.
    n = 0;
    for (const Case& c : cases) {
        // Kept in a variable because control points into its bytes.
        const QByteArray name = "Q" + QByteArray::number(++n);
        const char* control = name.constData();
        EXPECT_EQ(staged(control, "EmisOdom"), QString::fromLatin1(c.emission)) << c.body;
        EXPECT_EQ(staged(control, "VehAxle"), "");
        EXPECT_EQ(staged(control, "VehOdom"), ""); // OdometerStatus off
    }
    // QEL drops the hyphen, so BK-1 becomes BK1 and finds the lien row, whose Name goes to
    // Lien1LastName and Address2 to LienA1MiddleName.
    EXPECT_EQ(staged("Q1", "Lien1FirstName"), "BK1");
    EXPECT_EQ(staged("Q1", "Lien1LastName"), "FIRST BANK");
    EXPECT_EQ(staged("Q1", "LienA1MiddleName"), "SUITE 2");
    EXPECT_EQ(staged("Q1", "Lien1ZIP"), "17401");
    // Another dealer system takes every value as it comes.
    EXPECT_EQ(stage(kIni, QStringLiteral("REY"), {QStringLiteral("Deal=R1,Body=SW,Axle=2,Emis=900,Odo=5,Lien=BK-1")}), "R1");
    EXPECT_EQ(staged("R1", "VehAxle"), "2");
    EXPECT_EQ(staged("R1", "EmisOdom"), "900");
    // The code keeps its hyphen, and the lienholder's name stays empty.
    EXPECT_EQ(staged("R1", "Lien1FirstName"), "BK-1");
    EXPECT_EQ(staged("R1", "Lien1LastName"), "");
}

TEST_F(DirectStaging, BeforePostByDealKind)
{
    EXPECT_EQ(stage(kIni, QString(),
                    {QStringLiteral("Deal=L3,Type=L,Owners=3,Own2=KEEP,Lessor=LSR,Agent=A-1-2,Msg=x"),
                     QStringLiteral("Deal=L2,Type=L,Owners=2,Own2=GONE,Lessor=LSR"),
                     QStringLiteral("Deal=R1,Type=I,Owners=2,Own2=KEEP,Lessor=GONE"),
                     QStringLiteral("Deal=R1,Type=I,Owners=1,Own2=AGAIN")}),
              "L3,L2,R1,R1");
    // In a lease one of the counted owners is the lessor: 3 owners become 1 owner and 2 lessees,
    // and the second name is kept. For L2, 2 owners leave a single lessee, so Own2LastName is
    // cleared.
    EXPECT_EQ(staged("L3", "LeaseNames"), "2");
    EXPECT_EQ(staged("L3", "OwnNames"), "1");
    EXPECT_EQ(staged("L3", "Own2LastName"), "KEEP");
    // The hyphens are taken out of the agent number: A-1-2 becomes A12.
    EXPECT_EQ(staged("L3", "InsAgentNo"), "A12");
    EXPECT_EQ(staged("L3", "Lease1Sex"), "N");
    EXPECT_EQ(staged("L3", "Msg3"), "");
    EXPECT_EQ(staged("L2", "LeaseNames"), "1");
    EXPECT_EQ(staged("L2", "Own2LastName"), "");
    EXPECT_EQ(staged("L2", "LeaseName"), "LSR");
    EXPECT_EQ(staged("R1", "LeaseName"), "");
    EXPECT_EQ(staged("R1", "Own2LastName"), "AGAIN"); // the deal requested again replaced its staged row
    // Four deals were staged but three rows remain, because the second R1 took the place of the
    // first within the same call.
    EXPECT_EQ(rowCount("RegtImport"), 3);
}

// The row of a deal that another workstation or an earlier request staged is not this request's to remove: a deal
// requested again is staged beside it.
TEST_F(DirectStaging, StagingKeepsTheRowAnotherRequestStaged)
{
    // Inserted directly, not through stage(), so the importer has not staged this row itself. Id 9
    // is clear of the drawn ids, which start at 501.
    session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control, Own2LastName) values (9, 'R1', 'OTHER')"), {},
                    kyx::db::Session::dbCompany);
    EXPECT_EQ(stage(kIni, QString(), {QStringLiteral("Deal=R1,Type=I,Owners=1,Own2=MINE")}), "R1");
    EXPECT_EQ(rowCount("RegtImport"), 2);
    // Selected by Id, since two rows now share the control R1 and staged() looks a row up by
    // control.
    EXPECT_EQ(session.SelectValue(QStringLiteral("select Own2LastName from RegtImport where Id = 9"), {},
                                  kyx::db::Session::dbCompany)
                  .toString(),
              "OTHER");
}
