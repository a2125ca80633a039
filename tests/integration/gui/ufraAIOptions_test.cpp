// The accounting-interface frames, offscreen, over a scratch company: choices shown from the stored codes, the
// ADP user-name suffix, the exchange separators refused, the product values shown only with the access code,
// and the R&R header's cash-disbursement fields cleared when the frame is left after a change away from CDJ.
#include "integration/AcctFixture.h"
#include "integration/gui/ufraAIOptions.h"
#include "platform/ui/DialogService.h"
#include "support/GuiTestSupport.h"
#include "support/WidgetOutline.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Runs TfraAIOptions over TdmdAI tables and compares what the controls show with what the rows
// hold. A test seeds a row with set, builds the frame from data and links, works a control and
// reads the column back with stored; both helpers use the table's first row. Setting a text or an
// index in code does not send the signals of a user's edit, so the tests emit editingFinished and
// activated themselves. The dialog service is one shared instance, which the fixture resets at
// both ends.
struct FrameFixture {
    accttest::AcctFixture f;
    TDialogService& dialogs = TDialogService::Instance();
    // Built from f.env(), so it must stay declared after f: members are initialized in the order
    // of declaration.
    TdmdAI data{f.env()};
    bool accessGiven = false;
    int asked = 0;

    FrameFixture()
    {
        // Answers or records from an earlier test would otherwise be counted in this one.
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
    }
    ~FrameFixture() { dialogs.Reset(); }

    TAIOptionsLinks links()
    {
        TAIOptionsLinks l;
        // The callback holds a pointer to this fixture, so the fixture must outlive the frame; the
        // tests declare x first for that reason. accessGiven is read at each call, which lets a
        // test change the answer after the frame is built.
        l.askAccessCode = [this] {
            ++asked;
            return accessGiven;
        };
        return l;
    }
    void set(const QString& table, const QHash<QString, QVariant>& values)
    {
        data.Open(table);
        // first() needs a row, so the table must hold one once Open has returned.
        data.Update(table, data.Rows(table).first().RowId, values);
    }
    QString stored(const QString& table, const QString& column) { return data.Rows(table).first().Text(column); }
};

// Stands in for typing and moving on. QLineEdit sends editingFinished on Return or loss of focus,
// not on setText, so without the emit the frame would not hear of the new text.
void TypeAndLeave(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

TEST(AIOptionsFrame, AdpChoicesSuffixAndRefusedSeparators)
{
    FrameFixture x;
    // One coded value and one null: P must appear as its caption, and the missing trigger as no
    // choice at all.
    x.set(TdmdAI::AdpAcctgIntrfc, {{QStringLiteral("PostingOption"), QStringLiteral("P")},
                                   {QStringLiteral("PostingTrigger"), QString()}});
    TfraAIOptions frame(TfraAIOptions::Kind::Adp, x.data, x.links());
    EXPECT_EQ(frame.cbPostingOption->currentText(), QStringLiteral("POST TO ACCOUNTING"));
    // Index -1 is an empty combo box. Falling back to index 0 would show OVERNIGHT PROCESSING,
    // which nobody chose.
    EXPECT_EQ(frame.cbGeneratePosting->currentIndex(), -1);
    QLineEdit* login = frame.Edit(QStringLiteral("LoginName"));
    TypeAndLeave(login, QStringLiteral("DIVIDO"));
    EXPECT_EQ(x.stored(TdmdAI::AdpAcctgIntrfc, QStringLiteral("LoginName")), QStringLiteral("DIVIDO*XOQ"));
    // The suffix is added only when it is absent: DIVIDO becomes DIVIDO*XOQ, and DIVIDO*XOQ stays
    // as it is instead of becoming DIVIDO*XOQ*XOQ.
    TypeAndLeave(login, QStringLiteral("DIVIDO*XOQ"));
    EXPECT_EQ(x.stored(TdmdAI::AdpAcctgIntrfc, QStringLiteral("LoginName")), QStringLiteral("DIVIDO*XOQ"));
    // The value is read first, so the check after the refusal does not depend on what a new row
    // holds.
    const QString before = x.stored(TdmdAI::AdpAcctgIntrfc, QStringLiteral("GroupName"));
    x.dialogs.QueueAnswer(mrOk, QStringLiteral("cannot be used"));
    // The ^ makes the frame refuse the whole text with a box; it does not store the name with the
    // character taken out.
    TypeAndLeave(frame.Edit(QStringLiteral("GroupName")), QStringLiteral("VENDOR^GROUP"));
    EXPECT_EQ(x.stored(TdmdAI::AdpAcctgIntrfc, QStringLiteral("GroupName")), before);
    // Index 2 is VALIDATION ONLY, stored as the code V. setCurrentIndex does not send activated,
    // which Qt keeps for a user's choice, so it is emitted next.
    frame.cbPostingOption->setCurrentIndex(2);
    emit frame.cbPostingOption->activated(2);
    EXPECT_EQ(x.stored(TdmdAI::AdpAcctgIntrfc, QStringLiteral("PostingOption")), QStringLiteral("V"));
}

TEST(AIOptionsFrame, ProductValuesNeedTheAccessCodeAndAreCoveredAgain)
{
    FrameFixture x;
    x.set(TdmdAI::AdpAcctgIntrfc, {{QStringLiteral("ProductName"), QStringLiteral("PRODX")},
                                   {QStringLiteral("PortNumber"), QStringLiteral("10224")}});
    TfraAIOptions frame(TfraAIOptions::Kind::Adp, x.data, x.links());
    // The first try is refused: the code is asked once and the fields stay covered.
    frame.ToggleProductValues();
    EXPECT_EQ(x.asked, 1);
    EXPECT_NE(frame.edProductServerPassword->text(), QStringLiteral("51694ECB28"));
    EXPECT_NE(frame.edProductName->text(), QStringLiteral("PRODX"));
    x.accessGiven = true;
    frame.ToggleProductValues();
    EXPECT_EQ(frame.edProductName->text(), QStringLiteral("PRODX"));
    // This test seeds only the name and the port, so the password shown is the one the row already
    // had.
    EXPECT_EQ(frame.edProductServerPassword->text(), QStringLiteral("51694ECB28"));
    EXPECT_EQ(frame.edPortNumber->text(), QStringLiteral("10224"));
    // Shown, never edited here: the product values are the maker's and come with the row or from its host.
    for (QLineEdit* e :
         {frame.edProductName, frame.edProductServerName, frame.edProductServerPassword, frame.edPortNumber})
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    // With the values showing, the same call covers them again. Each field gets 15 asterisks
    // whatever its value, so the five digits of the port cannot be told from a longer text.
    frame.ToggleProductValues();
    for (QLineEdit* e : {frame.edProductName, frame.edProductServerName, frame.edProductServerPassword, frame.edPortNumber})
        EXPECT_EQ(e->text(), QString(15, QLatin1Char('*')));
}

TEST(AIOptionsFrame, LeavingRrAfterAChangeAwayFromCdjClearsTheHeaderFields)
{
    FrameFixture x;
    x.f.acctInterface = aiRR;
    // The row starts at CDJ so that the later choice of GEJ counts as a change away from it.
    x.set(TdmdAI::RrAcctgIntrfc, {{QStringLiteral("TransCode"), QStringLiteral("CDJ")}});
    x.set(TdmdAI::AIPostTmpltHdr, {{QStringLiteral("BankCode"), QStringLiteral("7")},
                                   {QStringLiteral("JournalNo"), QStringLiteral("8")},
                                   {QStringLiteral("VendorNo"), QStringLiteral("9")}});
    TfraAIOptions frame(TfraAIOptions::Kind::Rr, x.data, x.links());
    EXPECT_EQ(frame.cbTransactionCode->currentText(), QStringLiteral("CDJ"));
    // Leaving with CDJ still chosen must keep the bank, journal and vendor numbers.
    frame.Leave();
    EXPECT_EQ(x.stored(TdmdAI::AIPostTmpltHdr, QStringLiteral("BankCode")), QStringLiteral("7")); // no change yet
    // Index 0 is GEJ. The new code is stored as soon as it is chosen, while the header fields are
    // looked at after Leave.
    frame.cbTransactionCode->setCurrentIndex(0);
    emit frame.cbTransactionCode->activated(0);
    EXPECT_EQ(x.stored(TdmdAI::RrAcctgIntrfc, QStringLiteral("TransCode")), QStringLiteral("GEJ"));
    frame.Leave();
    // QString compares a null and an empty text as equal, so a cleared column passes in either
    // form.
    for (const char* column : {"BankCode", "JournalNo", "VendorNo"})
        EXPECT_EQ(x.stored(TdmdAI::AIPostTmpltHdr, QLatin1String(column)), QString()) << column;
}

TEST(AIOptionsFrame, EachKindKeepsItsControlsCaptionsAndTabOrder)
{
    // For each kind, outline holds the expected widgets in order with name, text or choices, and
    // state; buddies pairs each label with the field it belongs to. Ampersands are written as the
    // widgets hold them: && shows as one &, and a single & marks the shortcut letter.
    const struct {
        TfraAIOptions::Kind kind;
        QStringList outline, buddies;
    } cases[] = {
        {TfraAIOptions::Kind::Adp, guitest::Lines({
            "QGroupBox 'ADP Accounting Interface Information'",
            "QLabel 'User ID:'",
            "QLineEdit dbedADPUserID",
            "QLabel 'User Name:'",
            "QLineEdit dbedADPLogin",
            "QLabel 'Login Password:'",
            "QLineEdit dbedADPPassword",
            "QLabel 'Host DMS IP Address:'",
            "QLineEdit dbedHostDmsIpAddress",
            "QLabel 'Time Out (seconds):'",
            "QLineEdit dbedTimeOut '30'",
            "QLabel 'Group Name:'",
            "QLineEdit dbedADPGroupName",
            "QLabel 'Posting Option:'",
            "QComboBox cbPostingOption 'SAVE TO WIP|POST TO ACCOUNTING|VALIDATION ONLY'",
            "QLabel 'Generate Posting:'",
            "QComboBox cbGeneratePosting 'OVERNIGHT PROCESSING|MANUAL PROCESSING'",
            "QLabel 'Product Name:'",
            "QLineEdit edProductName '**************' [disabled]",
            "QLabel 'Product Server Name:'",
            "QLineEdit edProductServerName '**************' [disabled]",
            "QLabel 'Product Server Password:'",
            "QLineEdit edProductServerPassword '**************' [disabled]",
            "QLabel 'Port Number:'",
            "QLineEdit edPortNumber '**************' [disabled]",
            "QWidget",
            "QGroupBox 'Define Posting Templates'",
            "QRadioButton rbDefinitions 'Posting Template Definitions' [off]",
            "QRadioButton rbTemplate 'Posting Template' [off]",
            "QPushButton btnUpdate '&Update' [disabled]",
            "QPushButton btnSend '&Send'",
            "QPushButton btnRecover '&Recover'",
        }),
         guitest::Lines({
            "User ID:>dbedADPUserID",
            "User Name:>dbedADPLogin",
            "Login Password:>dbedADPPassword",
            "Host DMS IP Address:>dbedHostDmsIpAddress",
            "Time Out (seconds):>dbedTimeOut",
            "Group Name:>dbedADPGroupName",
            "Posting Option:>cbPostingOption",
            "Generate Posting:>cbGeneratePosting",
            "Product Name:>edProductName",
            "Product Server Name:>edProductServerName",
            "Product Server Password:>edProductServerPassword",
            "Port Number:>edPortNumber",
        })},
        {TfraAIOptions::Kind::Rr, guitest::Lines({
            "QGroupBox 'R&&R Accounting Interface Information'",
            "QLabel 'Transaction Code:'",
            "QComboBox cbTransactionCode 'GEJ|CDJ'",
            "QLabel 'System Identifier:'",
            "QLineEdit dbedProcSysID",
            "QLabel 'Host DMS IP Address:'",
            "QLineEdit dbedHostDmsIpAddress",
            "QLabel 'Port Number:'",
            "QLineEdit dbedPortNumber",
            "QLabel 'Script Name:'",
            "QLineEdit dbedScriptName 'acctg/ServerGenJrnlAdd'",
            "QLabel 'Time Out (seconds):'",
            "QLineEdit dbedTimeOut '30'",
            "QLabel 'User ID:'",
            "QLineEdit dbedRRUserID",
            "QLabel 'Login Password:'",
            "QLineEdit dbedRRPassword",
            "QLabel 'Branch Number:'",
            "QLineEdit dbedBranchNo",
            "QLabel 'Origin Identifier:'",
            "QLineEdit dbedOrigSysID 'XOQ' [disabled]",
            "QLabel 'Transaction Operation Type:'",
            "QLineEdit dbedTransactionOperationType 'Insert' [disabled]",
            "QLabel 'Created By:'",
            "QLineEdit dbedCreatedBy 'XOQ' [disabled]",
            "QLabel 'VC Flag:'",
            "QLineEdit dbedVCFlag 'V' [disabled]",
            "QLabel 'Generate Posting:'",
            "QComboBox cbGeneratePosting 'OVERNIGHT PROCESSING|MANUAL PROCESSING'",
            "QWidget",
            "QGroupBox 'Define Posting Templates'",
            "QRadioButton rbDefinitions 'Posting Template Definitions' [off]",
            "QRadioButton rbTemplate 'Posting Template' [off]",
            "QPushButton btnUpdate '&Update' [disabled]",
            "QPushButton btnSend '&Send'",
            "QPushButton btnRecover '&Recover'",
        }),
         guitest::Lines({
            "Transaction Code:>cbTransactionCode",
            "System Identifier:>dbedProcSysID",
            "Host DMS IP Address:>dbedHostDmsIpAddress",
            "Port Number:>dbedPortNumber",
            "Script Name:>dbedScriptName",
            "Time Out (seconds):>dbedTimeOut",
            "User ID:>dbedRRUserID",
            "Login Password:>dbedRRPassword",
            "Branch Number:>dbedBranchNo",
            "Origin Identifier:>dbedOrigSysID",
            "Transaction Operation Type:>dbedTransactionOperationType",
            "Created By:>dbedCreatedBy",
            "VC Flag:>dbedVCFlag",
            "Generate Posting:>cbGeneratePosting",
        })},
    };
    // Each kind gets its own scratch company, so rows opened or changed for one frame cannot
    // colour the texts of the next.
    for (const auto& c : cases) {
        FrameFixture x;
        TfraAIOptions frame(c.kind, x.data, x.links());
        EXPECT_EQ(guitest::Outline(frame), c.outline) << frame.objectName().toStdString();
        // A label can stand beside the right field and still hand the focus to another, so the
        // pairs are compared apart from the order.
        EXPECT_EQ(guitest::LabelBuddies(frame), c.buddies) << frame.objectName().toStdString();
    }
}

} // namespace
