// The "ADP Recover Deal Records" window, offscreen, over a scratch company and a stand-in web suite that answers
// with written replies: typed deal numbers are cleaned, rows are added and deleted, and Send shows and stores
// each row's outcome.
#include "integration/AcctFixture.h"
#include "integration/gui/udlgAWSRecover.h"
#include "platform/ui/DialogService.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace
{
// Answers each deal request with a found deal when the selection names 1001, else with "not found".
struct WrittenWebSuite : IDmsSocket {
    // Holds the latest request, because the reply is chosen from its text when the dialog reads.
    QByteArray last;
    bool Open(const QString&, int) override { return true; }
    bool WriteFromFileDelim(const QString& path, const QByteArray&) override
    {
        QFile file(path);
        // An empty request file counts as a failed write, so a dialog that sent nothing could not
        // pass.
        return file.open(QIODevice::ReadOnly) && !(last = file.readAll()).isEmpty();
    }
    bool ReadUntilToFileDelim(const QString& path, const QByteArray&, int) override
    {
        // Both replies carry ErrorCode 0. A row can therefore end as not found without any error
        // from the suite: this short reply simply holds no deal fields.
        QByteArray reply = "<Result><ErrorCode>0</ErrorCode></Result>";
        if (last.contains("WITH ID = \"1001\""))
            reply = "<Result><ErrorCode>0</ErrorCode><DealNo>1001</DealNo><Name1>SMITH JR, JOHN A</Name1>" +
                    QByteArray(400, ' ') + "</Result>";
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(reply) == reply.size();
    }
    void Close() override {}
    QString LastError() const override { return {}; }
};
} // namespace

TEST(dlgAWSRecover, TypedNumbersRowsAndSend)
{
    accttest::AcctFixture f;
    // The dialog service is one shared instance, so the test resets it here and again at the end;
    // otherwise its scripted mode and queued answers could reach other tests.
    TDialogService& dialogs = TDialogService::Instance();
    dialogs.Reset();
    dialogs.SetMode(TDialogService::Mode::Scripted);
    TdmdAWS data({&f.session, kyx::db::Session::dbCompany, &f.encryptor, QStringLiteral("SIMSERVER"), QString()});
    data.AddGroup(QStringLiteral("SALES"));
    f.dir.write(QStringLiteral("PA_ADP.CSV"), "Seq,Type,Width,Tag\r\n1,s,15,Deal_DealNo\r\n2,S,35,Deal_Name1\r\n");
    WrittenWebSuite suite;
    // The setup comes from a callable that captures f by reference, so f has to outlive the
    // dialog, as do data and suite. Exchange and import folders are the same scratch directory
    // here.
    TdlgAWSRecover dialog(data, suite, [&] {
        TAWSRecoverySetup setup;
        setup.Groups = {QStringLiteral("SALES")};
        setup.ExchangeDir = f.dir.path();
        setup.ImportDir = f.dir.path();
        setup.TemplatePath = f.dir.file(QStringLiteral("PA_ADP.CSV"));
        setup.Key = *AdpKeyFromSetting(DefaultAdpKeySetting());
        setup.Today = f.today;
        return setup;
    });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ADP Recover Deal Records"));
    EXPECT_FALSE(dialog.SendBtn->isEnabled()) << "nothing to send yet";

    dialog.NewBtn->click();
    // Setting the cell text triggers the same cleaning as typing: the slash and the quote go,
    // which turns 10/01" into 1001. The outcome column beside it stays read-only.
    dialog.AdpGetDealGrid->item(0, 0)->setText(QStringLiteral("10/01\"")); // the clerk types a slash and a quote
    EXPECT_EQ(dialog.AdpGetDealGrid->item(0, 0)->text(), QStringLiteral("1001"));
    EXPECT_FALSE(dialog.AdpGetDealGrid->item(0, 1)->flags() & Qt::ItemIsEditable);
    // The list is added to the grid rather than replacing it: 1001 stays in row 0, ab-7 becomes
    // row 1 in upper case with its hyphen kept, and the empty entry adds no row.
    dialog.SetRecoverList({QStringLiteral("ab-7"), QStringLiteral("")});
    ASSERT_EQ(dialog.AdpGetDealGrid->rowCount(), 2);
    EXPECT_EQ(dialog.AdpGetDealGrid->item(1, 0)->text(), QStringLiteral("AB-7"));
    dialog.NewBtn->click();
    dialog.AdpGetDealGrid->setCurrentCell(2, 0);
    dialog.DeleteBtn->click(); // an empty row goes at once
    ASSERT_EQ(dialog.AdpGetDealGrid->rowCount(), 2);
    // The answer has to be queued before the click, because the question is asked while the click
    // is being handled. Row 1 holds a number, so deleting it needs a confirmation, unlike the
    // empty row above.
    dialogs.QueueAnswer(mrNo, QStringLiteral("Delete selected deal number?"));
    dialog.AdpGetDealGrid->setCurrentCell(1, 0);
    dialog.DeleteBtn->click();
    EXPECT_EQ(dialog.AdpGetDealGrid->rowCount(), 2) << "the clerk said No";

    ASSERT_TRUE(dialog.SendBtn->isEnabled());
    // The click returns after the rows have been worked through, so the outcomes can be read at
    // once. The request for 1001 gets the found deal and leaves 1001.adp in the folder; AB-7 gets
    // the short reply.
    dialog.SendBtn->click();
    EXPECT_EQ(dialog.AdpGetDealGrid->item(0, 1)->text(), aws::Recovered);
    EXPECT_EQ(dialog.AdpGetDealGrid->item(1, 1)->text(), aws::NotFound);
    EXPECT_FALSE(dialog.CommPanel->isVisible());
    EXPECT_TRUE(QFile::exists(f.dir.file(QStringLiteral("1001.adp"))));
    // Reads the rows back through the data module, which shows that the outcomes were stored and
    // not just painted in the grid.
    const QList<TAWSDealRow> stored = data.Deals();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(1).Status, aws::NotFound);
    // No answer may be left over: this proves that the delete question really was asked.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    dialogs.Reset();
}

// The settings row keeps its passwords enciphered and starts with the defaults of a new row.
TEST(dmdAWS, SettingsGroupsAndTheWorkList)
{
    accttest::AcctFixture f;
    TdmdAWS data({&f.session, kyx::db::Session::dbCompany, &f.encryptor, QStringLiteral("SIMSERVER"), QString()});
    EXPECT_FALSE(data.GetEnabled()) << "no table yet";
    // Settings can be read before anything was saved; the defaults come back then, with the server
    // name taken from the constructor argument.
    const TAWSSettingsRow fresh = data.Settings();
    EXPECT_EQ(fresh.TimeOut, 30);
    EXPECT_EQ(fresh.ProductName, QStringLiteral("QJW"));
    EXPECT_EQ(fresh.ProductServerName, QStringLiteral("SIMSERVER"));
    EXPECT_EQ(fresh.ProductServerPassword, QStringLiteral("51694ECB28"));
    EXPECT_EQ(fresh.PortNumber, QStringLiteral("10224"));
    TAWSSettingsRow row = fresh;
    row.Enabled = true;
    row.LoginName = QStringLiteral("clerk");
    row.LoginPassword = QStringLiteral("s3cret");
    data.SaveSettings(row);
    EXPECT_TRUE(data.GetEnabled());
    EXPECT_EQ(data.Settings().LoginPassword, QStringLiteral("s3cret"));
    // The login name is put in upper case, while the password keeps its case and comes back
    // readable through Settings.
    EXPECT_EQ(data.Settings().LoginName, QStringLiteral("CLERK"));
    // Reads the columns directly, past the deciphering in Settings, and joins them so that one
    // query covers both passwords.
    const QString stored = f.scalar(QStringLiteral("select LoginPassword || '|' || ProductServerPassword from AdpWebSuite"));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(stored.contains(QStringLiteral("51694ECB28")));

    EXPECT_EQ(data.AddGroup(QStringLiteral("SALES")), 1);
    EXPECT_EQ(data.AddGroup(QStringLiteral("SERVICE")), 2);
    // Number 1 is free after this, yet the next group gets 3: a deleted number is not handed out
    // again here.
    data.DeleteGroup(1);
    EXPECT_EQ(data.AddGroup(QStringLiteral("USED")), 3);
    QStringList names;
    for (const TAWSGroup& g : data.Groups())
        names << g.GroupName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("SERVICE"), QStringLiteral("USED")}));

    // Numbers given as a list are cleaned like typed ones, so b/2 is stored as B2, and new rows
    // start as Unsent.
    data.SetRecoverList({QStringLiteral("a1"), QStringLiteral("b/2")});
    ASSERT_EQ(data.Deals().size(), 2);
    EXPECT_EQ(data.Deals().at(1).DealNumber, QStringLiteral("B2"));
    EXPECT_EQ(data.Deals().at(1).Status, QStringLiteral("Unsent"));
    data.ClearDeals();
    EXPECT_TRUE(data.Deals().isEmpty());
}
