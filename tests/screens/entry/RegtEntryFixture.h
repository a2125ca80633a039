#pragma once
// The registration entry screen offscreen over scratch company tables, a small rule profile and the simulated
// host: the fixture the screen's suites share.
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVScheme.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessHostFixture.h"
#include "processing/lookups/LookupTables.h"
#include "screens/entry/ufrmRegtEntry.h"
#include "support/CountingReports.h"
#include "support/TestSupport.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>


namespace regtentrytest
{
inline const char* const kProfile = "[INIT frmRegtEntry]\n"
                             "actOptional=*\n"
                             "actMap=MapDealType,VehColor\n"
                             "[END]\n"

                             "[MapDealType=!]\n"
                             "actShowContainer=tbsVehicle,tbsOwner,tbsLessee,tbsSales,tbsLien,tbsPlate\n"
                             "actHideContainer=tbsSalvage,tbsDuplicate,tbsCT,tbsRenewal\n"
                             "[END]\n"
                             "[MapDealType=DT]\n"
                             "actShowContainer=tbsDuplicate\n"
                             "actHideContainer=tbsSalvage,tbsCT,tbsVehicle,tbsOwner,tbsLessee,tbsSales,tbsLien,"
                             "tbsPlate,tbsRenewal\n"
                             "[END]\n"
                             "[MapDealType=LM]\n"
                             "actShowContainer=tbsLien\n"
                             "actHideContainer=tbsSalvage,tbsDuplicate,tbsCT,tbsVehicle,tbsOwner,tbsLessee,tbsSales,"
                             "tbsPlate,tbsRenewal\n"
                             "[END]\n";

class RegtEntryTest : public kyxtest::ProcessHostTest
{
protected:
    void SetUp() override
    {
        ProcessHostTest::SetUp();
        host->CloseCommSession(); // the screen's transmission opens its own session
        kyxtest::createCompanyTables(session, {{QStringLiteral("Defaults"), QStringLiteral("Defaults.db")}});
        // The saved owners, lienholders and insurers the screen offers to keep what the clerk typed in.
        QDir(dir.path()).mkdir(QStringLiteral("data"));
        session.OpenDatabase(kyx::db::Session::dbData, dir.file(QStringLiteral("data")));
        kyxtest::createTables(session, kyx::db::Session::dbData,
                              {{QStringLiteral("Owner"), QStringLiteral("Owner.db")},
                               {QStringLiteral("Lien"), QStringLiteral("Lien.db")},
                               {QStringLiteral("InsCo"), QStringLiteral("InsCo.db")}});
        scheme.SetProfileName(profiles.write("CDV_Profile.txt", kProfile));
        process->ddvRegT().SetCDVScheme(&scheme);
        shown.clear();
        TDialogService::Instance().SetUnansweredHandler([this](const QString& d) { shown << d; });
    }
    void TearDown() override
    {
        delete form;
        ProcessHostTest::TearDown();
    }

    TfrmRegtEntry* open(const QStringList& lines)
    {
        form = new TfrmRegtEntry(process.get(), copyLists);
        form->resize(1100, 760);
        form->show();
        form->AddControls(&lines);
        return form;
    }
    // Sends the deal on screen with that action (the offered plate taken), then opens it again as the list would.
    void sendAndReopen(QAction* action, const QString& control)
    {
        form->InventoryDialogs.Confirm = [](TInventoryOffer&) { return 1; };
        form->Reports = &reports;
        action->trigger();
        delete form;
        form = nullptr;
        open({control + QStringLiteral("=FALSE")});
    }
    void deal(const QString& control, const QStringList& extra)
    {
        addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("PRLM"),
                QStringList{QStringLiteral("Control=") + control} + extra);
    }
    QStringList visiblePages() const
    {
        QStringList pages;
        QTabWidget* tabs = form->pgcRegiEnt();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i))
                pages << tabs->widget(i)->objectName();
        }
        return pages;
    }
    bool hasRow(const QString& control) { return process->tblRegT->Locate(QStringLiteral("Control"), control); }

    kyxtest::ScratchDir profiles;
    TCDVScheme scheme;
    TfrmRegtEntry* form = nullptr;
    TFieldCopyLists copyLists; // the product INI's, as the screen is given them when it is made
    QStringList shown;
    kyxtest::CountingReports reports;
};
} // namespace regtentrytest
