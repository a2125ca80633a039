// The registration entry screen asks its questions through the dialog service, so that a test answers them:
// the new control number of a deal and the name of a template.
#include "RegtEntryFixture.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "screens/entry/udlgControlNumber.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using regtentrytest::RegtEntryTest;

namespace
{
// The last text question the screen asked.
TDialogRecord LastQuestion()
{
    // Searches from the newest record back and returns a copy. With no text question on record it
    // returns a default record, so the caller's comparison fails instead of reading past the list.
    const QList<TDialogRecord>& shown = TDialogService::Instance().Shown();
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        if (it->kind == TDialogRecord::TextQuestion)
            return *it;
    return {};
}
} // namespace

// Three attempts at one change: a cancelled box, a number in use and a free number, the last two
// typed into the same box.
TEST_F(RegtEntryTest, ChangeControlNumberRefusesANumberInUseAndTakesAFreeOne)
{
    TDialogService& svc = TDialogService::Instance();
    // K3 is only stored, not opened, so the check for a number in use must look at the table and
    // not just at the deals on the screen.
    deal(QStringLiteral("K3"), {QStringLiteral("TransactionStatus=N")});
    deal(QStringLiteral("K1"), {QStringLiteral("TransactionStatus=N")});
    open({QStringLiteral("K1=FALSE")});
    ASSERT_TRUE(form->actChangeControl->isEnabled());

    // Cancel changes nothing.
    svc.QueueDialog([](QDialog&) { return int(mrCancel); }, QStringLiteral("dlgControlNumber"));
    form->actChangeControl->trigger();
    EXPECT_EQ(form->GetCurrentControl(), QStringLiteral("K1"));

    // The box offers the deal's own number; a number another deal holds, typed in another case, keeps it open.
    svc.QueueDialog(
        [](QDialog& d) {
            auto& box = static_cast<TdlgControlNumber&>(d);
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Change Control Number"));
            EXPECT_EQ(box.edtControlNo->text(), QStringLiteral("K1"));
            // The function stands in for the dialog's own loop, so the box is shown by hand.
            // Otherwise the visibility check after the refused number would mean nothing.
            box.show();
            box.edtControlNo->setText(QStringLiteral("k3"));
            box.btnDone->click();
            EXPECT_TRUE(box.isVisible());
            box.edtControlNo->setText(QStringLiteral("k2"));
            box.btnDone->click();
            // Passes on what the box itself decided, so the number changes only if Done really
            // accepted k2.
            return box.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
        },
        QStringLiteral("dlgControlNumber"));
    form->actChangeControl->trigger();
    EXPECT_EQ(svc.PendingAnswers(), 0);
    // The number was typed as k2 and is held as K2.
    EXPECT_EQ(form->GetCurrentControl(), QStringLiteral("K2"));
    EXPECT_TRUE(hasRow(QStringLiteral("K2")));
    // The deal is renamed, not copied: no row is left under the old number.
    EXPECT_FALSE(hasRow(QStringLiteral("K1")));
    EXPECT_TRUE(hasRow(QStringLiteral("K3")));
    // One message in all, for k3: neither Cancel nor the free number brings one up.
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.first().contains(QStringLiteral("The Control Number you selected already exists.")));
}

TEST_F(RegtEntryTest, TheTemplateNameIsAskedThroughTheDialogService)
{
    deal(QStringLiteral("T1"), {QStringLiteral("PlateType=PC")});
    open({QStringLiteral("T1=FALSE")});
    TDialogService& svc = TDialogService::Instance();
    // Queued by the prompt's text. The pending count below must then be 0, which shows that the
    // question was really asked.
    svc.QueueText(QStringLiteral("fleet"), QStringLiteral("Template Name:"));
    form->actSaveTemplate->trigger();
    EXPECT_EQ(svc.PendingAnswers(), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    EXPECT_EQ(LastQuestion().caption, QStringLiteral("New Default"));
    EXPECT_EQ(LastQuestion().answer, QStringLiteral("fleet"));
    // The template is read through a table of the test's own, so the check sees what was stored
    // and not what the screen holds.
    kyx::db::Table templates(&session, kyx::db::Session::dbCompany, QStringLiteral("Defaults.db"));
    templates.Open();
    // The answer was fleet, and the stored row is looked up as FLEET.
    ASSERT_TRUE(templates.Locate(QStringLiteral("DefaultName"), QStringLiteral("FLEET")));
    EXPECT_EQ(kyx::TDatasetFields(templates).text(QStringLiteral("PlateType")), QStringLiteral("PC"));
}
