/*
 * Checks TCompany, which keeps a copy of one row of the Company table and hands out the control
 * numbers stored there. SetId() loads the row into the copy, the accessors read the copy, and the
 * writers change the table as well. Because other workstations can change or delete the same row,
 * many tests alter the table behind the copy, or through a second session or program, and then
 * look at both sides. The fixture builds a fresh table with companies 1 and 3, leaving 2 free as
 * the unknown id. Expected messages are queued with Expect(), and TearDown fails the test if one
 * was not shown.
 */
#include "framework/cCompany.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "support/CompanyFixture.h"
#include "support/FakeCompanyHost.h"
#include "support/ServerTestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace kyx::db;

namespace
{

class CompanyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogService::Instance().Reset();
        // The path must be set and the folder made before the session opens its database there;
        // the company comes last, since it is given the open session.
        host.dataPath = dir.path() + QStringLiteral("/DATA/");
        QDir().mkpath(host.dataPath);
        session = OpenSession();
        kyxtest::CreateCompanyTable(*session);
        AddCompany(1, QStringLiteral("Acme Motors"), QStringLiteral("ACME0001"), QStringLiteral("D"),
                   QStringLiteral("A9Z"));
        AddCompany(3, QStringLiteral("Title Plus"), QStringLiteral("TP000003"), QStringLiteral("L"),
                   QStringLiteral("100"));
        company = std::make_unique<TCompany>(host, session.get());
    }

    // A queued message that did not appear would otherwise pass unnoticed.
    void TearDown() override { EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0); }

    // Opens a new session on the same data folder, so a test can call it again to play a second
    // workstation. The timeout is there because the two may then write to the same table.
    std::unique_ptr<Session> OpenSession()
    {
        auto s = std::make_unique<Session>();
        s->SetBusyTimeout(2000);
        s->OpenDatabase(Session::dbData, host.dataPath);
        return s;
    }

    // The control argument goes to CompM1. Every row also gets 'I1' as its inquiry number in
    // CompM2 and 'X' in CompS1, values the tests below rely on.
    void AddCompany(int id, const QString& name, const QString& code, const QString& type, const QString& control,
                    bool autoControl = true)
    {
        session->ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, XOQCode, CompType, CompM1, CompM2, "
                                        "UseAutoControl, CompS1) values (?, ?, ?, ?, ?, 'I1', ?, 'X')"),
                         {id, name, code, type, control, autoControl ? 1 : 0}, Session::dbData);
    }

    // Reads the table directly, past the copy in TCompany, to show what was really posted. The
    // column is put into the SQL text because a name cannot be a bound value.
    QString Stored(const QString& column, int id = 1)
    {
        return session
            ->SelectValue(QStringLiteral("select \"%1\" from Company where Id = ?").arg(column), {id}, Session::dbData)
            .toString();
    }

    static void Expect(const QString& text) { TDialogService::Instance().QueueAnswer(mrOk, text); }

    kyxtest::ScratchDir dir;
    kyxtest::FakeCompanyHost host;
    // Members are destroyed in reverse order, so the company goes before the session it points to,
    // and both before the host and the folder.
    std::unique_ptr<Session> session;
    std::unique_ptr<TCompany> company;
};

TEST(CompanyControlNumber, AdvancesCharacterByCharacterGrowsToEightThenWraps)
{
    // Counting starts at the last character: 9 turns to 0 and Z to A with a carry to the left. In
    // A9Z both carry, so the A becomes B and the result is B0A. A carry past the front adds a 1 or
    // an A, as in 999 to 1000 and Z9 to AA0, but not beyond eight characters: there the number
    // wraps. Any other character moves to the next character code, so "-" becomes ".".
    const struct {
        const char* from;
        const char* to;
    } cases[] = {{"ABCDEFG8", "ABCDEFG9"},
                 {"ABCDEF7Z", "ABCDEF8A"},
                 {"9ZZZZZZ", "10AAAAAA"},
                 {"A9Z", "B0A"},
                 {"a9", "b0"},
                 {"A99", "B00"},
                 {"Z9", "AA0"},
                 {"999", "1000"},
                 {"99999999", "00000000"},
                 {"ZZZZZZZZ", "AAAAAAAA"},
                 {"ZZZZZZZ", "AAAAAAAA"},
                 {"", ""},
                 {"C-", "C."},
                 {"0", "1"}};
    for (const auto& c : cases) {
        QString s = QString::fromLatin1(c.from);
        TCompany::DetermineNewControlNumber(s);
        EXPECT_EQ(s, QString::fromLatin1(c.to)) << c.from;
    }
}

TEST(CompanyType, LettersMapToTypesAndBack)
{
    // No letter at all means dealer, while an unfamiliar or lower-case letter means unknown.
    EXPECT_EQ(TCompany::GetCompanyType(QString()), ctDealer);
    EXPECT_EQ(TCompany::GetCompanyType(QStringLiteral("X")), ctUnknown);
    EXPECT_EQ(TCompany::GetCompanyType(QStringLiteral("d")), ctUnknown);
    for (int t = ctDealer; t <= ctSupport; ++t) {
        const auto type = static_cast<TCompanyType>(t);
        EXPECT_EQ(TCompany::GetCompanyType(TCompany::GetCompanyCoType(type)), type) << t;
    }
    EXPECT_EQ(TCompany::GetCompanyCoType(ctTitleService), QStringLiteral("L"));
    // These types have no letter. Since an empty letter reads as ctDealer, storing such a type and
    // reading it back would turn it into a dealer.
    EXPECT_EQ(TCompany::GetCompanyCoType(ctUnknown), QString());
    EXPECT_EQ(TCompany::GetCompanyCoType(ctRegService), QString());
}

TEST_F(CompanyTest, TheKeyColumnFollowsTheState)
{
    for (const char* state : {"PA", "IN", "AL", "pa"}) {
        host.state = QString::fromLatin1(state);
        EXPECT_EQ(TCompany(host, session.get()).idColName(), QStringLiteral("Id")) << state;
    }
    host.state = QStringLiteral("NJ");
    TCompany nj(host, session.get());
    EXPECT_EQ(nj.idColName(), QStringLiteral("CompanyId"));
    // The company refers to this same host, so a change of state reaches an object that already
    // exists.
    host.state = QStringLiteral("PA");
    EXPECT_EQ(nj.GetCompanyCMF(3), QStringLiteral("TP000003")); // the key column is chosen again on each call
}

TEST_F(CompanyTest, SetIdCopiesTheRowAndRefusesAnUnknownId)
{
    ASSERT_TRUE(company->SetId(1));
    EXPECT_EQ(company->Id(), 1);
    EXPECT_EQ(company->Name(), QStringLiteral("Acme Motors"));
    EXPECT_EQ(company->XOQCode(), QStringLiteral("ACME0001"));
    EXPECT_EQ(company->CompanyType(), ctDealer);
    EXPECT_EQ(company->ControlNumber(), QStringLiteral("A9Z"));
    EXPECT_EQ(company->InqControlNumber(), QStringLiteral("I1"));
    EXPECT_TRUE(company->UseAutoControl());
    // The column is spelled CompS1; custom values are found without regard to case.
    EXPECT_EQ(company->GetCustomValues(QStringLiteral("comps1")), QStringLiteral("X"));
    EXPECT_EQ(company->CustomValues().size(), 13); // CompS1..8, CompM1..3, CompL1..2: the table has no CompL3
    // SetId also records the choice with the host, which LoadActiveCompany reads at the next
    // start.
    EXPECT_EQ(host.active, 1);
    EXPECT_EQ(company->CompanyPath(), host.dataPath + QStringLiteral("Company 1"));
    // Loading a company makes its folder with the Printer folder inside; the test did not create
    // them.
    EXPECT_TRUE(QFileInfo(company->CompanyPath() + QStringLiteral("/Printer")).isDir());
    EXPECT_EQ(company->GetCurrentCompanyType(), QStringLiteral("DEALER"));
    EXPECT_EQ(company->GetCurrentCompanyTypeForHost(), QStringLiteral("Dealer"));

    // Id 2 has no row. The refusal must leave the copy and the host's active id as they were, not
    // half changed.
    Expect(QStringLiteral("Company not found!"));
    EXPECT_FALSE(company->SetId(2));
    EXPECT_EQ(company->Id(), 1); // still the same company
    EXPECT_EQ(company->Name(), QStringLiteral("Acme Motors"));
    EXPECT_EQ(host.active, 1);
}

// Every column the company keeps reaches its own accessor, each with a value no other column holds.
TEST_F(CompanyTest, SetIdReadsEveryColumnIntoItsAccessor)
{
    const struct {
        const char* column;
        const char* value;
        // A pointer to the accessor, so that one loop can compare columns with their readers.
        // CompM1 and CompL1 are listed twice because two accessors read each of them.
        QString (TCompany::*read)() const;
    } columns[] = {
        {"DMVCode", "DMV7", &TCompany::DMVCode},
        {"DMVLicense", "LIC7", &TCompany::DMVLicense},
        {"Name2", "Second Name", &TCompany::Name2},
        {"Address1", "1 Main St", &TCompany::Address1},
        {"Address2", "Suite 2", &TCompany::Address2},
        {"City", "Harrisburg", &TCompany::City},
        {"County", "Dauphin", &TCompany::County},
        {"State", "PA", &TCompany::State},
        {"Zip", "17101", &TCompany::Zip},
        {"PhoneModem", "7175550001", &TCompany::ModemPhone},
        {"Contact", "Pat Clerk", &TCompany::Contact},
        {"Phone", "7175550002", &TCompany::Phone},
        {"PhoneFax", "7175550003", &TCompany::PhoneFax},
        {"MaxPrice", "9999900", &TCompany::MaxPrice},
        {"CompM1", "C0000001", &TCompany::ControlNumber},
        {"CompM1", "C0000001", &TCompany::CompM1},
        {"CompL1", "CHK42", &TCompany::CheckNumber},
        {"CompL1", "CHK42", &TCompany::SalesRegistrationNumber},
        {"CompM2", "I0000002", &TCompany::InqControlNumber},
        {"CompM3", "OTHER3", &TCompany::OtherNumber},
        {"CompS8", "S8VALUE", &TCompany::CompS8},
    };
    for (const auto& c : columns) {
        session->ExecSQL(QStringLiteral("update Company.db set \"%1\" = ? where Id = 3").arg(QLatin1String(c.column)),
                         {QString::fromLatin1(c.value)}, Session::dbData);
    }
    // The two flags get opposite values, so reading one in place of the other would show.
    session->ExecSQL(QStringLiteral("update Company.db set UseAutoControl = 0, UseInqAutoControl = 1 where Id = 3"), {},
                     Session::dbData);
    // The row is loaded after the updates, because SetId takes a copy and later changes to the
    // table would not reach the accessors.
    ASSERT_TRUE(company->SetId(3));
    for (const auto& c : columns)
        EXPECT_EQ((company.get()->*c.read)(), QString::fromLatin1(c.value)) << c.column;
    EXPECT_EQ(company->Name(), QStringLiteral("Title Plus"));
    EXPECT_EQ(company->XOQCode(), QStringLiteral("TP000003"));
    EXPECT_FALSE(company->UseAutoControl());
    EXPECT_TRUE(company->UseInqAutoControl());
}

TEST_F(CompanyTest, StartUpForgetsAStoredIdThatNoRowHolds)
{
    host.active = 3;
    company->LoadActiveCompany();
    EXPECT_EQ(company->Name(), QStringLiteral("Title Plus"));
    // Company 3 is still loaded at this point. Since no row has id 9, the company must end up
    // empty rather than keep the old one, and the stored id is cleared to 0.
    host.active = 9;
    company->LoadActiveCompany();
    EXPECT_EQ(host.active, 0);
    EXPECT_TRUE(host.dailyTimeForgotten);
    EXPECT_FALSE(company->HasCompany());
    EXPECT_EQ(company->CompanyPath(), QString());
}

TEST_F(CompanyTest, TwoWorkstationsNeverTakeTheSameControlNumber)
{
    auto otherSession = OpenSession();
    TCompany other(host, otherSession.get());
    company->SetId(1);
    other.SetId(1);
    QStringList taken;
    // The two sessions take turns. After its first draw the first copy holds B0A, but the other
    // session takes that number next, so each draw has to read the row afresh and not trust its
    // copy.
    for (int i = 0; i < 6; ++i)
        taken << (i % 2 == 0 ? company.get() : &other)->IncControlNumber();
    EXPECT_EQ(taken, (QStringList{QStringLiteral("A9Z"), QStringLiteral("B0A"), QStringLiteral("B0B"),
                                  QStringLiteral("B0C"), QStringLiteral("B0D"), QStringLiteral("B0E")}));
    // IncControlNumber returns the stored number and posts its successor, so after six draws the
    // table holds the seventh number, B0F.
    EXPECT_EQ(Stored(QStringLiteral("CompM1")), QStringLiteral("B0F"));
    EXPECT_EQ(other.ControlNumber(), QStringLiteral("B0F"));
    // The inquiry number has a counter of its own in CompM2; drawing from it works in the same
    // way, and returns I1 while storing I2.
    EXPECT_EQ(company->IncInqControlNumber(), QStringLiteral("I1"));
    EXPECT_EQ(Stored(QStringLiteral("CompM2")), QStringLiteral("I2"));
}

// Two programs on one data folder, each drawing 1,000 numbers at the same moment: one takes them outright, the
// other uses the proposal inside one write transaction as the registration screen does. Every number is handed
// out once, none is skipped, and neither ever finds its number changed under it.
TEST_F(CompanyTest, TwoProgramsDrawingAtOnceNeverShareANumber)
{
    constexpr int kEach = 1000;
    const QString go = dir.path() + QStringLiteral("/go");
    QProcess drawers[2];
    const char* modes[2] = {"inc", "put"};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each setting has the form NAME=value. It is split at the first equals sign only, so a value
    // may contain more of them.
    for (const QString& setting : kyxtest::ServerTestDatabaseEnvironment())
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    for (int i = 0; i < 2; ++i) {
        drawers[i].setProcessEnvironment(environment);
        drawers[i].start(QCoreApplication::applicationDirPath() + QStringLiteral("/kyx_control_number_drawer"),
                         {host.dataPath, QString::number(kEach), QLatin1String(modes[i]), go});
        ASSERT_TRUE(drawers[i].waitForStarted(5000));
    }
    // The go file is created after both programs have started, so that neither gets a head start.
    // Its path was handed to them as the last argument.
    ASSERT_TRUE(QFile(go).open(QIODevice::WriteOnly));
    QStringList all;
    for (QProcess& drawer : drawers) {
        ASSERT_TRUE(drawer.waitForFinished(120000));
        EXPECT_EQ(drawer.exitCode(), 0) << drawer.readAllStandardError().toStdString();
        const QStringList drawn = QString::fromLatin1(drawer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(drawn.size(), kEach);
        all << drawn;
    }
    // The expected numbers are 2,000 steps from A9Z, worked out with the same advance rule. After
    // the loop next is the number that follows them, which the table must hold at the end.
    QSet<QString> expected;
    QString next = QStringLiteral("A9Z");
    for (int i = 0; i < 2 * kEach; ++i) {
        expected.insert(next);
        TCompany::DetermineNewControlNumber(next);
    }
    // The set shows that no number is missing or foreign, but it hides repeats; the count below
    // catches those.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), expected);
    EXPECT_EQ(all.size(), 2 * kEach) << "a number was handed out twice";
    EXPECT_EQ(Stored(QStringLiteral("CompM1")), next);
}

TEST_F(CompanyTest, PutNextCntrlAdvancesOnlyAnUnchangedNumber)
{
    company->SetId(1);
    EXPECT_EQ(company->GetNextCntrl(), QStringLiteral("A9Z"));
    Expect(QStringLiteral("Control Number changed by a user."));
    // True does not mean that the number advanced, only that the row was there. The message tells
    // the user, and the table keeps A9Z.
    EXPECT_TRUE(company->PutNextCntrl(QStringLiteral("TYPED1")));
    EXPECT_EQ(Stored(QStringLiteral("CompM1")), QStringLiteral("A9Z"));
    EXPECT_TRUE(company->PutNextCntrl(QStringLiteral("A9Z")));
    EXPECT_EQ(Stored(QStringLiteral("CompM1")), QStringLiteral("B0A"));
    EXPECT_EQ(company->CompM1(), QStringLiteral("B0A"));
    session->ExecSQL(QStringLiteral("update Company set CompM1 = 'B0B' where Id = 1")); // another workstation
    Expect(QStringLiteral("Control Number changed by a user."));
    // The copy still holds B0A, but the stored number is B0B. The comparison is with the table, so
    // the other workstation's number is not overwritten or skipped.
    EXPECT_TRUE(company->PutNextCntrl(QStringLiteral("B0A")));
    EXPECT_EQ(Stored(QStringLiteral("CompM1")), QStringLiteral("B0B"));
    company->SetId(3);
    session->ExecSQL(QStringLiteral("update Company set UseAutoControl = 0 where Id = 3"));
    // The row is loaded again so that the copy learns that automatic numbering is now off.
    company->SetId(3);
    // Without automatic numbering nothing is proposed, and posting a number neither advances the
    // stored one nor shows a message.
    EXPECT_EQ(company->GetNextCntrl(), QString());
    EXPECT_TRUE(company->PutNextCntrl(QStringLiteral("100")));
    EXPECT_EQ(Stored(QStringLiteral("CompM1"), 3), QStringLiteral("100"));
}

TEST_F(CompanyTest, WritersPostToTheCurrentRowAndReportAMissingOne)
{
    company->SetId(1);
    EXPECT_TRUE(company->SetControlNumber(QStringLiteral("C100")));
    EXPECT_TRUE(company->SetInqControlNumber(QStringLiteral("Q7")));
    EXPECT_TRUE(company->SetOtherNumber(QStringLiteral("O1")));
    EXPECT_TRUE(company->SetAutoINVU(true));
    // The date is stored as yyyymmdd and the time of day is dropped. It goes to CompL1, the column
    // that CheckNumber and SalesRegistrationNumber also read.
    EXPECT_TRUE(company->SetLastInvReconcile(QDateTime(QDate(2024, 1, 31), QTime(15, 0))));
    EXPECT_TRUE(company->SetOvernightDone(true));
    EXPECT_TRUE(company->GetOvernightDone());
    EXPECT_EQ(Stored(QStringLiteral("CompM1")) + Stored(QStringLiteral("CompM2")) + Stored(QStringLiteral("CompM3")),
              QStringLiteral("C100Q7O1"));
    EXPECT_EQ(Stored(QStringLiteral("CompS2")), QStringLiteral("T"));
    EXPECT_EQ(Stored(QStringLiteral("CompL1")), QStringLiteral("20240131"));

    host.oneControlNo = true;
    // With one number for both purposes, setting the inquiry number writes the control number in
    // CompM1.
    EXPECT_TRUE(company->SetInqControlNumber(QStringLiteral("ONE1")));
    EXPECT_EQ(company->ControlNumber(), QStringLiteral("ONE1"));
    EXPECT_EQ(Stored(QStringLiteral("CompM1")), QStringLiteral("ONE1"));
    host.oneControlNo = false;

    session->ExecSQL(QStringLiteral("delete from Company where Id = 1")); // deleted on another workstation
    // One message for each of the three calls below that find the row gone.
    for (int i = 0; i < 3; ++i)
        Expect(QStringLiteral("Company not found!"));
    EXPECT_FALSE(company->SetControlNumber(QStringLiteral("C200")));
    EXPECT_EQ(company->ControlNumber(), QStringLiteral("ONE1")); // the copy did not pretend
    // An empty text is the sign that no number was drawn, so callers must check for it before
    // using the result.
    EXPECT_EQ(company->IncControlNumber(), QString());
    EXPECT_FALSE(company->PutNextCntrl(QStringLiteral("ONE1")));
}

TEST_F(CompanyTest, CustomValuesPostOnlyChangesOfKnownFields)
{
    company->SetId(1);
    session->ExecSQL(QStringLiteral("update Company set CompS1 = 'Y' where Id = 1")); // behind the copy
    // Whether to post is decided against the copy, not the table: the copy already holds X, so the
    // Y written behind it survives.
    EXPECT_TRUE(company->SetCustomValues(QStringLiteral("CompS1"), QStringLiteral("X")));
    EXPECT_EQ(Stored(QStringLiteral("CompS1")), QStringLiteral("Y")); // the copy already held X: nothing posted
    EXPECT_TRUE(company->SetCustomValues(QStringLiteral("CompL2"), QStringLiteral("note")));
    EXPECT_EQ(Stored(QStringLiteral("CompL2")), QStringLiteral("note"));
    EXPECT_EQ(company->GetCustomValues(QStringLiteral("CompL2")), QStringLiteral("note"));
    // The name is refused as an unknown field instead of becoming part of the SQL text.
    EXPECT_THROW(company->SetCustomValues(QStringLiteral("Name1\" = 'x' --"), QStringLiteral("v")), MissingFieldError);
    // CompL3 follows the naming of the other custom fields, but the table has no such column, so
    // it is refused as well.
    EXPECT_THROW(company->SetCustomValues(QStringLiteral("CompL3"), QStringLiteral("v")), MissingFieldError);
}

TEST_F(CompanyTest, LookUpsCompareWholeValuesExactly)
{
    EXPECT_EQ(company->GetCompanyCount(), 2);
    const auto names = company->GetCompanyNames();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[1], (std::pair<QString, int>{QStringLiteral("Title Plus"), 3}));
    EXPECT_EQ(company->GetCompanyValue(3, QStringLiteral("XOQCode")).toString(), QStringLiteral("TP000003"));
    // A missing row gives a null value, while a missing column in the next check throws; callers
    // have to handle the two differently.
    EXPECT_TRUE(company->GetCompanyValue(2, QStringLiteral("XOQCode")).isNull());
    EXPECT_THROW(company->GetCompanyValue(3, QStringLiteral("Nope")), MissingFieldError);
    EXPECT_EQ(company->GetNameFromID(3), QStringLiteral("Title Plus"));
    EXPECT_EQ(company->GetCompanyName(1), QStringLiteral("Acme Motors"));
    EXPECT_EQ(company->GetCompanyName(QStringLiteral("TP000003")), QStringLiteral("Title Plus"));
    EXPECT_EQ(company->GetCMF(QStringLiteral("Acme Motors")), QStringLiteral("ACME0001"));
    EXPECT_EQ(company->GetCMF(QStringLiteral("acme motors")), QString());
    EXPECT_EQ(company->GetCompanyId(QStringLiteral("ACME0001")), 1);
    // The beginning of a code is no match, and 0 is the answer for not found.
    EXPECT_EQ(company->GetCompanyId(QStringLiteral("ACME")), 0);
    // The quotes stay part of the value that is searched for, so no row matches.
    EXPECT_EQ(company->GetCompanyId(QStringLiteral("' OR '1'='1")), 0);
    EXPECT_EQ(company->GetCompanyIdFromName(QStringLiteral("Title Plus")), 3);
    EXPECT_EQ(company->GetCompanyType(3), QStringLiteral("L"));
    EXPECT_TRUE(company->CompCodeExists(QStringLiteral("TP000003")));
    EXPECT_FALSE(company->CompCodeExists(QStringLiteral("tp000003")));
    company->SetTempTagCompType(QStringLiteral("TP000003"), QStringLiteral("E"));
    EXPECT_EQ(company->GetTempTagCompType(QStringLiteral("TP000003")), QStringLiteral("E"));
    company->SetTempTagCompType(QStringLiteral("NOBODY"), QStringLiteral("E")); // nothing happens
    // The unknown code above must not have added a row.
    EXPECT_EQ(company->GetCompanyCount(), 2);
}

TEST_F(CompanyTest, TheNextFreeIdIsTheSmallestGap)
{
    // Gaps are filled before the list grows: 1, 2, 4, 5 gives 3, while 1, 2, 3 has no gap and
    // gives 4. An empty table starts at 1.
    const struct {
        QList<int> ids;
        int next;
    } cases[] = {{{}, 1}, {{1, 2, 3}, 4}, {{2, 3}, 1}, {{1, 3}, 2}, {{1, 2, 4, 5}, 3}};
    for (const auto& c : cases) {
        session->ExecSQL(QStringLiteral("delete from Company"));
        for (int id : c.ids)
            session->ExecSQL(QStringLiteral("insert into Company (Id) values (?)"), {id});
        EXPECT_EQ(company->GetNextFreeCompanyId(), c.next) << c.ids.size();
    }
    session->ExecSQL(QStringLiteral("delete from Company"));
    for (int id = 1; id <= 150; ++id) // more companies than the original's fixed list held
        session->ExecSQL(QStringLiteral("insert into Company (Id) values (?)"), {id});
    EXPECT_EQ(company->GetNextFreeCompanyId(), 151);
}

TEST_F(CompanyTest, SpecialStoresComeFromConfiguration)
{
    EXPECT_TRUE(company->SpecialStore(QStringLiteral("NJLPQA02")));
    // Store codes are compared with regard to case.
    EXPECT_FALSE(company->SpecialStore(QStringLiteral("njlpqa02")));
    // The host's list is asked for again on each call, and the new one replaces the old, so the
    // first store no longer counts.
    host.special = {QStringLiteral("OTHER001")};
    EXPECT_FALSE(company->SpecialStore(QStringLiteral("NJLPQA02")));
    EXPECT_TRUE(company->SpecialStore(QStringLiteral("OTHER001")));
}

TEST_F(CompanyTest, DeleteCompanyRefusesTheActiveOneAndRemovesAnothersFolder)
{
    company->SetId(1);
    const QString other = host.dataPath + QStringLiteral("Company 3");
    // A hidden folder with a read-only file inside makes the removal harder: a listing that skips
    // hidden entries, or a delete that stops at the file's permissions, would leave the folder
    // behind.
    QDir().mkpath(other + QStringLiteral("/.hidden/deeper"));
    QFile file(other + QStringLiteral("/.hidden/deeper/locked.db"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    file.setPermissions(QFileDevice::ReadOwner);
    Table rows(session.get(), Session::dbData, QStringLiteral("Company.db"));
    // The company to delete is the current row of this table. After opening that is the first row,
    // company 1, which is the active one.
    rows.Open();
    Expect(QStringLiteral("Cannot currently delete the active company."));
    EXPECT_FALSE(company->DeleteCompany(rows));
    EXPECT_TRUE(QFileInfo(company->CompanyPath()).isDir());
    // Moves to company 3, which is not active, so its folder may go.
    rows.Last();
    EXPECT_TRUE(company->DeleteCompany(rows));
    EXPECT_FALSE(QFileInfo::exists(other));
}

} // namespace
