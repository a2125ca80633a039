/*
 * These tests drive a TdmdAI module through its own calls and check what lands in its tables, its
 * stamps and its enabled flag. A test builds its own AcctFixture, whose env() tells the module
 * where it works, so no row or logged error passes from one test to the next. A table is opened
 * before its rows are changed, because Open is what makes or seeds them. Some tests change rows
 * with plain SQL, or switch the fixture's interface or date after the module was built, and the
 * module's next call has to take that up.
 */
#include "integration/udmdAI.h"
#include "integration/AIPostTmpltRules.h"

#include "AcctFixture.h"

#include <gtest/gtest.h>

using accttest::AcctFixture;

// Opening the ADP table of a company that never had one makes it with one row of defaults, disabled (nothing
// may post before the clerk set the interface up), stamped, its server password enciphered.
TEST(dmdAI, NewInterfaceRowStartsDisabledAndStamped)
{
    AcctFixture f;
    TdmdAI data(f.env());
    // Asked before any table is open, the flag has to answer false rather than fail.
    EXPECT_FALSE(data.GetEnabled());
    data.Open(TdmdAI::AdpAcctgIntrfc);
    const QList<TAIRow> rows = data.Rows(TdmdAI::AdpAcctgIntrfc);
    ASSERT_EQ(rows.size(), 1);
    const TAIRow& row = rows.first();
    EXPECT_EQ(row.Text(QStringLiteral("CMF")), QStringLiteral("DEMO01"));
    // The stamp is the date followed by a revision digit: 20260310 and 1.
    EXPECT_EQ(row.Value(QStringLiteral("Version")).toLongLong(), 202603101);
    EXPECT_EQ(row.Text(QStringLiteral("FileVersion")), QStringLiteral("PA01"));
    EXPECT_EQ(row.Text(QStringLiteral("PortNumber")), QStringLiteral("10224"));
    EXPECT_EQ(row.Text(QStringLiteral("ProductServerName")), QStringLiteral("acct.example"));
    const QString stored = row.Text(QStringLiteral("ProductServerPassword"));
    // Three checks belong together: the stored text is not the clear one, the encryptor knows it
    // as its own, and ClearPassword brings the original back.
    EXPECT_NE(stored, QStringLiteral("51694ECB28"));
    EXPECT_TRUE(f.encryptor.IsEncrypted(stored));
    EXPECT_EQ(data.ClearPassword(stored), QStringLiteral("51694ECB28"));
    EXPECT_FALSE(data.GetEnabled());
    EXPECT_TRUE(data.GetOvernightPosting());

    // Opening again neither adds a row nor re-stamps.
    data.Open(TdmdAI::AdpAcctgIntrfc);
    EXPECT_EQ(data.Rows(TdmdAI::AdpAcctgIntrfc).size(), 1);
    EXPECT_EQ(data.Stamp(TdmdAI::AdpAcctgIntrfc)->first, 202603101);
}

TEST(dmdAI, EnabledFollowsTheColumnsTheInterfaceNeeds)
{
    AcctFixture f;
    TdmdAI data(f.env());
    data.Open(TdmdAI::AdpAcctgIntrfc);
    // Update finds its row by this id, which stays good through the updates below, so it is
    // fetched once.
    const qint64 id = data.Rows(TdmdAI::AdpAcctgIntrfc).first().RowId;
    data.Update(TdmdAI::AdpAcctgIntrfc, id,
                {{QStringLiteral("UserID"), QStringLiteral("CLERK")},
                 {QStringLiteral("LoginPassword"), QStringLiteral("secret")},
                 {QStringLiteral("HostDmsIpAddress"), QStringLiteral("127.0.0.1")}});
    // SetEnabled works the flag out from the row as it now stands, so it is called after an Update
    // and before GetEnabled is asked.
    data.SetEnabled();
    EXPECT_FALSE(data.GetEnabled()); // no group yet
    data.Update(TdmdAI::AdpAcctgIntrfc, id, {{QStringLiteral("GroupName"), QStringLiteral("G1")}});
    data.SetEnabled();
    EXPECT_TRUE(data.GetEnabled());
    // Read by plain SQL, past the module, to see what Update really put in the column.
    EXPECT_NE(f.scalar(QStringLiteral("select LoginPassword from AdpAcctgIntrfc")), QStringLiteral("secret"));

    // An empty trigger counts as overnight just like "O". GetOvernightPosting follows the row at
    // once, with no SetEnabled in between.
    struct Case {
        const char* trigger;
        bool overnight;
    };
    for (const Case c : {Case{"O", true}, Case{"", true}, Case{"M", false}}) {
        data.Update(TdmdAI::AdpAcctgIntrfc, id, {{QStringLiteral("PostingTrigger"), QString::fromLatin1(c.trigger)}});
        EXPECT_EQ(data.GetOvernightPosting(), c.overnight) << c.trigger;
    }
    // The flag was true a moment ago for the other interface; that answer must not carry over when
    // the interface changes under the open module.
    f.acctInterface = aiRR; // R&R has no table yet
    EXPECT_FALSE(data.GetEnabled());
    f.acctInterface = aiNone;
    EXPECT_FALSE(data.GetEnabled());
}

// The definitions come from the state's CSV file: the version row carries the stamp, the month-13 and accrual
// definitions exist, and header and detail rows get them when posted without.
TEST(dmdAI, SeedsDefinitionsAndAppliesThemBeforePost)
{
    AcctFixture f;
    TdmdAI data(f.env());
    data.Open(TdmdAI::AIPostTmpltDef);
    const QList<TAIRow> defs = data.Rows(TdmdAI::AIPostTmpltDef);
    // The test stops here if seeding failed, since first() and at(1) are read below. The exact
    // count is checked later, after the logged errors have been shown.
    ASSERT_GE(defs.size(), 5) << f.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(defs.first().Value(QStringLiteral("SeqNo")).toInt(), 1);
    EXPECT_EQ(defs.first().Value(QStringLiteral("Version")).toLongLong(), 202603101);
    bool yes = false;
    for (const TAIRow& row : defs)
        yes = yes || (row.Text(QStringLiteral("ElementType")) == QLatin1String("M13Flag") &&
                      row.Text(QStringLiteral("DisplayDescription")) == QLatin1String("Yes"));
    EXPECT_TRUE(yes);
    // Every shipped definition loads whole: a field number is the host's "record.field" and fits its column.
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(defs.size(), 15);
    for (const TAIRow& row : defs) {
        const QString fieldNo = row.Text(QStringLiteral("RecFieldNo"));
        // A definition may have no field number at all; only a filled one has to pass the format
        // check.
        if (!fieldNo.isEmpty()) {
            EXPECT_TRUE(kyx::ai::FieldNumberValid(fieldNo)) << fieldNo.toStdString();
        }
    }
    EXPECT_EQ(TdmdAI::ElementTypeCalc(defs.at(1)), QStringLiteral("Month-13"));
    // With 15 definitions numbered from 1, the next free number is 16.
    EXPECT_EQ(data.NextDefSeqNo(), defs.size() + 1);

    data.Open(TdmdAI::AIPostTmpltHdr);
    // The header's M13Flag holds the SeqNo of a definition, here 2, and not a yes or no of its
    // own.
    EXPECT_EQ(data.Rows(TdmdAI::AIPostTmpltHdr).first().Value(QStringLiteral("M13Flag")).toInt(), 2);
    data.Open(TdmdAI::AIPostTmpltDtl);
    // Amount1 takes a list of definition numbers parted by "|", AccountNo a single one. Accrual is
    // not given, so the 4 read back below was filled in before the post.
    data.Append(TdmdAI::AIPostTmpltDtl, {{QStringLiteral("Amount1"), QStringLiteral("7|8")},
                                         {QStringLiteral("AccountNo"), 11}});
    const TAIRow detail = data.Rows(TdmdAI::AIPostTmpltDtl).last();
    EXPECT_EQ(detail.Value(QStringLiteral("Accrual")).toInt(), 4);
    const QHash<QString, QString> calc = data.DetailCalc(detail);
    // DetailCalc turns definition numbers into their descriptions: the list 7|8 becomes two names
    // joined by a comma, and a column without a number gives an empty text.
    EXPECT_EQ(calc.value(QStringLiteral("Amount1Calc")), QStringLiteral("Total Fees, Sales Tax"));
    EXPECT_EQ(calc.value(QStringLiteral("AccountNoCalc")), QStringLiteral("Fees Account"));
    EXPECT_EQ(calc.value(QStringLiteral("AccrualCalc")), QStringLiteral("Accrual"));
    EXPECT_EQ(calc.value(QStringLiteral("TargetCoCalc")), QString());
}

TEST(dmdAI, MissingSeedFileIsLoggedAndLeavesTheTableEmpty)
{
    AcctFixture f;
    TAIEnvironment env = f.env();
    // The path is changed before TdmdAI is built from env; it leads to a place without the seed
    // file.
    env.ExportPath = f.dir.file(QStringLiteral("EXPORT"));
    TdmdAI data(env);
    data.Open(TdmdAI::AIPostTmpltDef);
    EXPECT_TRUE(data.Rows(TdmdAI::AIPostTmpltDef).isEmpty());
    ASSERT_FALSE(f.errors.isEmpty());
    EXPECT_TRUE(f.errors.first().startsWith(QStringLiteral("Missing file "))) << f.errors.first().toStdString();
}

// Only element references count, and of Amount1 the whole list; a stamp that equals the number does not.
TEST(dmdAI, DefinitionInUse)
{
    AcctFixture f;
    TdmdAI data(f.env());
    data.Open(TdmdAI::AIPostTmpltHdr);
    data.Open(TdmdAI::AIPostTmpltDtl);
    const qint64 dtl = data.Rows(TdmdAI::AIPostTmpltDtl).first().RowId;
    // This fixes what the header refers to, so the case looking for 2 can only be met by the
    // header and not by the 2 inside "12".
    f.exec(QStringLiteral("update AIPostTmpltHdr set M13Flag = 2"));
    struct Case {
        const char* amount1;
        int seq;
        bool used;
    };
    // List elements are compared whole: 7 is found in "3|7|12" but not in "3|17", and the empty
    // element in "3||7" does no harm.
    const Case cases[] = {{"3|7|12", 7, true}, {"3|17", 7, false}, {"3||7", 7, true},
                          {"7", 7, true},      {"12", 2, true /* the header's M13Flag */}};
    for (const Case& c : cases) {
        data.Update(TdmdAI::AIPostTmpltDtl, dtl, {{QStringLiteral("Amount1"), QString::fromLatin1(c.amount1)}});
        EXPECT_EQ(data.isDefinitionInUse(c.seq), c.used) << c.amount1 << " " << c.seq;
    }
    data.Update(TdmdAI::AIPostTmpltDtl, dtl, {{QStringLiteral("Amount1"), QStringLiteral("3|17")}});
    f.exec(QStringLiteral("update AIPostTmpltHdr set HostVersion = 7"));
    EXPECT_FALSE(data.isDefinitionInUse(7));
    // Amount1 is still "3|17", so the answer can only come from QualifierValue4.
    f.exec(QStringLiteral("update AIPostTmpltDtl set QualifierValue4 = 7"));
    EXPECT_TRUE(data.isDefinitionInUse(7));
}

TEST(dmdAI, DmsSpecificColumnsAreClearedAndTheTableRestamped)
{
    struct Case {
        int acctInterface;
        const char* transCode;
        QStringList cleared, kept;
    };
    // What is cleared depends on the interface and, for aiRR, on the transaction code: with GEJ
    // the bank, vendor and journal columns go, with CDJ they stay.
    const Case cases[] = {
        {aiADP, "GEJ", {QStringLiteral("BankCode"), QStringLiteral("VendorNo")},
         {QStringLiteral("JournalNo"), QStringLiteral("DocType"), QStringLiteral("M13Flag")}},
        {aiRR, "GEJ",
         {QStringLiteral("BankCode"), QStringLiteral("VendorNo"), QStringLiteral("JournalNo"), QStringLiteral("DocType"),
          QStringLiteral("M13Flag"), QStringLiteral("JrnlDesc")},
         {QStringLiteral("SourceCo")}},
        {aiRR, "CDJ", {QStringLiteral("DocType"), QStringLiteral("JrnlDescSuffix")},
         {QStringLiteral("BankCode"), QStringLiteral("VendorNo"), QStringLiteral("JournalNo")}},
    };
    for (const Case& c : cases) {
        AcctFixture f;
        f.acctInterface = c.acctInterface;
        TdmdAI data(f.env());
        // Open makes the row that the next statement gives its TransCode, so the order matters. It
        // is done for the aiADP case too, where the code plays no part in what is expected.
        data.Open(TdmdAI::RrAcctgIntrfc);
        f.exec(QStringLiteral("update RrAcctgIntrfc set TransCode = ?"), {QString::fromLatin1(c.transCode)});
        data.Open(TdmdAI::AIPostTmpltHdr);
        QStringList sets;
        // Each column under test starts at 5, so a null afterwards means cleared and a 5 means
        // left alone.
        for (const QString& column : c.cleared + c.kept)
            sets << column + QStringLiteral(" = 5");
        f.exec(QStringLiteral("update AIPostTmpltHdr set ") + sets.join(QLatin1Char(',')));
        f.today = f.today.addDays(1);
        data.RemoveDMSSpecificHdrFields();
        const TAIRow row = data.Rows(TdmdAI::AIPostTmpltHdr).first();
        for (const QString& column : c.cleared)
            EXPECT_TRUE(row.Value(column).isNull()) << column.toStdString() << " " << c.transCode;
        for (const QString& column : c.kept)
            EXPECT_EQ(row.Value(column).toInt(), 5) << column.toStdString() << " " << c.transCode;
        // One day later the stamp is 20260311 followed by 2: the date moves on and the last digit
        // counts up instead of starting again at 1.
        EXPECT_EQ(row.Value(QStringLiteral("Version")).toLongLong(), 202603112);
    }

    AcctFixture f;
    f.acctInterface = aiRR;
    TdmdAI data(f.env());
    data.Open(TdmdAI::AIPostTmpltDtl);
    f.exec(QStringLiteral("update AIPostTmpltDtl set TargetCo = 1, ControlNo2 = 2, AllocID = 3, StatCount = 4"));
    data.RemoveDMSSpecificDtlFields();
    const TAIRow row = data.Rows(TdmdAI::AIPostTmpltDtl).first();
    EXPECT_TRUE(row.Value(QStringLiteral("TargetCo")).isNull());
    EXPECT_TRUE(row.Value(QStringLiteral("StatCount")).isNull());
    // AllocID was set in the same statement as the cleared columns, which shows that the clearing
    // is selective.
    EXPECT_EQ(row.Value(QStringLiteral("AllocID")).toInt(), 3);
}

TEST(dmdAI, PasswordsCannotBeStoredWithoutTheEncryptor)
{
    AcctFixture f;
    TAIEnvironment env = f.env();
    env.Encryptor = nullptr;
    TdmdAI data(env);
    // The new row's default password would have to be enciphered, so Open throws instead of
    // storing it in clear.
    EXPECT_THROW(data.Open(TdmdAI::AdpAcctgIntrfc), ECDVCipherError);
    // The failed Open leaves no half-made row behind.
    EXPECT_TRUE(data.Rows(TdmdAI::AdpAcctgIntrfc).isEmpty());
}
