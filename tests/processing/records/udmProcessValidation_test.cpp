// The engines' glue: the status moves after a rule pass, the maps of the rule profiles and the templates of new
// registrations, on the tables of the shipped dictionary.
#include "Lib/encryption/CDVEncBase.h"
#include "RecordTables.h"
#include "platform/db/Query.h"
#include "processing/records/udmProcess.h"
#include "support/TestClock.h"
#include "processing/records/ProcessModule.h"
#include "processing/records/udmProcess.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

// Each test starts from an empty scratch company database with the process tables in place and a
// process module opened on it. The tests stage one row in the module's registration table, leave
// it unposted, call a module method and read the result back from that row, so what is under test
// is the glue on the current row and not what a post does.
class ValidationGlueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        process = kyxtest::openProcess(session, encryptor);
    }

    // Stages one unposted registration from "Field=value" pairs and returns the module's own
    // table, positioned on it. Each pair is split at its first "=" and the rest is kept whole, so
    // "Section9=~~0|3~A=2CB~~" gives the value "~~0|3~A=2CB~~". A reference from an earlier call
    // is the same table and now shows the newer row.
    db::Dataset& row(const QStringList& values)
    {
        db::Dataset& t = *process->tblRegT;
        // The row of the case before is still in insert state. It must be dropped first, or its
        // values would be carried along when the next one is appended.
        if (t.State() != db::dsBrowse)
            t.Cancel();
        t.Append();
        for (const QString& pair : values)
            t.FieldByName(pair.section(u'=', 0, 0))->SetAsString(pair.section(u'=', 1));
        return t;
    }

    // Members are destroyed from the bottom up: the module goes before the encryptor and session
    // it was opened with, and the directory goes last, once the database in it is no longer in
    // use.
    kyxtest::ScratchDir dir;
    Session session;
    TCDVEncBase encryptor;
    std::unique_ptr<TdmProcess> process;
};

TEST_F(ValidationGlueTest, RulePassMovesTheStatusLetter)
{
    const struct {
        const char* letter;
        int fails;
        const char* lienCheck;
        const char* expected;
        const char* text;
    } cases[] = {
        {"N", 1, "", "I", "Incomplete"}, {"O", 2, "", "J", "RIncomplete"}, {"P", 1, "Y", "E", "EPending"},
        {"R", 1, "N", "E", "EPending"},  {"T", 1, "", "T", ""},              {"I", 0, "", "N", "IPending"},
        {"J", 0, "", "O", "RPending"},   {"E", 0, "Y", "R", "Ready"},        {"E", 0, "N", "P", "Pending"},
        {"P", 0, "Y", "R", "Ready"},     {"P", 0, "N", "P", ""},             {"R", 0, "N", "P", "Pending"},
        {"R", 0, "", "R", ""},           {"", 0, "", "", ""},
    };
    for (const auto& c : cases) {
        // A fresh row per case starts with a blank description, which is what makes the empty
        // expected texts meaningful.
        db::Dataset& t = row({QStringLiteral("TransactionStatus=") + QLatin1String(c.letter),
                              QStringLiteral("LienCheck=") + QLatin1String(c.lienCheck)});
        process->RegtValidationReport(t, c.fails);
        EXPECT_EQ(t.FieldByName(QStringLiteral("TransactionStatus"))->AsString(), QLatin1String(c.expected))
            << c.letter << c.fails << c.lienCheck;
        EXPECT_EQ(t.FieldByName(QStringLiteral("TransStatDesc"))->AsString(), QLatin1String(c.text))
            << c.letter << c.fails << c.lienCheck;
    }
}

// The check box reports its value to the engine when it is ticked, and writes it into the row only when the
// clerk leaves it: the pass that the tick starts must judge the lien by the engine's value, not the stored one.
TEST_F(ValidationGlueTest, TickingLienVerifiedMovesThePendingDealAtOnce)
{
    // In these cases the ticked value is the opposite of the stored one, so judging by the wrong
    // one shows. P with N stored and Y ticked must reach R, while the stored N would leave it at
    // P. The last case is the reverse: the stored Y would move P to R, but the ticked N keeps it.
    const struct {
        const char* letter;
        const char* stored;
        const char* ticked;
        const char* expected;
    } cases[] = {
        {"P", "N", "Y", "R"},
        {"R", "Y", "N", "P"},
        {"E", "N", "Y", "R"},
        {"P", "Y", "N", "P"},
    };
    for (const auto& c : cases) {
        db::Dataset& t = row({QStringLiteral("TransactionStatus=") + QLatin1String(c.letter),
                              QStringLiteral("LienCheck=") + QLatin1String(c.stored)});
        // The engine is switched on only once the row is staged, and off again before the next
        // one, so the reported tick is the change it has to judge.
        process->ddvRegT().SetActive(true);
        process->ddvRegT().ValidateUIField(QStringLiteral("LienCheck"), QLatin1String(c.ticked), true);
        EXPECT_EQ(t.FieldByName(QStringLiteral("TransactionStatus"))->AsString(), QLatin1String(c.expected))
            << c.letter << " " << c.stored << " ticked " << c.ticked;
        // The row must still hold the old value here, which proves that the new status came from
        // the value passed to the engine.
        EXPECT_EQ(t.FieldByName(QStringLiteral("LienCheck"))->AsString(), QLatin1String(c.stored))
            << "the box writes the row itself";
        process->ddvRegT().SetActive(false);
    }
}

TEST_F(ValidationGlueTest, MapsTranslateAgainstTheRow)
{
    // A map gets a value and may also read the current row: "1I" becomes IP, IPO or IR for owner 1
    // depending on whether VehColor is TR1, CT or NR. Amounts are parsed with their dollar sign
    // and thousands comma, and text that is no number counts as no trade. A map name that is not
    // known returns the value unchanged.
    const struct {
        const char* map;
        const char* value;
        QStringList row;
        const char* expected;
    } cases[] = {
        {"MapROPlateType", "DW03", {}, "OPT"},
        {"MapROPlateType", "GX12", {}, "OPT"},
        {"MapROPlateType", "GEK8", {}, "OPTP"},
        {"MapROPlateType", "PC", {}, "REQ"},
        {"MapTKTTTRLPlateType", "TK", {QStringLiteral("PlateTagCode=DR")}, "*"},
        {"MapTKTTTRLPlateType", "TK", {QStringLiteral("PlateTagCode=NR")}, "TK"},
        {"MapRegBody", "ZZ", {}, "*"},
        {"MapOwnerCount", "2", {QStringLiteral("VehColor=RO")}, "RO"},
        {"MapOwnerCount", "2", {QStringLiteral("VehColor=TR1")}, "2"},
        {"MapOwn1Type", "1I", {QStringLiteral("VehColor=TR1")}, "IP"},
        {"MapOwn1Type", "1I", {QStringLiteral("VehColor=CT")}, "IPO"},
        {"MapOwn1Type", "1I", {QStringLiteral("VehColor=NR")}, "IR"},
        {"MapOwn1Type", "2B", {QStringLiteral("VehColor=TR1")}, "B"},
        {"MapOwn2Type", "1I", {QStringLiteral("VehColor=CT")}, "IP"},
        {"MapOwn1Type", "", {QStringLiteral("VehColor=CT")}, ""},
        {"MapDealType", "TR2", {QStringLiteral("TransactionStatus=P")}, "TR2_2"},
        {"MapDealType", "TR2", {QStringLiteral("TransactionStatus=N")}, "TR2_1"},
        {"MapDealType", "DT", {}, "DT"},
        {"MapTradeInAmt", "", {}, "NOTRADE"},
        {"MapTradeInAmt", "$1,200.00", {}, "TRADE"},
        {"MapTradeInAmt", "0.00", {}, "NOTRADE"},
        {"MapTradeInAmt", "abc", {}, "NOTRADE"},
        {"MapVehOdomStatus", "A", {QStringLiteral("VehBody=MH")}, "D"},
        {"MapVehOdomStatus", "A", {QStringLiteral("VehBody=SD")}, "A"},
        {"MapAppraisal", "500", {QStringLiteral("PlateTagCode=NR")}, ""},
        {"MapAppraisal", "500", {QStringLiteral("PlateTagCode=NT")}, "500"},
        {"MapVehStatus", "UX", {}, "U"},
        {"MapVehStatus", "UNR", {}, "UNR"},
        {"MapVehStatus", "N", {}, "N"},
        {"MapPlateIssueDate", "x", {}, "E"},
        {"MapLoaner", "N", {QStringLiteral("Own1Type=L"), QStringLiteral("ExemptCode=02")}, "NR"},
        {"MapLoaner", "N", {QStringLiteral("Own1Type=I"), QStringLiteral("ExemptCode=02")}, "N"},
        {"NoSuchMap", "v", {}, "v"},
    };
    for (const auto& c : cases) {
        // The returned table is not needed, because the translation reads the module's current row
        // itself. An empty list still stages a blank row, so nothing from the previous case can
        // influence the result.
        row(c.row);
        EXPECT_EQ(process->RegTMapTranslate(QLatin1String(c.map), QLatin1String(c.value)), QLatin1String(c.expected))
            << c.map << " " << c.value;
    }
}

TEST_F(ValidationGlueTest, TemplateFillsOnlyEmptyColumnsAndTakesAnyName)
{
    db::Query create(&session, Session::dbCompany,
                     QStringLiteral("CREATE TABLE DEFAULTS (ID INTEGER, DefaultName TEXT, VehMake TEXT, Dealer TEXT)"));
    create.ExecSQL();
    // The doubled quotes are SQL escapes, so the stored name is O'Brien's. The module is given
    // that plain name below, and its look-up must cope with the apostrophe.
    db::Query insert(&session, Session::dbCompany,
                     QStringLiteral("INSERT INTO DEFAULTS VALUES (7, 'O''Brien''s', 'FORD', 'D9')"));
    insert.ExecSQL();
    // Dealer is filled beforehand and must keep D1 against the template's D9, while the empty
    // VehMake takes FORD. The template's own ID of 7 must not become the registration's Id.
    db::Dataset& t = row({QStringLiteral("Dealer=D1")});
    process->CurrentDefaultName = QStringLiteral("O'Brien's");
    process->ApplyRegtDefault();
    EXPECT_EQ(t.FieldByName(QStringLiteral("VehMake"))->AsString(), QStringLiteral("FORD"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Dealer"))->AsString(), QStringLiteral("D1"));
    EXPECT_NE(t.FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("7"));
}

TEST_F(ValidationGlueTest, CurrentTemplateIsFoundByItsId)
{
    db::Query create(&session, Session::dbCompany,
                     QStringLiteral("CREATE TABLE DEFAULTS (ID INTEGER, DefaultName TEXT, VehMake TEXT)"));
    create.ExecSQL();
    // With no template stored yet there is no current one, and the answer is -1, not an error.
    EXPECT_EQ(process->GetCurrentDefault(), -1) << "no list open";
    db::Query insert(&session, Session::dbCompany,
                     QStringLiteral("INSERT INTO DEFAULTS VALUES (7, 'STANDARD DEFAULT', ''), (3, 'ALPHA', ''), "
                                    "(9, 'ZULU', '')"));
    insert.ExecSQL();
    // The id 42 matches no template, so the answer falls back to 3, which is ALPHA: first by name,
    // although it was inserted second.
    const std::pair<int, int> cases[] = {{9, 9}, {7, 7}, {42, 3}}; // an unknown id: the first name
    for (const auto& [wanted, found] : cases) {
        process->SetCurrentDefault(wanted);
        EXPECT_EQ(process->GetCurrentDefault(), found) << wanted;
    }
}

TEST_F(ValidationGlueTest, NewRegistrationStartsFromItsDefaults)
{
    db::Query create(&session, Session::dbCompany,
                     QStringLiteral("CREATE TABLE DEFAULTS (ID INTEGER, DefaultName TEXT, VehMake TEXT, LienCheck TEXT)"));
    create.ExecSQL();
    db::Query insert(&session, Session::dbCompany, QStringLiteral("INSERT INTO DEFAULTS VALUES (1, 'T', 'FORD', 'Y')"));
    insert.ExecSQL();
    process->CurrentDefaultName = QStringLiteral("T");
    // The pinned clock keeps "today" the same in the module and in the comparison below, even when
    // the test runs across midnight.
    const kyxtest::FixedClock clock;
    int dealInfo = 0;
    process->GetDealInfo = [&](db::Dataset&) { ++dealInfo; };
    const struct {
        const char* dealType;
        const char* make;      // from the template, not for CT
        const char* lienCheck; // Y kept only for TR1 and TO
        bool notaryToday;
    } cases[] = {
        {"TR1", "FORD", "Y", true},
        {"TR2", "FORD", "N", true},
        {"CT", "", "", false},
    };
    for (const auto& c : cases) {
        // The deal type has to be in the row before the initialisation runs, because it decides
        // whether the template applies, whether its lien check survives and whether the notary
        // date is set.
        db::Dataset& t = row({QStringLiteral("VehColor=") + QLatin1String(c.dealType)});
        process->InitRegRecord(t, QStringLiteral("12345678"));
        auto f = [&](const char* name) { return t.FieldByName(QString::fromLatin1(name))->AsString(); };
        EXPECT_EQ(f("VehMake"), QLatin1String(c.make)) << c.dealType;
        EXPECT_EQ(f("LienCheck"), QLatin1String(c.lienCheck)) << c.dealType;
        EXPECT_EQ(t.FieldByName(QStringLiteral("NotaryDate"))->AsDateTime().date() == clock.today(),
                  c.notaryToday)
            << c.dealType;
        EXPECT_EQ(f("Control"), QStringLiteral("12345678"));
        EXPECT_EQ(f("Lease2Id"), QStringLiteral("12345678"));
        EXPECT_EQ(f("StateCode"), QStringLiteral("PA01"));
        EXPECT_EQ(f("OwnChg2"), QStringLiteral("N"));
        EXPECT_EQ(f("Lease2DOB"), QStringLiteral("0000"));
        EXPECT_EQ(f("MsgInd"), QStringLiteral("MANM"));
        // The leading tildes leave the first tokens empty, so AddNMVTIS finds no line positions in
        // a new record and returns no lines.
        EXPECT_TRUE(f("Section9").startsWith(QStringLiteral("~~~~A;O1|||")));
    }
    // The hook runs once for each of the three initialised rows, including the CT one that takes
    // no template.
    EXPECT_EQ(dealInfo, 3);
}

TEST_F(ValidationGlueTest, NmvtisLinesAreCutOutOfTheHostsData)
{
    // The third tilde-separated token lists offset|length pairs, and the tokens after it are
    // joined into one text up to the first empty token. In the first case HELLO and WORL join to
    // HELLOWORL; 0|5 cuts out HELLO and 5|4 cuts out WORL. A pair that starts at the end of the
    // data, such as 2|2 over AB, still gives a line, an empty one, while a negative length gives
    // none.
    const struct {
        const char* name;
        const char* section9;
        QStringList lines;
    } cases[] = {
        {"two lines over two data tokens", "~~0|5,5|4~HELLO~WORL~~A;O1|", {QStringLiteral("HELLO"), QStringLiteral("WORL")}},
        {"escaped text decoded first", "~~0|3~A=2CB~~", {QStringLiteral("A,B")}},
        {"data ends at the first empty token", "~~0|2,2|2~AB~~CD", {QStringLiteral("AB"), QString()}},
        {"quoted token keeps its tilde", "~~0|3~\"A~B\"~~", {QStringLiteral("A~B")}},
        {"pairs that are not numbers are skipped", "~~x|2,0|1,,1|-1~XY~", {QStringLiteral("X")}},
        {"a new record has no lines", "~~~~A;O1|||~", {}},
    };
    for (const auto& c : cases) {
        db::Dataset& t = row({QStringLiteral("Section9=") + QString::fromLatin1(c.section9)});
        // The list starts with a leftover line because the call must replace the contents, not add
        // to them, even when the row yields no lines.
        QStringList lines{QStringLiteral("old line")};
        process->AddNMVTIS(lines, t);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

} // namespace
