// The web-suite settings frame, offscreen, over a scratch company: what the clerk types and the groups added,
// renamed and deleted reach the company tables (the password enciphered), and the product values stay behind
// asterisks unless support gives the code of the day and the product name.
#include "integration/AcctFixture.h"
#include "integration/gui/ufraAWSOptions.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QValidator>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// Checks TfraAWSOptions by the rows it leaves: a test seeds TdmdAWS, builds the frame over it,
// works the controls and reads the settings or groups back. Two paths lead to the database. Login,
// password, host and time-out wait in the controls until PostEdits, while adding, renaming or
// deleting a group is stored as it happens. Questions and the access-code dialog are answered from
// the scripted TDialogService, so answers are queued before the click or trigger that needs them.
// Covered product fields are compared with kHidden, the same 15 asterisks for each value.
const QString kHidden(15, QLatin1Char('*'));

// Scratch company, settings data and scripted dialogs for one test. Frames are built over data, so
// a test declares the fixture before its frame and the frame goes first.
struct FrameFixtureAWSOptions {
    accttest::AcctFixture f;
    TDialogService& dialogs = TDialogService::Instance();
    // Holds pointers to the session and the encryptor inside f, so f must be declared before it
    // and destroyed after it.
    TdmdAWS data{{&f.session, kyx::db::Session::dbCompany, &f.encryptor, QStringLiteral("SIMSERVER"), QString()}};

    FrameFixtureAWSOptions()
    {
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
    }
    ~FrameFixtureAWSOptions() { dialogs.Reset(); }

    // Names as the data module gives them, not as the grid shows them, so a rename that stayed in
    // the grid would be noticed.
    QStringList groupNames()
    {
        QStringList names;
        for (const TAWSGroup& g : data.Groups())
            names << g.GroupName;
        return names;
    }
    static QStringList productTexts(const TfraAWSOptions& frame)
    {
        return {frame.edProductName->text(), frame.edProductServerName->text(), frame.edProductServerPassword->text(),
                frame.edPortNumber->text()};
    }
    // Finds a group by its whole cell text, so the tests need not know the grid's order; -1 when
    // no cell matches.
    static int rowOf(const TfraAWSOptions& frame, const QString& name)
    {
        const auto found = frame.AdpGroupsDisplayGrid->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.first()->row();
    }
};
} // namespace

TEST(fraAWSOptions, EditsAndGroupsAreStoredWhenPosted)
{
    FrameFixtureAWSOptions x;
    // The row is read, changed and saved whole, which leaves the fields not named here at their
    // present values.
    TAWSSettingsRow stored = x.data.Settings();
    // The frame has no control for Enabled. It is turned on here so that the check after PostEdits
    // can tell whether posting kept it.
    stored.Enabled = true;
    stored.LoginName = QStringLiteral("OLDUSER");
    x.data.SaveSettings(stored);
    x.data.AddGroup(QStringLiteral("SALES"));
    x.data.AddGroup(QStringLiteral("LEASE"));

    // Held by pointer so that the test can destroy the frame before it reads the stored rows.
    auto frame = std::make_unique<TfraAWSOptions>(x.data);
    frame->show();
    EXPECT_EQ(frame->dbedADPLogin->text(), QStringLiteral("OLDUSER"));
    EXPECT_EQ(frame->dbedTimeOut->text(), QStringLiteral("30"));
    EXPECT_EQ(frame->dbedADPPassword->echoMode(), QLineEdit::Password);
    // Password echo mode leaves the covering character to the style, so the asterisk has to be
    // asked of the style itself.
    EXPECT_EQ(frame->dbedADPPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                         frame->dbedADPPassword),
              '*');
    EXPECT_EQ(FrameFixtureAWSOptions::productTexts(*frame), QStringList(4, kHidden));
    for (QLineEdit* e : {frame->edProductName, frame->edProductServerName, frame->edProductServerPassword,
                         frame->edPortNumber})
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    ASSERT_EQ(frame->AdpGroupsDisplayGrid->rowCount(), 2);

    frame->dbedADPLogin->clear();
    // Key clicks pass through the field's input handling as a clerk's typing does; setText would
    // go round a validator.
    QTest::keyClicks(frame->dbedADPLogin, QStringLiteral("clerk"));
    EXPECT_EQ(frame->dbedADPLogin->text(), QStringLiteral("CLERK")) << "typed small letters become capitals";
    frame->dbedADPPassword->clear();
    // The password keeps its small letters, unlike the login and the host address, which come back
    // in capitals.
    QTest::keyClicks(frame->dbedADPPassword, QStringLiteral("s3cret"));
    QTest::keyClicks(frame->dbedHostDmsIpAddress, QStringLiteral("dms.local"));
    frame->dbedTimeOut->clear();
    // The x is refused, 9, 0, 1 and 2 fill the four places, and the 5 no longer fits, which leaves
    // 9012.
    QTest::keyClicks(frame->dbedTimeOut, QStringLiteral("9x0125"));
    EXPECT_EQ(frame->dbedTimeOut->text(), QStringLiteral("9012")) << "digits only, at most 4";

    // The spaces around a name are cut before it is stored: this rename must arrive as USED.
    frame->AdpGroupsDisplayGrid->item(FrameFixtureAWSOptions::rowOf(*frame, QStringLiteral("LEASE")), 0)
        ->setText(QStringLiteral("  USED  "));
    frame->AddBtn->click();
    // The two groups hold rows 0 and 1, so the added row is 2, and it is made current ready for
    // its name.
    ASSERT_EQ(frame->AdpGroupsDisplayGrid->currentRow(), 2);
    frame->AdpGroupsDisplayGrid->item(2, 0)->setText(QStringLiteral("SERVICE"));
    // Stored already, with no PostEdits so far. USED keeps the place LEASE had.
    EXPECT_EQ(x.groupNames(), (QStringList{QStringLiteral("SALES"), QStringLiteral("USED"), QStringLiteral("SERVICE")}));

    frame->AdpGroupsDisplayGrid->setCurrentCell(FrameFixtureAWSOptions::rowOf(*frame, QStringLiteral("SALES")), 0);
    // Cancel comes first, to show that the click alone deletes nothing; the same row is then
    // deleted with OK.
    x.dialogs.QueueAnswer(mrCancel, QStringLiteral("Delete Group?"));
    frame->DeleteBtn->click();
    EXPECT_EQ(x.groupNames().size(), 3) << "the clerk cancelled";
    x.dialogs.QueueAnswer(mrOk, QStringLiteral("Delete Group?"));
    frame->DeleteBtn->click();
    EXPECT_EQ(x.groupNames(), (QStringList{QStringLiteral("USED"), QStringLiteral("SERVICE")}));

    // One new row is left empty, another still has its name in the cell editor when the frame goes.
    frame->AddBtn->click();
    // Two groups are left after the delete, so the two new rows are 2 and 3. Row 2 stays without a
    // name.
    frame->AddBtn->click();
    const QModelIndex pending = frame->AdpGroupsDisplayGrid->model()->index(3, 0);
    frame->AdpGroupsDisplayGrid->setCurrentIndex(pending);
    frame->AdpGroupsDisplayGrid->edit(pending);
    // For a cell being edited, indexWidget returns the open editor; null would mean the grid did
    // not start editing.
    auto* editor = qobject_cast<QLineEdit*>(frame->AdpGroupsDisplayGrid->indexWidget(pending));
    ASSERT_NE(editor, nullptr);
    // The text sits in the editor and has not reached the cell yet, so it is lost unless the frame
    // finishes the edit before it goes.
    editor->setText(QStringLiteral("FLEET"));
    EXPECT_EQ(x.data.Settings().LoginName, QStringLiteral("OLDUSER")) << "nothing stored before OK posts";
    frame->PostEdits();
    frame.reset();

    const TAWSSettingsRow after = x.data.Settings();
    EXPECT_EQ(after.LoginName, QStringLiteral("CLERK"));
    EXPECT_EQ(after.LoginPassword, QStringLiteral("s3cret"));
    EXPECT_EQ(after.HostDmsIpAddress, QStringLiteral("DMS.LOCAL"));
    EXPECT_EQ(after.TimeOut, 9012);
    EXPECT_TRUE(after.Enabled) << "a field the frame does not show is kept";
    EXPECT_EQ(after.ProductServerPassword, QStringLiteral("51694ECB28"));
    // Read straight from the column, past the data module that deciphers it: Settings gives back
    // s3cret, the table must not contain it.
    EXPECT_FALSE(x.f.scalar(QStringLiteral("select LoginPassword from AdpWebSuite")).contains(QStringLiteral("s3cret")));
    // FLEET is saved from the open editor, and the row left without a name adds no group.
    EXPECT_EQ(x.groupNames(), (QStringList{QStringLiteral("USED"), QStringLiteral("SERVICE"), QStringLiteral("FLEET")}));
    EXPECT_EQ(x.dialogs.PendingAnswers(), 0);
}

// A frame on a company without the tables makes them; leaving it untouched stores nothing, and an emptied
// time-out is stored as the usual wait.
TEST(fraAWSOptions, NewTablesUntouchedAndEmptiedTimeOut)
{
    FrameFixtureAWSOptions x;
    // Shows that the fixture alone does not make the tables, so finding them later is the frame's
    // doing.
    ASSERT_FALSE(x.f.session.TableExists(kyx::db::Session::dbCompany, TdmdAWS::AdpGroups));
    { TfraAWSOptions frame(x.data); }
    for (const QString& table : {TdmdAWS::AdpWebSuite, TdmdAWS::AdpGroups, TdmdAWS::AdpGetDeal})
        EXPECT_TRUE(x.f.session.TableExists(kyx::db::Session::dbCompany, table)) << table.toStdString();
    // Building the frame makes the table but no settings row, so a look at the options leaves no
    // trace of values.
    EXPECT_EQ(x.f.scalar(QStringLiteral("select count(*) from AdpWebSuite")), QStringLiteral("0"));
    {
        TfraAWSOptions frame(x.data);
        frame.dbedTimeOut->selectAll();
        QTest::keyClick(frame.dbedTimeOut, Qt::Key_Delete);
        ASSERT_TRUE(frame.dbedTimeOut->text().isEmpty());
        // Posting into the empty table creates the row. The empty time-out becomes 30 rather than
        // 0.
        frame.PostEdits();
    }
    EXPECT_EQ(x.f.scalar(QStringLiteral("select TimeOut from AdpWebSuite")), QStringLiteral("30"));
}

// Options closed with Cancel: the frame goes without a post, and what was typed into the settings is dropped.
TEST(fraAWSOptions, SettingsTypedAreDroppedWhenTheFrameGoesUnposted)
{
    FrameFixtureAWSOptions x;
    TAWSSettingsRow stored = x.data.Settings();
    stored.LoginName = QStringLiteral("OLDUSER");
    // 45 is not the default of 30, so values that were kept can be told from a row filled anew
    // with defaults.
    stored.TimeOut = 45;
    x.data.SaveSettings(stored);
    {
        TfraAWSOptions frame(x.data);
        frame.dbedADPLogin->clear();
        QTest::keyClicks(frame.dbedADPLogin, QStringLiteral("intruder"));
        QTest::keyClicks(frame.dbedADPPassword, QStringLiteral("guess"));
        frame.dbedTimeOut->clear();
        QTest::keyClicks(frame.dbedTimeOut, QStringLiteral("5"));
    }
    // The block above ended without PostEdits, so destroying the frame must not store the 5 or the
    // login.
    const TAWSSettingsRow after = x.data.Settings();
    EXPECT_EQ(after.LoginName, QStringLiteral("OLDUSER"));
    // No password was set for this test, so it is compared with whatever the row was saved with.
    EXPECT_EQ(after.LoginPassword, stored.LoginPassword);
    EXPECT_EQ(after.TimeOut, 45);
}

TEST(fraAWSOptions, AGroupTheDatabaseRefusesToDeleteStaysAndTheErrorIsShown)
{
    FrameFixtureAWSOptions x;
    x.data.AddGroup(QStringLiteral("SALES"));
    TfraAWSOptions frame(x.data);
    // Dropped only after the frame has loaded its grid: the clerk still sees SALES, but deleting
    // it fails in the database.
    x.f.exec(QStringLiteral("drop table AdpGroups")); // another workstation's repair took the table away
    frame.AdpGroupsDisplayGrid->setCurrentCell(0, 0);
    // Two answers in the order the boxes come: the question first, then the error.
    x.dialogs.QueueAnswer(mrOk, QStringLiteral("Delete Group?"));
    x.dialogs.QueueAnswer(mrOk, QStringLiteral("There was an error deleting this group.\r"));
    frame.DeleteBtn->click();
    ASSERT_FALSE(x.dialogs.Shown().isEmpty());
    const TDialogRecord& shown = x.dialogs.Shown().last();
    EXPECT_EQ(shown.type, mtError);
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("There was an error deleting this group.\r")));
    // The compared text is the fixed opening plus a full stop, so being longer means at least one
    // character of reason stands between them.
    EXPECT_GT(shown.text.size(), QStringLiteral("There was an error deleting this group.\r.").size())
        << "the database's reason is part of the text";
    EXPECT_TRUE(shown.text.endsWith(QLatin1Char('.')));
    // The grid row goes only when the stored group has gone, so the failed delete leaves it in
    // place.
    EXPECT_EQ(frame.AdpGroupsDisplayGrid->rowCount(), 1);
    EXPECT_EQ(x.dialogs.PendingAnswers(), 0);
}

// Ctrl+Alt+E: the code of the day is asked first; once given, the product name typed is compared with the
// stored one, and only a match shows the four values.
TEST(fraAWSOptions, ProductValuesNeedTheCodeOfTheDayAndTheProductName)
{
    // dialogResult is what the access-code dialog returns: 1 is QDialog::Accepted, and the refused
    // case returns 2. A null typedName means the name step is not reached.
    struct Case {
        const char* what;
        int dialogResult;
        const char* typedName;
        bool shown;
    };
    const Case cases[] = {
        {"code refused", 2, nullptr, false},
        {"code given, wrong product name", 1, "QJX", false},
        {"code given, product name in small letters", 1, "qjw", false},
        {"code given, right product name", 1, "QJW", true},
    };
    // In the order productTexts returns them: name, server name, server password, port.
    const QStringList values{QStringLiteral("QJW"), QStringLiteral("SIMSERVER"), QStringLiteral("51694ECB28"),
                             QStringLiteral("10224")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameFixtureAWSOptions x;
        // Settings gives defaults when the company has no row yet, and saving them back stores the
        // row the frame then reads.
        x.data.SaveSettings(x.data.Settings());
        TfraAWSOptions frame(x.data);
        EXPECT_EQ(frame.actPassword->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+E")));
        const int result = c.dialogResult;
        // The access-code dialog is ended with the case's result and no code is typed. The result
        // is captured by value, so the handler does not depend on the loop's variables.
        x.dialogs.QueueDialog([result](QDialog&) { return result; }, QStringLiteral("TPasswordDialogForm"));
        frame.actPassword->trigger();
        EXPECT_EQ(x.dialogs.PendingAnswers(), 0) << "the access-code dialog was asked";
        if (c.typedName) {
            ASSERT_TRUE(frame.edProductName->isEnabled());
            EXPECT_TRUE(frame.edProductName->text().isEmpty()) << "the asterisks are not a product name";
            QTest::keyClicks(frame.edProductName, QString::fromLatin1(c.typedName));
            // The first trigger asked for the code and opened the name field; this second one
            // compares the name. Small letters are not raised here and do not match, so qjw fails
            // where QJW succeeds.
            frame.actPassword->trigger();
        }
        // The name field is locked again whether or not the name matched; only the texts differ.
        EXPECT_FALSE(frame.edProductName->isEnabled());
        EXPECT_EQ(FrameFixtureAWSOptions::productTexts(frame), c.shown ? values : QStringList(4, kHidden));
    }
}

// The company's row says nothing about whether its deals are recovered (the workstation's choice does): a row
// stored with Enabled off still opens the recovery, and its values are kept as stored.
TEST(fraAWSOptions, TheStoredEnabledDoesNotCloseTheRecoveryAndTheValuesAreKept)
{
    FrameFixtureAWSOptions x;
    TAWSSettingsRow typed = x.data.Settings();
    EXPECT_EQ(typed.PortNumber, QStringLiteral("10224")) << "a new row takes its defaults";
    typed.Enabled = false;
    typed.LoginName = QStringLiteral("CLERK");
    typed.LoginPassword = QStringLiteral("s3cret");
    x.data.SaveSettings(typed);
    // GetEnabled answers true although the row holds false, and Settings below still returns the
    // false as stored.
    EXPECT_TRUE(x.data.GetEnabled()) << "a company whose row was never turned on is not skipped";
    const TAWSSettingsRow after = x.data.Settings();
    EXPECT_FALSE(after.Enabled);
    EXPECT_EQ(after.LoginName, QStringLiteral("CLERK"));
    EXPECT_EQ(after.LoginPassword, QStringLiteral("s3cret"));
}
