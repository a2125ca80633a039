// The definitions editor over the shipped definitions of a scratch company: protected and version rows, a
// definition still used by a template, a new definition's required fields and its amount output value.
#include "integration/AcctFixture.h"
#include "integration/gui/ufrmAIPostTmpltDef.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <functional>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace
{

struct EditorFixture {
    accttest::AcctFixture f;
    TDialogService& dialogs = TDialogService::Instance();
    TdmdAI data{f.env()};

    EditorFixture()
    {
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
        data.Open(TdmdAI::AIPostTmpltDef);
        data.Open(TdmdAI::AIPostTmpltHdr);
        data.Open(TdmdAI::AIPostTmpltDtl);
    }
    ~EditorFixture() { dialogs.Reset(); }

    // Makes the definition of that SeqNo (or the first matching one) the editor's current row.
    static bool Select(TfrmAIPostTmpltDef& editor, const std::function<bool(const kyx::ai::TDefinitionRow&)>& fits)
    {
        for (int r = 0; r < editor.dbgPostTmpltDefLines->rowCount(); ++r) {
            editor.dbgPostTmpltDefLines->setCurrentCell(r, 0);
            if (fits(editor.Current()))
                return true;
        }
        return false;
    }
    int count() { return int(data.Rows(TdmdAI::AIPostTmpltDef).size()); }
};

TEST(DefinitionsEditor, VersionEntryProtectedRowsAndDefinitionsInUseStay)
{
    EditorFixture x;
    TfrmAIPostTmpltDef editor(x.data);
    const int rows = x.count();
    ASSERT_GT(rows, 1) << "the shipped definitions are seeded";
    ASSERT_TRUE(EditorFixture::Select(editor, [](const auto& d) { return d.seqNo == 1; }));
    if (!editor.Current().protectedRow) {
        x.dialogs.QueueAnswer(mrOk, kyx::ai::kDeleteVersionEntry);
        editor.btnDelete->click();
    }
    EXPECT_EQ(x.count(), rows);
    if (EditorFixture::Select(editor, [](const auto& d) { return d.protectedRow; })) {
        EXPECT_FALSE(editor.btnDelete->isEnabled());
        EXPECT_FALSE(editor.cbDefTmpltUse->isEnabled());
        EXPECT_FALSE(editor.dbeDefDisplayDesc->isEnabled());
    }
    ASSERT_TRUE(EditorFixture::Select(editor, [](const auto& d) { return d.seqNo > 1 && !d.protectedRow; }));
    const int used = editor.Current().seqNo;
    x.data.Update(TdmdAI::AIPostTmpltDtl, x.data.Rows(TdmdAI::AIPostTmpltDtl).first().RowId,
                  {{QStringLiteral("Amount1"), QStringLiteral("999|%1").arg(used)}});
    x.dialogs.QueueAnswer(mrOk, kyx::ai::kDefinitionInUse);
    editor.btnDelete->click();
    EXPECT_EQ(x.count(), rows);
}

TEST(DefinitionsEditor, ANewDefinitionNeedsItsFieldsAndKeepsAnAmountsValue)
{
    EditorFixture x;
    TfrmAIPostTmpltDef editor(x.data);
    const int rows = x.count();
    ASSERT_TRUE(EditorFixture::Select(editor, [](const auto& d) { return kyx::ai::DefinitionMissing(d).isEmpty(); }));
    editor.btnAdd->click();
    ASSERT_EQ(x.count(), rows + 1);
    EXPECT_TRUE(editor.Current().elementType.isEmpty());
    EXPECT_FALSE(editor.dbeDefDisplayDesc->isEnabled());
    x.dialogs.QueueAnswer(mrOk, kyx::ai::kRequiredMissing);
    editor.btnOK->click();
    EXPECT_EQ(x.dialogs.PendingAnswers(), 0);
    editor.cbDefTmpltUse->setCurrentIndex(editor.cbDefTmpltUse->findText(QStringLiteral("Amount")));
    emit editor.cbDefTmpltUse->activated(editor.cbDefTmpltUse->currentIndex());
    EXPECT_EQ(editor.Current().elementType, QStringLiteral("Amount"));
    ASSERT_TRUE(editor.dbeDefDisplayDesc->isEnabled());
    editor.dbeDefDisplayDesc->setText(QStringLiteral("12.5"));
    emit editor.dbeDefDisplayDesc->editingFinished();
    EXPECT_EQ(editor.Current().constantText, QStringLiteral("12.50"));
    EXPECT_TRUE(kyx::ai::DefinitionMissing(editor.Current()).isEmpty());
    const auto before = x.data.Stamp(TdmdAI::AIPostTmpltDef);
    editor.btnOK->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_NE(x.data.Stamp(TdmdAI::AIPostTmpltDef), before) << "a changed table is re-stamped";
}

} // namespace
