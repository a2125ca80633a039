// The accounting-interface frames, offscreen, over a scratch company: choices shown from the stored codes, the
// ADP user-name suffix, the exchange separators refused, the product values shown only with the access code,
// and the R&R header's cash-disbursement fields cleared when the frame is left after a change away from CDJ.
#include "integration/AcctFixture.h"
#include "integration/gui/ufraAIOptions.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

struct FrameFixture {
    accttest::AcctFixture f;
    TDialogService& dialogs = TDialogService::Instance();
    TdmdAI data{f.env()};
    bool accessGiven = false;
    int asked = 0;

    FrameFixture()
    {
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
    }
    ~FrameFixture() { dialogs.Reset(); }

    TAIOptionsLinks links()
    {
        TAIOptionsLinks l;
        l.askAccessCode = [this] {
            ++asked;
            return accessGiven;
        };
        return l;
    }
    void set(const QString& table, const QHash<QString, QVariant>& values)
    {
        data.Open(table);
        data.Update(table, data.Rows(table).first().RowId, values);
    }
    QString stored(const QString& table, const QString& column) { return data.Rows(table).first().Text(column); }
};

void TypeAndLeave(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

TEST(AIOptionsFrame, AdpChoicesSuffixAndRefusedSeparators)
{
    FrameFixture x;
    x.set(TdmdAI::AdpAcctgIntrfc, {{QStringLiteral("PostingOption"), QStringLiteral("P")},
                                   {QStringLiteral("PostingTrigger"), QString()}});
    TfraAIOptions frame(TfraAIOptions::Kind::Adp, x.data, x.links());
    EXPECT_EQ(frame.cbPostingOption->currentText(), QStringLiteral("POST TO ACCOUNTING"));
    EXPECT_EQ(frame.cbGeneratePosting->currentIndex(), -1);
    QLineEdit* login = frame.Edit(QStringLiteral("LoginName"));
    TypeAndLeave(login, QStringLiteral("DIVIDO"));
    EXPECT_EQ(x.stored(TdmdAI::AdpAcctgIntrfc, QStringLiteral("LoginName")), QStringLiteral("DIVIDO*XOQ"));
    TypeAndLeave(login, QStringLiteral("DIVIDO*XOQ"));
    EXPECT_EQ(x.stored(TdmdAI::AdpAcctgIntrfc, QStringLiteral("LoginName")), QStringLiteral("DIVIDO*XOQ"));
    const QString before = x.stored(TdmdAI::AdpAcctgIntrfc, QStringLiteral("GroupName"));
    x.dialogs.QueueAnswer(mrOk, QStringLiteral("cannot be used"));
    TypeAndLeave(frame.Edit(QStringLiteral("GroupName")), QStringLiteral("VENDOR^GROUP"));
    EXPECT_EQ(x.stored(TdmdAI::AdpAcctgIntrfc, QStringLiteral("GroupName")), before);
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
    frame.ToggleProductValues();
    EXPECT_EQ(x.asked, 1);
    EXPECT_NE(frame.edProductServerPassword->text(), QStringLiteral("51694ECB28"));
    EXPECT_NE(frame.edProductName->text(), QStringLiteral("PRODX"));
    x.accessGiven = true;
    frame.ToggleProductValues();
    EXPECT_EQ(frame.edProductName->text(), QStringLiteral("PRODX"));
    EXPECT_EQ(frame.edProductServerPassword->text(), QStringLiteral("51694ECB28"));
    EXPECT_EQ(frame.edPortNumber->text(), QStringLiteral("10224"));
    // Shown, never edited here: the product values are the maker's and come with the row or from its host.
    for (QLineEdit* e :
         {frame.edProductName, frame.edProductServerName, frame.edProductServerPassword, frame.edPortNumber})
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    frame.ToggleProductValues();
    for (QLineEdit* e : {frame.edProductName, frame.edProductServerName, frame.edProductServerPassword, frame.edPortNumber})
        EXPECT_EQ(e->text(), QString(15, QLatin1Char('*')));
}

TEST(AIOptionsFrame, LeavingRrAfterAChangeAwayFromCdjClearsTheHeaderFields)
{
    FrameFixture x;
    x.f.acctInterface = aiRR;
    x.set(TdmdAI::RrAcctgIntrfc, {{QStringLiteral("TransCode"), QStringLiteral("CDJ")}});
    x.set(TdmdAI::AIPostTmpltHdr, {{QStringLiteral("BankCode"), QStringLiteral("7")},
                                   {QStringLiteral("JournalNo"), QStringLiteral("8")},
                                   {QStringLiteral("VendorNo"), QStringLiteral("9")}});
    TfraAIOptions frame(TfraAIOptions::Kind::Rr, x.data, x.links());
    EXPECT_EQ(frame.cbTransactionCode->currentText(), QStringLiteral("CDJ"));
    frame.Leave();
    EXPECT_EQ(x.stored(TdmdAI::AIPostTmpltHdr, QStringLiteral("BankCode")), QStringLiteral("7")); // no change yet
    frame.cbTransactionCode->setCurrentIndex(0);
    emit frame.cbTransactionCode->activated(0);
    EXPECT_EQ(x.stored(TdmdAI::RrAcctgIntrfc, QStringLiteral("TransCode")), QStringLiteral("GEJ"));
    frame.Leave();
    for (const char* column : {"BankCode", "JournalNo", "VendorNo"})
        EXPECT_EQ(x.stored(TdmdAI::AIPostTmpltHdr, QLatin1String(column)), QString()) << column;
}

} // namespace
