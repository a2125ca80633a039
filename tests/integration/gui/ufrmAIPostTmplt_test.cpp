// The ADP and R&R template editors over a scratch company with one header and one detail line of their own:
// what a choice stores and clears, the lists a column offers, the R&R cash-disbursement and inter-company
// rules, the refusals, and the re-stamp of a changed table.
#include "integration/AcctFixture.h"
#include "integration/gui/ufrmAIPostTmplt.h"
#include "platform/ui/DialogService.h"
#include "support/GuiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace
{
using kyx::ai::TDms;

struct TemplateFixture {
    accttest::AcctFixture f;
    TDialogService& dialogs = TDialogService::Instance();
    TdmdAI data{f.env()};

    explicit TemplateFixture(int acctInterface)
    {
        f.acctInterface = acctInterface;
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
        for (const QString& t : {TdmdAI::AIPostTmpltDef, TdmdAI::AIPostTmpltHdr, TdmdAI::AIPostTmpltDtl})
            data.Open(t);
        f.exec(QStringLiteral("delete from AIPostTmpltHdr"));
        f.exec(QStringLiteral("delete from AIPostTmpltDtl"));
        data.Append(TdmdAI::AIPostTmpltDtl, {});
        for (const auto& [type, desc, fieldNo] :
             {std::tuple{"Sign", "T Plus", ""}, std::tuple{"Amount", "T Price", ""}, std::tuple{"Amount", "T Tax", ""},
              std::tuple{"Misc", "T Stock", "4.2"}, std::tuple{"Qualifier", "T Equal", ""},
              std::tuple{"QualifierValue", "T New", ""}, std::tuple{"M13Flag", "Yes", ""},
              std::tuple{"AccountNo", "T Sales", ""}})
            data.Append(TdmdAI::AIPostTmpltDef, {{QStringLiteral("ElementType"), QLatin1String(type)},
                                                  {QStringLiteral("DisplayDescription"), QLatin1String(desc)},
                                                  {QStringLiteral("RecFieldNo"), QLatin1String(fieldNo)}});
    }
    ~TemplateFixture() { dialogs.Reset(); }

    int seq(const char* desc)
    {
        for (const TAIRow& d : data.Rows(TdmdAI::AIPostTmpltDef))
            if (d.Text(QStringLiteral("DisplayDescription")) == QLatin1String(desc))
                return d.Value(QStringLiteral("SeqNo")).toInt();
        ADD_FAILURE() << desc;
        return 0;
    }
    static void choose(TfrmAIPostTmplt& editor, const char* column, int seqNo)
    {
        QComboBox* box = editor.Combo(QLatin1String(column));
        ASSERT_NE(box, nullptr) << column;
        const int index = seqNo == 0 ? 0 : box->findData(seqNo);
        ASSERT_GE(index, 0) << column << " does not offer " << seqNo;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    QString line(int n, const char* column)
    {
        return data.Rows(TdmdAI::AIPostTmpltDtl).at(n).Text(QLatin1String(column));
    }
    qint64 version(const QString& table) { return data.Stamp(table).value_or(std::pair<qint64, qint64>{}).first; }
};

TEST(TemplateEditor, AdpChoicesStoreOpenClearAndRestamp)
{
    TemplateFixture x(aiADP);
    TfrmAIPostTmplt editor(x.data, TDms::Adp);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Define ADP Posting Template"));
    EXPECT_EQ(editor.Combo(QStringLiteral("AllocID")), nullptr) << "the inter-company choice is R&R's";
    ASSERT_EQ(editor.dbgDetailLines->rowCount(), 1);
    QComboBox* amount2 = editor.Combo(QStringLiteral("Amount2"));
    EXPECT_EQ(amount2->findData(x.seq("T Plus")), -1) << "an amount lists amounts only";
    EXPECT_FALSE(amount2->isEnabled());
    EXPECT_TRUE(editor.Label(QStringLiteral("SourceCo"))->font().bold()) << "the company is required";

    TemplateFixture::choose(editor, "Sign2", x.seq("T Plus"));
    EXPECT_TRUE(amount2->isEnabled());
    EXPECT_TRUE(editor.Label(QStringLiteral("Amount2"))->font().bold());
    TemplateFixture::choose(editor, "Amount2", x.seq("T Tax"));
    TemplateFixture::choose(editor, "QualifierField2", x.seq("T Stock"));
    TemplateFixture::choose(editor, "QualifierNot2", x.seq("T Equal"));
    EXPECT_EQ(x.line(0, "QualifierNot2").toInt(), x.seq("T Equal"));

    // Taking the sign away takes the amount and its qualifier with it.
    TemplateFixture::choose(editor, "Sign2", 0);
    for (const char* c : {"Sign2", "Amount2", "QualifierField2", "QualifierNot2"})
        EXPECT_TRUE(x.line(0, c).isEmpty()) << c;
    EXPECT_FALSE(amount2->isEnabled());

    // The amount check list stores the checked definitions "|"-joined.
    for (int i = 0; i < editor.ckbAmount1->count(); ++i)
        editor.ckbAmount1->item(i)->setCheckState(Qt::Checked);
    EXPECT_EQ(kyx::ai::Amount1SeqNos(x.line(0, "Amount1")).size(), editor.ckbAmount1->count());
    const QList<TAIRow> definitions = x.data.Rows(TdmdAI::AIPostTmpltDef);
    EXPECT_EQ(editor.ckbAmount1->count(), std::count_if(definitions.cbegin(), definitions.cend(), [](const TAIRow& d) {
                  return d.Text(QStringLiteral("ElementType")) == QLatin1String("Amount");
              }));

    // Add is refused while the header and the line lack their required choices.
    x.dialogs.QueueAnswer(mrOk, kyx::ai::kRequiredMissing);
    editor.btnAdd->click();
    EXPECT_EQ(x.data.Rows(TdmdAI::AIPostTmpltDtl).size(), 1);

    // Closing with a required choice missing asks; Yes keeps the editor open, No closes and re-stamps.
    const qint64 before = x.version(TdmdAI::AIPostTmpltDtl);
    x.dialogs.QueueAnswer(mrYes, kyx::ai::kContinueEntering);
    editor.btnOK->click();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    x.dialogs.QueueAnswer(mrNo, kyx::ai::kContinueEntering);
    editor.btnOK->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_NE(x.version(TdmdAI::AIPostTmpltDtl), before);
    EXPECT_EQ(x.dialogs.PendingAnswers(), 0);
}

TEST(TemplateEditor, RrKeepsCashDisbursementBoxesAndTheInterCompanyChoiceToOneLine)
{
    TemplateFixture x(aiRR);
    x.data.Open(TdmdAI::RrAcctgIntrfc);
    x.data.Append(TdmdAI::RrAcctgIntrfc, {{QStringLiteral("TransCode"), QStringLiteral("GEJ")}});
    x.data.Append(TdmdAI::AIPostTmpltDtl, {});
    TfrmAIPostTmplt editor(x.data, TDms::Rr);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Define R&R Posting Template"));
    for (const char* c : {"JournalNo", "BankCode", "VendorNo"})
        EXPECT_FALSE(editor.Combo(QLatin1String(c))->isEnabled()) << c;
    for (const char* c : {"DocType", "TargetCo", "ControlNo2", "M13Flag"})
        EXPECT_EQ(editor.Combo(QLatin1String(c)), nullptr) << c;
    ASSERT_EQ(editor.dbgDetailLines->rowCount(), 2);

    editor.SelectLine(1);
    TemplateFixture::choose(editor, "AllocID", x.seq("Yes"));
    EXPECT_EQ(x.line(1, "AllocID").toInt(), x.seq("Yes"));
    EXPECT_TRUE(editor.Combo(QStringLiteral("AllocID"))->isEnabled()) << "the line that holds it";
    editor.SelectLine(0);
    EXPECT_FALSE(editor.Combo(QStringLiteral("AllocID"))->isEnabled()) << "another line";
    EXPECT_TRUE(editor.Combo(QStringLiteral("AccountNo"))->isEnabled());
}

// The clerk walks the template with Enter alone: every open choice of the header and of the line in turn, the
// amount list among them, then "&Add" gets the focus without being pressed; Esc then asks about the required
// choices left, and No closes. No line is added on the way.
TEST(TemplateEditor, EnterWalksEveryOpenChoiceAndEscCloses)
{
    struct Walk {
        int acctInterface;
        TDms dms;
        QStringList stops;
    };
    const QStringList amounts{"ckbAmount1", "dbcSign2", "dbcSign3", "dbcSign4", "dbcSign5", "btnAdd"};
    const Walk walks[] = {
        {aiADP, TDms::Adp,
         QStringList{"dbcJournalNo",      "dbcAcctgDate",      "dbcDocType",   "dbcReferNoPrefix",  "dbcReferNo",
                     "dbcReferNoSuffix",  "dbcJrnlDescPrefix", "dbcJrnlDesc",  "dbcJrnlDescSuffix", "dbcM13Flag",
                     "dbcTargetCo",       "dbcAccountNo",      "dbcAccrual",   "dbcSign1",          "dbcControlNo",
                     "dbcControlNo2",     "dbcProductivity",   "dbcStatCount", "dbcPostDescPrefix", "dbcPostDesc",
                     "dbcPostDescSuffix", "dbcQualifierField1"} +
             amounts},
        // A general-journal R&R company: no P.O. number, bank code or vendor number.
        {aiRR, TDms::Rr,
         QStringList{"dbcAcctgDate", "dbcReferNoPrefix", "dbcReferNo", "dbcReferNoSuffix", "dbcAccountNo", "dbcAllocID",
                     "dbcAccrual", "dbcSign1", "dbcControlNo", "dbcPostDescPrefix", "dbcPostDesc", "dbcPostDescSuffix",
                     "dbcQualifierField1"} +
             amounts},
    };
    for (const Walk& walk : walks) {
        TemplateFixture x(walk.acctInterface);
        if (walk.dms == TDms::Rr) {
            x.data.Open(TdmdAI::RrAcctgIntrfc);
            x.data.Append(TdmdAI::RrAcctgIntrfc, {{QStringLiteral("TransCode"), QStringLiteral("GEJ")}});
        }
        TfrmAIPostTmplt editor(x.data, walk.dms);
        guitest::ShowActive(editor);
        guitest::Focus(editor.Combo(QStringLiteral("SourceCo")));
        QStringList stops;
        for (int n = 0; n < walk.stops.size() && QApplication::focusWidget() != nullptr; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            stops << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(stops.join(u' ').toStdString(), walk.stops.join(u' ').toStdString())
            << editor.windowTitle().toStdString();
        EXPECT_EQ(x.data.Rows(TdmdAI::AIPostTmpltDtl).size(), 1) << "Enter added a line";
        x.dialogs.QueueAnswer(mrNo, kyx::ai::kContinueEntering);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(x.dialogs.PendingAnswers(), 0);
        EXPECT_EQ(x.dialogs.Shown().size(), 1);
    }
}

// Both editors, their "&OK" included, fit a 1024 x 768 screen with room for the title bar.
TEST(TemplateEditor, FitsASmallScreen)
{
    for (const auto& [acctInterface, dms] : {std::pair{aiADP, TDms::Adp}, std::pair{aiRR, TDms::Rr}}) {
        TemplateFixture x(acctInterface);
        TfrmAIPostTmplt editor(x.data, dms);
        guitest::ShowActive(editor);
        const QSize room(1024, 768 - 40);
        EXPECT_LE(editor.width(), room.width()) << editor.windowTitle().toStdString();
        EXPECT_LE(editor.height(), room.height()) << editor.windowTitle().toStdString();
        EXPECT_LE(editor.minimumSizeHint().height(), room.height()) << editor.windowTitle().toStdString();
        const QRect ok(editor.btnOK->mapTo(&editor, QPoint()), editor.btnOK->size());
        EXPECT_TRUE(editor.rect().contains(ok)) << "OK lies inside the window";
        x.dialogs.QueueAnswer(mrNo, kyx::ai::kContinueEntering);
        editor.btnOK->click();
    }
}

} // namespace
