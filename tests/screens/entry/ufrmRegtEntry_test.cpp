// The registration entry screen offscreen, on scratch company tables, with a small rule profile and the
// simulated host: pages per deal type, opening and creating deals, delete by status, the plate-series gate of
// Transmit, the deal lock, deals and corrections sent to the host and opened again, the lists the shipped
// profile gives the fixed choices, and the decoder's credit on the VIN label.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVField.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVSessionQueryRunner.h"
#include "framework/cKyxTypes.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "processing/host/ProcessHostFixture.h"
#include "processing/lookups/LookupTables.h"
#include "processing/recovery/udmProcessBackout.h"
#include "screens/entry/RegtEntryLayout.h"
#include "screens/entry/ufrmRegtEntry.h"
#include "screens/rules/PlateSeriesRules.h"
#include "screens/rules/RegtTemplate.h"
#include "support/CountingReports.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "RegtEntryFixture.h"

using regtentrytest::RegtEntryTest;
using regtentrytest::kProfile;

TEST_F(RegtEntryTest, EveryBoundColumnIsARegistrationColumn)
{
    process->tblRegT->Open();
    for (const QString& column : RegtBoundColumns())
        EXPECT_NE(process->tblRegT->FindField(column), nullptr) << column.toStdString();
}

// The owner's licence state and the lienholder's second address line are two values of one deal.
TEST_F(RegtEntryTest, OwnerLicenceStateAndLienAddressLineAreKeptApart)
{
    deal(QStringLiteral("A1"), {});
    open({QStringLiteral("A1=FALSE")});
    auto* lien = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtLien1Address2")));
    ASSERT_NE(lien, nullptr);
    process->tblRegT->Edit();
    kyx::TDatasetFields(row()).setText(QStringLiteral("Own1LicState"), QStringLiteral("NJ"));
    lien->setFocus();
    QTest::keyClicks(lien, QStringLiteral("FLOOR 3"));
    form->MaintSave->trigger();
    EXPECT_EQ(field("Own1LicState"), QStringLiteral("NJ"));
    EXPECT_EQ(field("LienA1MiddleName"), QStringLiteral("FLOOR 3")) << lien->text().toStdString();
}

TEST_F(RegtEntryTest, OpeningDealsChecksTheReadyOneAndOpensTheFirst)
{
    deal(QStringLiteral("A1"), {QStringLiteral("TransactionStatus=N"), QStringLiteral("VehColor=TR2")});
    deal(QStringLiteral("A2"), {QStringLiteral("TransactionStatus=I")});
    open({QStringLiteral("A1=TRUE"), QStringLiteral("A2=FALSE")});
    QListWidget* list = form->clbControls();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(field("Control"), QStringLiteral("A1"));
    EXPECT_EQ(field("Lease2DOB"), QStringLiteral("0000")) << "empty verification flags are stored as 0000";
    EXPECT_FALSE(form->MaintRemove->isEnabled() && list->count() < 2);
}

TEST_F(RegtEntryTest, PagesFollowTheDealType)
{
    struct Case {
        const char* dealType;
        QStringList pages;
    } cases[] = {
        {"TR2", {"tbsVehicle", "tbsOwner", "tbsSales", "tbsLien", "tbsPlate"}},
        {"DT", {"tbsDuplicate"}},
        {"LM", {"tbsLien"}},
    };
    for (const Case& c : cases) {
        const QString control = QStringLiteral("C") + QString::fromLatin1(c.dealType);
        deal(control, {QStringLiteral("VehColor=") + QString::fromLatin1(c.dealType)});
        open({control + QStringLiteral("=FALSE")});
        EXPECT_EQ(visiblePages().join(u','), c.pages.join(u',')) << c.dealType << ": the lessee page is hidden on opening";
        EXPECT_EQ(form->pgcRegiEnt()->currentWidget()->objectName(), c.pages.first()) << c.dealType;
        delete form;
        form = nullptr;
    }
}

TEST_F(RegtEntryTest, DeleteByStatus)
{
    struct Case {
        const char* status;
        bool deleted;
        const char* told;
    } cases[] = {
        {"I", true, nullptr},
        {"T", false, "Complete deals cannot be backed out"},
        {"V", false, "Complete deals cannot be backed out"},
        // No back-out dialog is bound here, so nothing goes to the host: the pending deal stays.
        {"P", false, nullptr},
    };
    for (const Case& c : cases) {
        const QString control = QStringLiteral("D") + QString::fromLatin1(c.status);
        deal(control, {QStringLiteral("TransactionStatus=") + QString::fromLatin1(c.status)});
        deal(QStringLiteral("OTHER") + QString::fromLatin1(c.status), {});
        open({control + QStringLiteral("=FALSE"), QStringLiteral("OTHER") + QString::fromLatin1(c.status) + QStringLiteral("=FALSE")});
        TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Delete registration?"));
        if (c.told != nullptr)
            TDialogService::Instance().QueueAnswer(mrOk, QString::fromLatin1(c.told));
        form->MaintDelete->trigger();
        EXPECT_EQ(hasRow(control), !c.deleted) << c.status;
        EXPECT_EQ(form->EditList().IndexOf(control) < 0, c.deleted) << c.status;
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << c.status;
        delete form;
        form = nullptr;
    }
}

TEST_F(RegtEntryTest, AFailedPostStopsTheDelete)
{
    deal(QStringLiteral("A1"), {});
    deal(QStringLiteral("A2"), {});
    open({QStringLiteral("A1=FALSE"), QStringLiteral("A2=FALSE")});
    row().Edit();
    row().FieldByName(QStringLiteral("Control"))->SetAsString(QStringLiteral("A1"));
    const auto before = row().BeforePost;
    row().BeforePost = [](kyx::db::Dataset&) { throw std::runtime_error("disk full"); };
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Error captured: disk full"));
    form->MaintDelete->trigger();
    row().BeforePost = before;
    EXPECT_TRUE(hasRow(QStringLiteral("A1")));
    EXPECT_TRUE(hasRow(QStringLiteral("A2")));
    EXPECT_EQ(form->EditList().Count(), 2);
}

// A refused D-series transfer stops that transmission only: the next check starts afresh.
TEST_F(RegtEntryTest, DSeriesRefusalStopsOnlyThatTransmission)
{
    deal(QStringLiteral("A1"), {QStringLiteral("TransactionStatus=N"), QStringLiteral("PlateTagCode=TR"),
                                QStringLiteral("RepPlate=D12345")});
    open({QStringLiteral("A1=TRUE")});
    int sessions = 0;
    form->SessionInProgress = [&] { return ++sessions, true; };
    TDialogService::Instance().QueueAnswer(mrOk, kDSeriesRefusal.trimmed());
    form->MaintTransmit->trigger();
    EXPECT_EQ(sessions, 0) << "nothing was sent";
    EXPECT_EQ(form->IsDPlate(), QStringLiteral("Y"));
    EXPECT_EQ(field("RepPlate"), QString());

    TDialogService::Instance().QueueAnswer(mrOk, kSessionInProgress);
    form->MaintTransmit->trigger();
    EXPECT_EQ(sessions, 1) << "a plate that passes is sent although an earlier one was refused";
    EXPECT_TRUE(form->IsDPlate().isEmpty());
    EXPECT_TRUE(form->MaintExit->isEnabled()) << "Exit comes back after a refused transmission";
    EXPECT_FALSE(form->InTransmit);
}

TEST_F(RegtEntryTest, NewDealWithoutDialogTakesTheProposedControlNumber)
{
    form = new TfrmRegtEntry(process.get(), copyLists);
    QStringList used;
    form->ProposedControl = [] { return QStringLiteral("N0000001"); };
    form->ControlUsed = [&](const QString& c) { used << c; };
    form->show();
    form->AddControls(nullptr);
    EXPECT_EQ(form->GetCurrentControl(), QStringLiteral("N0000001")) << shown.join(u'|').toStdString();
    EXPECT_TRUE(hasRow(QStringLiteral("N0000001")));
    EXPECT_EQ(used, QStringList{QStringLiteral("N0000001")});
    EXPECT_EQ(field("Lease2DOB").left(4), QStringLiteral("0000"));
}

TEST_F(RegtEntryTest, CancelledNewDealOfAnEmptyListClosesTheScreen)
{
    form = new TfrmRegtEntry(process.get(), copyLists);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->NewTransactionDialog = [](TfrmRegtEntry&) { return false; };
    form->show();
    form->AddControls(nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(process->tblRegT->RecordCount(), 0);
}

TEST_F(RegtEntryTest, TheDealLockIsTakenFromTheRowShown)
{
    deal(QStringLiteral("L1"), {QStringLiteral("OwnChg1=L"), QStringLiteral("VehColor=TR2")});
    deal(QStringLiteral("L2"), {QStringLiteral("VehColor=TR2")});
    open({QStringLiteral("L1=FALSE"), QStringLiteral("L2=FALSE")});
    EXPECT_FALSE(form->Page(QStringLiteral("tbsVehicle"))->isEnabled());
    EXPECT_TRUE(form->Page(QStringLiteral("tbsDuplicate"))->isEnabled());
    form->clbControls()->setCurrentRow(1);
    EXPECT_TRUE(form->Page(QStringLiteral("tbsVehicle"))->isEnabled());
    ASSERT_TRUE(process->LockDeal) << "processing can lock the deal while the screen is open";
    process->LockDeal();
    EXPECT_FALSE(form->Page(QStringLiteral("tbsOwner"))->isEnabled());
    delete form;
    form = nullptr;
    EXPECT_FALSE(process->LockDeal) << "and cannot reach a closed screen";
}

TEST_F(RegtEntryTest, LienPreloadLeavesNoInquiryAndResumesTheEngine)
{
    deal(QStringLiteral("P1"), {QStringLiteral("VehColor=LM"), QStringLiteral("OutOfStateTitle=12345678")});
    open({QStringLiteral("P1=FALSE")});
    form->findChild<QPushButton*>(QStringLiteral("btnPreload"))->click();
    process->tblInq->Refresh();
    EXPECT_EQ(process->tblInq->RecordCount(), 0);
    EXPECT_TRUE(process->ddvRegT().Active());
}

// Deals keyed on the screen go to the host; the completed one leaves the edit list, the pending one stays and
// opens again with its host values.
TEST_F(RegtEntryTest, DealsGoToTheHostAndOpenAgain)
{
    struct Case {
        const char* name;
        QStringList values;
        const char* status;
        bool leaves;
    } cases[] = {
        {"one step",
         {"TransactionStatus=O", "PlateTagCode=MA", "Own1Sex=Y", "VehColor=TR1"},
         "T",
         true},
        {"two step", {"TransactionStatus=N", "VehColor=TR2"}, "P", false},
        {"title only", {"TransactionStatus=N", "VehColor=TO"}, "P", false},
        {"registration only", {"TransactionStatus=N", "VehColor=RO"}, "P", false},
        {"in transit", {"TransactionStatus=N", "VehColor=NR", "PlateTagCode=NR"}, "P", false},
        {"duplicate title", {"TransactionStatus=O", "VehColor=DT", "PlateTagCode=LR"}, "T", true},
        {"lien maintenance", {"TransactionStatus=O", "VehColor=LM", "PlateTagCode=LM"}, "T", true},
    };
    for (const Case& c : cases) {
        const QString control = QStringLiteral("H") + QString::number(&c - cases);
        deal(control, c.values);
        open({control + QStringLiteral("=TRUE")});
        form->InventoryDialogs.Confirm = [](TInventoryOffer&) { return 1; };
        form->Reports = &reports;
        reports.printed.clear();
        // The typed VIN goes in through its control.
        if (auto* vin = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtVehVIN")))) {
            vin->setFocus();
            vin->selectAll();
            QTest::keyClicks(vin, QStringLiteral("1HGCM82633A004352"));
        }
        form->MaintSave->trigger();
        ASSERT_EQ(form->clbControls()->item(0)->checkState(), Qt::Checked) << c.name;
        QPointer<TfrmRegtEntry> sent = form;
        form->MaintTransmit->trigger();
        EXPECT_EQ(!sent->isVisible(), c.leaves) << c.name << ": a complete deal leaves the list, closing it";
        if (c.leaves) {
            EXPECT_FALSE(reports.printed.isEmpty()) << c.name << ": a complete deal prints its certificates";
        }
        EXPECT_FALSE(sent->InTransmit) << c.name;
        delete form;
        form = nullptr;

        open({control + QStringLiteral("=FALSE")});
        EXPECT_EQ(field("Control"), control) << c.name;
        EXPECT_EQ(field("TransactionStatus"), QString::fromLatin1(c.status)) << c.name << shown.join(u'|').toStdString();
        delete form;
        form = nullptr;
    }
}

// A deal the host answered but that stays on the screen shows what its rules give for that answer: the same
// buttons and ready mark as when it is opened afresh from the list.
TEST_F(RegtEntryTest, TheOpenScreenFollowsTheHostAnswer)
{
    struct Case {
        const char* name;
        QStringList values;
        const char* shown; // the status the rules give the answered deal
    } cases[] = {
        {"two step", {"TransactionStatus=N", "VehColor=TR2"}, "P"},
        // Its lien verified before the first step, the pending deal is ready to send on at once.
        {"two step, lien verified", {"TransactionStatus=N", "VehColor=TR2", "LienCheck=Y"}, "R"},
        {"in transit", {"TransactionStatus=N", "VehColor=NR", "PlateTagCode=NR"}, "P"},
        {"correction", {"TransactionStatus=N", "VehColor=CT", "PlateTagCode=T", "OwnExempt=A"}, "P"},
    };
    const auto state = [this] {
        return QStringList{field("TransactionStatus"), QString::number(form->MaintTransmit->isEnabled()),
                           QString::number(form->MaintCorrection->isEnabled()),
                           QString::number(form->clbControls()->item(0)->checkState())};
    };
    for (const Case& c : cases) {
        const QString control = QStringLiteral("S") + QString::number(&c - cases);
        deal(control, c.values);
        open({control + QStringLiteral("=TRUE")});
        form->InventoryDialogs.Confirm = [](TInventoryOffer&) { return 1; };
        form->Reports = &reports;
        ASSERT_EQ(form->clbControls()->item(0)->checkState(), Qt::Checked) << c.name;
        form->MaintTransmit->trigger();
        ASSERT_TRUE(form->isVisible()) << c.name;
        const QStringList afterAnswer = state();
        delete form;
        form = nullptr;
        open({control + QStringLiteral("=FALSE")});
        EXPECT_EQ(field("TransactionStatus"), QString::fromLatin1(c.shown)) << c.name;
        EXPECT_EQ(afterAnswer, state()) << c.name;
        delete form;
        form = nullptr;
    }
}

// A correction of name and address goes to the host from the screen and opens again pending there. The clerk
// then changes the address, marks the pending deal by hand and sends it with Correction: the mark must survive
// the plate check before the send, and the deal opens again with the host's answer to that record.
TEST_F(RegtEntryTest, ACorrectionGoesToTheHostAndOpensAgain)
{
    deal(QStringLiteral("C1"), {QStringLiteral("TransactionStatus=N"), QStringLiteral("VehColor=CT"),
                                QStringLiteral("PlateTagCode=T"), QStringLiteral("OwnExempt=A")});
    const auto send = [this](QAction* action) {
        sendAndReopen(action, QStringLiteral("C1"));
        ASSERT_EQ(field("Control"), QStringLiteral("C1"));
    };
    open({QStringLiteral("C1=TRUE")});
    ASSERT_EQ(form->clbControls()->item(0)->checkState(), Qt::Checked);
    send(form->MaintTransmit);
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("P")) << shown.join(u'|').toStdString();
    EXPECT_EQ(field("VehColor"), QStringLiteral("CT"));
    EXPECT_EQ(field("OwnExempt"), QStringLiteral("A")) << "the correction type travels and comes back";
    const QString firstReference = field("XOQRef");
    EXPECT_FALSE(firstReference.isEmpty());
    EXPECT_FALSE(form->MaintTransmit->isEnabled()) << "a pending deal is sent again only as a correction";
    ASSERT_TRUE(form->MaintCorrection->isEnabled());

    auto* address = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtOwnerAddress1")));
    ASSERT_NE(address, nullptr);
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsOwner")));
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("12 NEW STREET"));
    form->MaintSave->trigger();
    form->clbControls()->item(0)->setCheckState(Qt::Checked);
    // The host holds this record: the deal opens with the host's answer to the correction, still pending there
    // under its reference, with the address the clerk sent.
    sim.fault(QStringLiteral("heldwid"));
    shown.clear();
    send(form->MaintCorrection);
    EXPECT_TRUE(field("Msg1").startsWith(QStringLiteral("TRANSACTION HELD"))) << field("Msg1").toStdString();
    EXPECT_FALSE(shown.isEmpty()) << "the clerk is told";
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("P"));
    EXPECT_EQ(field("OwnAddress1"), QStringLiteral("12 NEW STREET"));
    EXPECT_EQ(field("XOQRef"), firstReference);
}

// Correction on the pending deal on screen sends that deal, though the rules never mark a pending deal ready
// and the clerk did not mark it by hand.
TEST_F(RegtEntryTest, CorrectionSendsThePendingDealOnScreenUnmarked)
{
    deal(QStringLiteral("C2"), {QStringLiteral("TransactionStatus=N"), QStringLiteral("VehColor=CT"),
                                QStringLiteral("PlateTagCode=T"), QStringLiteral("OwnExempt=A")});
    const auto send = [this](QAction* action) { sendAndReopen(action, QStringLiteral("C2")); };
    open({QStringLiteral("C2=TRUE")});
    send(form->MaintTransmit);
    ASSERT_EQ(field("TransactionStatus"), QStringLiteral("P")) << shown.join(u'|').toStdString();
    ASSERT_TRUE(form->MaintCorrection->isEnabled());
    ASSERT_EQ(form->clbControls()->item(0)->checkState(), Qt::Unchecked);
    sim.fault(QStringLiteral("heldwid"));
    shown.clear();
    send(form->MaintCorrection);
    EXPECT_TRUE(field("Msg1").startsWith(QStringLiteral("TRANSACTION HELD"))) << "the host answered the correction: "
                                                                             << field("Msg1").toStdString();
    EXPECT_FALSE(shown.isEmpty()) << "the clerk is told";
}

// Delete on a pending deal backs it out at the host first: the row goes only once the host took the back-out;
// a refused back-out leaves the deal pending, not in "X".
TEST_F(RegtEntryTest, DeletingAPendingDealBacksItOutFirst)
{
    process->Windows.Backout = [](TBackoutChoice& choice) {
        choice.Disposition = biReturn;
        choice.ReasonCode = QStringLiteral("Buyer returned vehicle");
        return true;
    };
    // The first deal goes to the host until it is pending; the second is pending here only, so the host refuses.
    const std::tuple<const char*, bool> cases[] = {{"K1", true}, {"K2", false}};
    for (const auto& [name, sent] : cases) {
        const QString control = QLatin1String(name);
        deal(control, {QStringLiteral("TransactionStatus=") + QLatin1String(sent ? "N" : "P"), QStringLiteral("VehColor=TR2")});
        deal(control + u'X', {});
        open({control + QStringLiteral("=TRUE"), control + QStringLiteral("X=FALSE")});
        if (sent) {
            form->InventoryDialogs.Confirm = [](TInventoryOffer&) { return 1; };
            form->Reports = &reports;
            form->MaintTransmit->trigger();
            form->clbControls()->setCurrentRow(0);
            ASSERT_EQ(field("TransactionStatus"), QStringLiteral("P")) << shown.join(u'|').toStdString();
        }
        TDialogService::Instance().QueueAnswer(
            mrOk, QStringLiteral("it will be backed out at the host before it is deleted here.\nDelete registration?"));
        if (sent)
            TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("Delete current registration?"));
        else // the clerk is told why the deal stays, in the host's words
            TDialogService::Instance().QueueAnswer(
                mrOk, control + QStringLiteral(" was not backed out:\r\nControl ") + control +
                          QStringLiteral(": CONTROL ") + control + QStringLiteral(" IS NOT ON FILE (code 1)"));
        form->MaintDelete->trigger();
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << name;
        EXPECT_TRUE(shown.isEmpty()) << name << shown.join(u'|').toStdString();
        EXPECT_EQ(hasRow(control), !sent) << name;
        if (!sent) {
            EXPECT_EQ(field("TransactionStatus"), QStringLiteral("P"));
            EXPECT_EQ(field("TransType"), QStringLiteral("PRLM"));
            EXPECT_FALSE(field("Msg1").isEmpty()) << "the host's reason is kept";
        }
        delete form;
        form = nullptr;
    }
}

// Tab past a page's last control opens the next page the deal shows; Shift+Tab comes back. Read-only fields
// are not tab stops.
TEST_F(RegtEntryTest, TabbingPastAPageTurnsToTheNextVisiblePage)
{
    deal(QStringLiteral("W1"), {QStringLiteral("VehColor=TR2")});
    open({QStringLiteral("W1=FALSE")});
    QApplication::setActiveWindow(form);
    QTabWidget* tabs = form->pgcRegiEnt();
    const auto current = [&] { return tabs->currentWidget()->objectName(); };
    const auto focused = [] {
        QWidget* w = QApplication::focusWidget();
        while (w != nullptr && w->objectName().startsWith(u"qt_"))
            w = w->parentWidget();
        return w != nullptr ? w->objectName() : QString();
    };
    tabs->setCurrentWidget(form->Page(QStringLiteral("tbsVehicle")));
    form->Control(QStringLiteral("dtVehInsExpDate"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(current(), QStringLiteral("tbsOwner"));
    EXPECT_EQ(focused(), QStringLiteral("cbOwnerCount"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(current(), QStringLiteral("tbsVehicle"));
    EXPECT_EQ(focused(), QStringLiteral("dtVehInsExpDate"));

    tabs->setCurrentWidget(form->Page(QStringLiteral("tbsSales")));
    form->Control(QStringLiteral("edtSalesPurchasePrice"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("edtSalesTaxCredit")) << "the calculated taxable price is skipped";
}

// The validation report switches Transmit, Correction, Send to JOF and the status panel's repeat menu from the
// deal shown; a complete deal between two open ones must not leave the menu switched off for the next.
TEST_F(RegtEntryTest, ButtonsFollowTheDealShown)
{
    struct Case {
        const char* control;
        QStringList values;
        bool transmit, correction, jof, repeat;
    } cases[] = {
        {"B1", {"TransactionStatus=N"}, true, false, false, true},
        {"B2", {"TransactionStatus=P", "LienCheck=N"}, false, true, false, true},
        {"B3", {"TransactionStatus=N", "VehColor=NR", "PlateTagCode=NR"}, true, false, true, true},
        {"B4", {"TransactionStatus=T"}, false, false, false, false},
        {"B5", {"TransactionStatus=I"}, false, false, false, true},
    };
    QStringList lines;
    for (const Case& c : cases) {
        deal(QString::fromLatin1(c.control), c.values);
        lines << QString::fromLatin1(c.control) + QStringLiteral("=FALSE");
    }
    open(lines);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        form->clbControls()->setCurrentRow(i);
        QApplication::processEvents();
        EXPECT_EQ(form->MaintTransmit->isEnabled(), c.transmit) << c.control;
        EXPECT_EQ(form->MaintCorrection->isEnabled(), c.correction) << c.control;
        EXPECT_EQ(form->actSendToJOF->isEnabled(), c.jof) << c.control;
        EXPECT_EQ(form->actSaveTemplate->isEnabled(), c.repeat) << c.control;
        EXPECT_EQ(form->actChangeControl->isEnabled(), c.repeat) << c.control;
    }
    // The menu is what the clerk reaches: a complete deal's template is not saved.
    int asked = 0;
    form->AskTemplateName = [&] { return ++asked, QStringLiteral("DONE"); };
    form->clbControls()->setCurrentRow(3);
    QApplication::processEvents();
    form->actSaveTemplate->trigger();
    EXPECT_EQ(asked, 0);
}

TEST_F(RegtEntryTest, SaveAsTemplateFromTheStatusPanel)
{
    deal(QStringLiteral("S1"), {QStringLiteral("PlateTagCode=MA")});
    deal(QStringLiteral("S2"), {QStringLiteral("PlateType=PC"), QStringLiteral("Own1LastName=PUBLIC")});
    open({QStringLiteral("S1=FALSE"), QStringLiteral("S2=FALSE")});
    int asked = 0;
    form->AskTemplateName = [&] { return ++asked, QStringLiteral("fleet"); };
    TDialogService::Instance().QueueAnswer(mrOk, kTemplateActiveDeal);
    form->actSaveTemplate->trigger();
    EXPECT_EQ(asked, 0) << "an amendment is refused before the name is asked";

    form->clbControls()->setCurrentRow(1);
    form->actSaveTemplate->trigger();
    kyx::db::Table templates(&session, kyx::db::Session::dbCompany, QStringLiteral("Defaults.db"));
    templates.Open();
    ASSERT_TRUE(templates.Locate(QStringLiteral("DefaultName"), QStringLiteral("FLEET")));
    kyx::TDatasetFields saved(templates);
    EXPECT_EQ(saved.text(QStringLiteral("PlateType")), QStringLiteral("PC"));
    EXPECT_EQ(saved.text(QStringLiteral("Own1LastName")), QString()) << "the customer stays out of templates";
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

// The shipped rule profile shows the lien-maintenance group only on a lien-maintenance deal; the screen must
// file the group under the name the profile uses.
TEST_F(RegtEntryTest, TheShippedProfileShowsTheLienMaintenanceGroupOnlyForItsDeal)
{
    scheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
    struct Case {
        const char* dealType;
        bool shown;
    } cases[] = {{"LM", true}, {"TR1", false}};
    for (const Case& c : cases) {
        const QString control = QStringLiteral("G") + QString::fromLatin1(c.dealType);
        deal(control, {QStringLiteral("VehColor=") + QString::fromLatin1(c.dealType)});
        open({control + QStringLiteral("=FALSE")});
        auto* group = form->findChild<QGroupBox*>(QStringLiteral("gbLienMaintenance"));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(!group->isHidden(), c.shown) << c.dealType;
        delete form;
        form = nullptr;
    }
}

// A correction makes almost every column read-only; the next deal of another kind must be editable again.
TEST_F(RegtEntryTest, TheShippedProfileGivesBackWhatACorrectionMadeReadOnly)
{
    scheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
    deal(QStringLiteral("RCT"), {QStringLiteral("VehColor=CT")});
    deal(QStringLiteral("RTR"), {QStringLiteral("VehColor=TR1")});
    open({QStringLiteral("RCT=FALSE"), QStringLiteral("RTR=FALSE")});
    auto* make = qobject_cast<QComboBox*>(form->Control(QStringLiteral("cbVehMake")));
    auto* vin = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtVehVIN")));
    ASSERT_NE(make, nullptr);
    ASSERT_NE(vin, nullptr);
    ASSERT_EQ(field("Control"), QStringLiteral("RCT"));
    EXPECT_TRUE(process->ddvRegT().FieldByName(QStringLiteral("VehMake"))->ReadOnly()) << "a correction keeps the make";
    form->clbControls()->setCurrentRow(1);
    QApplication::processEvents();
    ASSERT_EQ(field("Control"), QStringLiteral("RTR"));
    EXPECT_FALSE(process->ddvRegT().FieldByName(QStringLiteral("VehMake"))->ReadOnly());
    EXPECT_FALSE(vin->isReadOnly());
}

// The vehicle's "VIN:" label credits the decoder that fills the vehicle from the VIN, read again when the
// screen is shown because the decoder falls back from the web service to the local one.
TEST_F(RegtEntryTest, TheVinLabelCreditsTheDecoder)
{
    deal(QStringLiteral("V1"), {});
    QString credit = QStringLiteral("VIN Explosion powered by Vevorizovezod");
    form = new TfrmRegtEntry(process.get(), copyLists);
    form->VinDecoderCredit = [&] { return credit; };
    form->show();
    const QStringList lines{QStringLiteral("V1=FALSE")};
    form->AddControls(&lines);
    auto* label = form->findChild<QLabel*>(QStringLiteral("lbledtVehVIN"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), form->Control(QStringLiteral("edtVehVIN")));
    EXPECT_EQ(label->toolTip(), credit);
    credit = QStringLiteral("VIN Explosion powered by Polk");
    form->hide();
    form->show();
    EXPECT_EQ(label->toolTip(), credit);
    auto* correctionVin = form->findChild<QLabel*>(QStringLiteral("lbledtCoVin"));
    ASSERT_NE(correctionVin, nullptr);
    EXPECT_TRUE(correctionVin->toolTip().isEmpty()) << "only the vehicle's VIN is decoded";
}

// With the shipped profile and lookup lists over the shipped reference data, every fixed choice of the deal's
// pages offers its list, and the codes the screen's own rules write are among them.
TEST_F(RegtEntryTest, TheShippedListsFillTheFixedChoices)
{
    kyxtest::ScratchDir tbls;
    session.OpenDatabase(kyx::db::Session::dbTbls, tbls.path());
    kyxtest::ScratchDir data; // the saved insurers and lienholders
    session.OpenDatabase(kyx::db::Session::dbData, data.path());
    kyxtest::createTables(session, kyx::db::Session::dbData,
                          {{QStringLiteral("InsCo"), QStringLiteral("InsCo.db")},
                           {QStringLiteral("Lien"), QStringLiteral("Lien.db")}});
    kyxtest::createTables(session, kyx::db::Session::dbTbls,
                          {{QStringLiteral("Lookup"), QStringLiteral("Lookup.db")},
                           {QStringLiteral("Make"), QStringLiteral("Make.db")}});
    for (const char* table : {"Lookup", "Make"}) {
        const TDDCsvFile file =
            DDReadCsvFile(kyxtest::programDir() + QStringLiteral("/reference/%1.csv").arg(QLatin1String(table)));
        ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
        for (const TDDCsvLine& line : file.Rows) {
            QList<QVariant> values;
            for (const QString& v : line.Values)
                values << v;
            kyxtest::insertRow(session, kyx::db::Session::dbTbls, QStringLiteral("%1.db").arg(QLatin1String(table)),
                               file.Header, values);
        }
    }
    CDVSessionQueryRunner runner(&session);
    TCDVComboItemList lists;
    lists.SetQueryRunner(&runner);
    lists.SetQueryFileName(kyxtest::programDir() + QStringLiteral("/CDVQuery.Txt"));
    process->ddvRegT().SetComboList(&lists);
    scheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
    const auto guard = qScopeGuard([this] { process->ddvRegT().SetComboList(nullptr); });

    const struct {
        const char* dealType;
        const char* control;
        const char* code; // a code the list must hold
    } cases[] = {
        {"TR1", "cbVehBody", "MH"},           {"TR1", "cbVehFuelType", "G"},       {"TR1", "cbVehOdomStatus", "A"},
        {"TR1", "cbVehPrevState", "PA"},      {"TR1", "cbOwn1LicenseState", "NJ"}, {"TR1", "cbOwn2LicenseState", "PA"},
        {"TR1", "cbOwnerCount", "2"},         {"TR1", "cbLesseeCount", "1"},       {"TR1", "cbLienCount", "0"},
        {"TR1", "cbReissueReason", "G"},      {"TR1", "cbTransType", "TR"},        {"TR1", "cbPlateType", "PC"},
        {"TR1", "cbPreviousPlateColor", "R"}, {"TR1", "cbRegYear", "2"},           {"RO", "cbReissuRORsn", "G"},
        {"RO", "cbReissueROType", "1"},       {"RO", "cbPrevPltColorReg", "C"},    {"ST", "cbOdomStatus", "N"},
        {"ST", "cbLienHolders", "1"},
    };
    QStringList lines;
    for (const char* type : {"TR1", "RO", "ST"}) {
        deal(QStringLiteral("L") + QLatin1String(type), {QStringLiteral("VehColor=") + QLatin1String(type)});
        lines << QStringLiteral("L") + QLatin1String(type) + QStringLiteral("=FALSE");
    }
    open(lines);
    for (const auto& c : cases) {
        const int row = lines.indexOf(QStringLiteral("L") + QLatin1String(c.dealType) + QStringLiteral("=FALSE"));
        form->clbControls()->setCurrentRow(row);
        QApplication::processEvents();
        ASSERT_EQ(field("VehColor"), QLatin1String(c.dealType));
        auto* combo = dynamic_cast<TCDVDBComboBox*>(form->Control(QLatin1String(c.control)));
        ASSERT_NE(combo, nullptr) << c.control;
        EXPECT_GT(combo->count(), 0) << c.dealType << " " << c.control;
        EXPECT_GE(combo->Pairs().IndexOfCode(QLatin1String(c.code)), 0) << c.dealType << " " << c.control;
    }
    for (int i = 0; i < lists.Count(); ++i)
        EXPECT_TRUE(lists.LookupLists(i)->Loaded()) << lists.PairName(i).toStdString();
}

// The plate colour and the previous plate's colour read apart on every page that shows both: the Plate page
// captioned both "Previous Plate Color:", and the clerk set the one meant for the other.
TEST(RegtEntryLayout, ThePlateColourAndThePreviousColourReadApart)
{
    for (const char* page : {"tbsPlate", "tbsRenewal"}) {
        SCOPED_TRACE(page);
        QStringList current, previous;
        for (const TRegtControl& c : RegtControls()) {
            if (QByteArray(c.Page) != page)
                continue;
            if (QByteArray(c.Column) == "PlateEmissionCode")
                current << QString::fromLatin1(c.Caption);
            else if (QByteArray(c.Column) == "LeaseChg2")
                previous << QString::fromLatin1(c.Caption);
        }
        ASSERT_EQ(current.size(), 1);
        ASSERT_EQ(previous.size(), 1);
        EXPECT_EQ(current.first(), QStringLiteral("Plate Color:"));
        EXPECT_EQ(previous.first(), QStringLiteral("Previous Plate Color:"));
    }
}
