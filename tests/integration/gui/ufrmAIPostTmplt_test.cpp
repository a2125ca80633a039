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
#include <functional>
#include <optional>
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

// The definitions an ADP header's required choices list.
void AddHeaderDefinitions(TemplateFixture& x)
{
    for (const auto& [type, desc] :
         {std::pair{"CompanyNo", "T Store"}, std::pair{"JournalNo", "T Journal"}, std::pair{"Date", "T Date"},
          std::pair{"DocType", "T Entry"}, std::pair{"Refer", "T Control"}})
        x.data.Append(TdmdAI::AIPostTmpltDef, {{QStringLiteral("ElementType"), QLatin1String(type)},
                                               {QStringLiteral("DisplayDescription"), QLatin1String(desc)}});
}

// A complete ADP template: every required choice of the header and of its one line made.
void MakeComplete(TemplateFixture& x)
{
    AddHeaderDefinitions(x);
    x.data.Append(TdmdAI::AIPostTmpltHdr, {{QStringLiteral("SourceCo"), x.seq("T Store")},
                                           {QStringLiteral("JournalNo"), x.seq("T Journal")},
                                           {QStringLiteral("AcctgDate"), x.seq("T Date")},
                                           {QStringLiteral("DocType"), x.seq("T Entry")},
                                           {QStringLiteral("ReferNo"), x.seq("T Control")}});
    x.data.Update(TdmdAI::AIPostTmpltDtl, x.data.Rows(TdmdAI::AIPostTmpltDtl).first().RowId,
                  {{QStringLiteral("TargetCo"), x.seq("T Store")}, {QStringLiteral("AccountNo"), x.seq("T Sales")}});
}

// Whether a table holds a header or line that holds no choice of the clerk's.
bool HoldsABlankRow(TdmdAI& data, const QString& table)
{
    const QList<TAIRow> rows = data.Rows(table);
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&table](const TAIRow& row) { return TdmdAI::IsBlankTemplateRow(table, row); });
}

// Enter past the line's last choice reaches "&Add" and the next Enter presses it: Esc then takes the new line,
// which nobody chose anything for, away without a question.
TEST(TemplateEditor, EscTakesAwayALineNobodyChoseAnythingFor)
{
    TemplateFixture x(aiADP);
    MakeComplete(x);
    TfrmAIPostTmplt editor(x.data, TDms::Adp);
    guitest::ShowActive(editor);
    guitest::Focus(editor.Combo(QStringLiteral("Sign5")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), editor.btnAdd);
    QTest::keyClick(editor.btnAdd, Qt::Key_Return);
    ASSERT_EQ(x.data.Rows(TdmdAI::AIPostTmpltDtl).size(), 2) << "Enter on \"&Add\" adds a line";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(x.dialogs.Shown().isEmpty()) << x.dialogs.Shown().first().text.toStdString();
    EXPECT_EQ(x.data.Rows(TdmdAI::AIPostTmpltDtl).size(), 1);
    EXPECT_FALSE(HoldsABlankRow(x.data, TdmdAI::AIPostTmpltDtl));
}

// "No" to the closing question keeps no row that misses a required choice: a line or header the clerk changed
// is put back as the editor found it, and one made in the editor goes.
TEST(TemplateEditor, NoPutsBackWhatMissesARequiredChoice)
{
    struct Road {
        const char* what;
        bool complete; // the template starts complete; else as a new company's: a blank header and line
        std::function<void(TemplateFixture&, TfrmAIPostTmplt&)> edit;
        int lines;
    };
    const auto texts = [](TemplateFixture& x, const QString& table) { return x.f.texts(x.data, table); };
    const Road roads[] = {
        {"a complete line whose account is taken away", true,
         [](TemplateFixture&, TfrmAIPostTmplt& editor) { TemplateFixture::choose(editor, "AccountNo", 0); }, 1},
        {"a new line given only its company", true,
         [](TemplateFixture& x, TfrmAIPostTmplt& editor) {
             editor.btnAdd->click();
             TemplateFixture::choose(editor, "TargetCo", x.seq("T Store"));
         },
         1},
        {"a new company's template walked with Enter", false,
         [](TemplateFixture&, TfrmAIPostTmplt& editor) {
             guitest::Focus(editor.Combo(QStringLiteral("SourceCo")));
             for (int n = 0; n < 60 && QApplication::focusWidget() != editor.btnAdd; ++n)
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), editor.btnAdd);
         },
         0},
        {"a new company's header given only its company", false,
         [](TemplateFixture& x, TfrmAIPostTmplt& editor) {
             TemplateFixture::choose(editor, "SourceCo", x.seq("T Store"));
         },
         0},
    };
    for (const Road& road : roads) {
        TemplateFixture x(aiADP);
        if (road.complete) {
            MakeComplete(x);
        } else {
            // Opening a new company's empty tables makes a header and a line that carry their stamps.
            AddHeaderDefinitions(x);
            x.f.exec(QStringLiteral("delete from AIPostTmpltDtl"));
            x.data.Open(TdmdAI::AIPostTmpltHdr);
            x.data.Open(TdmdAI::AIPostTmpltDtl);
            ASSERT_TRUE(HoldsABlankRow(x.data, TdmdAI::AIPostTmpltHdr) &&
                        HoldsABlankRow(x.data, TdmdAI::AIPostTmpltDtl));
        }
        const QList<QStringList> header = texts(x, TdmdAI::AIPostTmpltHdr);
        TfrmAIPostTmplt editor(x.data, TDms::Adp);
        guitest::ShowActive(editor);
        road.edit(x, editor);
        x.dialogs.QueueAnswer(mrNo, kyx::ai::kContinueEntering);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible()) << road.what;
        EXPECT_EQ(x.dialogs.PendingAnswers(), 0) << road.what;
        EXPECT_EQ(x.data.Rows(TdmdAI::AIPostTmpltDtl).size(), road.lines) << road.what;
        EXPECT_FALSE(HoldsABlankRow(x.data, TdmdAI::AIPostTmpltDtl)) << road.what;
        // The header as the editor found it (the stamp of a changed table aside).
        QList<QStringList> after = texts(x, TdmdAI::AIPostTmpltHdr), before = header;
        for (QList<QStringList>* rows : {&after, &before})
            for (QStringList& row : *rows)
                row = row.mid(3, row.size() - 4); // the element columns
        EXPECT_EQ(after, before) << road.what;
        if (road.complete) {
            EXPECT_EQ(x.line(0, "AccountNo").toInt(), x.seq("T Sales")) << road.what;
            EXPECT_EQ(x.line(0, "TargetCo").toInt(), x.seq("T Store")) << road.what;
        }
    }
}

using accttest::OtherWorkstation;

// Clerk A's editor adds a line, clerk B's editor opens at another workstation and reads it blank, A fills it, B
// closes: the line stays as A filled it, whether B was on another line and closes with OK or was on A's line and
// answers No to the closing question; A's next choice on it is stored.
TEST(TemplateEditor, ClosingKeepsALineAnotherWorkstationFilled)
{
    struct Road {
        const char* what;
        bool onTheirLine; // B stands on A's line, which misses its account number when B closes
    };
    for (const Road& road : {Road{"B on its own line", false}, Road{"B on A's line, No to the question", true}}) {
        TemplateFixture x(aiADP);
        MakeComplete(x);
        OtherWorkstation b(x.f);
        TfrmAIPostTmplt editorA(x.data, TDms::Adp);
        editorA.btnAdd->click();
        ASSERT_EQ(x.data.Rows(TdmdAI::AIPostTmpltDtl).size(), 2);
        TfrmAIPostTmplt editorB(*b.data, TDms::Adp);
        ASSERT_EQ(editorB.dbgDetailLines->rowCount(), 2) << road.what;
        if (road.onTheirLine)
            editorB.SelectLine(1);
        TemplateFixture::choose(editorA, "TargetCo", x.seq("T Store"));
        if (!road.onTheirLine)
            TemplateFixture::choose(editorA, "AccountNo", x.seq("T Sales"));
        if (road.onTheirLine)
            x.dialogs.QueueAnswer(mrNo, kyx::ai::kContinueEntering);
        editorB.btnOK->click();
        EXPECT_EQ(editorB.result(), QDialog::Accepted) << road.what;
        ASSERT_EQ(x.data.Rows(TdmdAI::AIPostTmpltDtl).size(), 2) << road.what << ": A's line was deleted";
        EXPECT_EQ(x.line(1, "TargetCo").toInt(), x.seq("T Store")) << road.what;

        TemplateFixture::choose(editorA, "Sign1", x.seq("T Plus"));
        EXPECT_EQ(x.line(1, "Sign1").toInt(), x.seq("T Plus")) << road.what;
        EXPECT_EQ(x.dialogs.PendingAnswers(), 0) << road.what;
        EXPECT_EQ(x.dialogs.Shown().size(), road.onTheirLine ? 1 : 0) << road.what;
        x.dialogs.Reset();
        x.dialogs.SetMode(TDialogService::Mode::Scripted);
    }
}

// A line (or the header) deleted at another workstation: a choice made on it, or a delete of it, tells the clerk
// that nothing was stored (or that it was gone already), and the editor shows the template as stored.
TEST(TemplateEditor, AChoiceOrDeleteOnALineDeletedElsewhereSaysSoAndShowsWhatIsStored)
{
    struct Road {
        const char* what;
        std::function<void(TemplateFixture&, OtherWorkstation&, TfrmAIPostTmplt&)> act;
        QString told;
    };
    const QString deleteQuestion = QStringLiteral("Delete selected Detail Line?");
    const Road roads[] = {
        {"a choice",
         [](TemplateFixture& x, OtherWorkstation&, TfrmAIPostTmplt& a) {
             TemplateFixture::choose(a, "Sign1", x.seq("T Plus"));
         },
         kyx::ai::kLineDeletedElsewhere},
        {"an amount checked",
         [](TemplateFixture&, OtherWorkstation&, TfrmAIPostTmplt& a) {
             a.ckbAmount1->item(0)->setCheckState(Qt::Checked);
         },
         kyx::ai::kLineDeletedElsewhere},
        {"a delete", [](TemplateFixture&, OtherWorkstation&, TfrmAIPostTmplt& a) { a.btnDelete->click(); },
         kyx::ai::kLineAlreadyDeleted},
        {"a header choice",
         [](TemplateFixture& x, OtherWorkstation& b, TfrmAIPostTmplt& a) {
             ASSERT_TRUE(b.data->Delete(TdmdAI::AIPostTmpltHdr, b.data->Rows(TdmdAI::AIPostTmpltHdr).first().RowId));
             TemplateFixture::choose(a, "JournalNo", x.seq("T Journal"));
             EXPECT_TRUE(x.data.Rows(TdmdAI::AIPostTmpltHdr).isEmpty()) << "a header was made of the lone choice";
         },
         kyx::ai::kHeaderDeletedElsewhere},
    };
    for (const Road& road : roads) {
        TemplateFixture x(aiADP);
        MakeComplete(x);
        x.data.Append(TdmdAI::AIPostTmpltDtl, {{QStringLiteral("AccountNo"), x.seq("T Sales")}});
        OtherWorkstation b(x.f);
        TfrmAIPostTmplt editorA(x.data, TDms::Adp);
        editorA.SelectLine(1);
        TfrmAIPostTmplt editorB(*b.data, TDms::Adp);
        editorB.SelectLine(1);
        x.dialogs.QueueAnswer(mrYes, deleteQuestion);
        editorB.btnDelete->click();
        ASSERT_EQ(x.data.Rows(TdmdAI::AIPostTmpltDtl).size(), 1) << road.what;

        if (road.told == kyx::ai::kLineAlreadyDeleted)
            x.dialogs.QueueAnswer(mrYes, deleteQuestion);
        x.dialogs.QueueAnswer(mrOk, road.told);
        road.act(x, b, editorA);
        EXPECT_EQ(x.dialogs.PendingAnswers(), 0) << road.what << ": the clerk was not told";
        EXPECT_EQ(editorA.dbgDetailLines->rowCount(), 1) << road.what;
        EXPECT_EQ(x.data.Rows(TdmdAI::AIPostTmpltDtl).size(), 1) << road.what;
        x.dialogs.Reset();
        x.dialogs.SetMode(TDialogService::Mode::Scripted);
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
