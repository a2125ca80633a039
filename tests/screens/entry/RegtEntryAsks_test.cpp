// The registration entry screen asks its questions through the dialog service, so that a test answers them:
// the new control number of a deal and the name of a template.
#include "RegtEntryFixture.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <gtest/gtest.h>

using regtentrytest::RegtEntryTest;

namespace
{
// The last text question the screen asked.
TDialogRecord LastQuestion()
{
    const QList<TDialogRecord>& shown = TDialogService::Instance().Shown();
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        if (it->kind == TDialogRecord::TextQuestion)
            return *it;
    return {};
}
} // namespace

TEST_F(RegtEntryTest, ChangeControlNumberTakesTheNumberTypedInItsBox)
{
    TDialogService& svc = TDialogService::Instance();
    deal(QStringLiteral("K1"), {QStringLiteral("TransactionStatus=N")});
    open({QStringLiteral("K1=FALSE")});
    ASSERT_TRUE(form->actChangeControl->isEnabled());

    // OK on the box as offered keeps the number: the box offers the deal's own.
    svc.QueueAnswer(mrOk, QStringLiteral("Control Number:"));
    form->actChangeControl->trigger();
    EXPECT_EQ(LastQuestion().caption, QStringLiteral("Change Control Number"));
    EXPECT_EQ(LastQuestion().text, QStringLiteral("Control Number:"));
    EXPECT_EQ(LastQuestion().answer, QStringLiteral("K1"));
    EXPECT_EQ(form->GetCurrentControl(), QStringLiteral("K1"));

    // Cancelled, and left unanswered (the test's fault, recorded): nothing changes.
    svc.QueueText(std::nullopt, QStringLiteral("Change Control Number"));
    form->actChangeControl->trigger();
    form->actChangeControl->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("Control Number:"))) << shown.first().toStdString();
    EXPECT_EQ(form->GetCurrentControl(), QStringLiteral("K1"));

    svc.QueueText(QStringLiteral(" k2 "), QStringLiteral("Change Control Number"));
    form->actChangeControl->trigger();
    EXPECT_EQ(svc.PendingAnswers(), 0);
    EXPECT_EQ(form->GetCurrentControl(), QStringLiteral("K2"));
    EXPECT_TRUE(hasRow(QStringLiteral("K2")));
    EXPECT_FALSE(hasRow(QStringLiteral("K1")));
    EXPECT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
}

TEST_F(RegtEntryTest, TheTemplateNameIsAskedThroughTheDialogService)
{
    deal(QStringLiteral("T1"), {QStringLiteral("PlateType=PC")});
    open({QStringLiteral("T1=FALSE")});
    TDialogService& svc = TDialogService::Instance();
    svc.QueueText(QStringLiteral("fleet"), QStringLiteral("Template Name:"));
    form->actSaveTemplate->trigger();
    EXPECT_EQ(svc.PendingAnswers(), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    EXPECT_EQ(LastQuestion().caption, QStringLiteral("New Default"));
    EXPECT_EQ(LastQuestion().answer, QStringLiteral("fleet"));
    kyx::db::Table templates(&session, kyx::db::Session::dbCompany, QStringLiteral("Defaults.db"));
    templates.Open();
    ASSERT_TRUE(templates.Locate(QStringLiteral("DefaultName"), QStringLiteral("FLEET")));
    EXPECT_EQ(kyx::TDatasetFields(templates).text(QStringLiteral("PlateType")), QStringLiteral("PC"));
}
