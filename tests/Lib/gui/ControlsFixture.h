/*
 * Builds the working data side that the control tests bind to. The Backend constructor resets the
 * error log, creates Regt.db in a scratch directory, opens a table, a data source and a validated
 * dataset over it, and fills the lookup lists. A test then adds its controls and calls Bind, which
 * writes the profile text to a file, starts an engine over the scheme, lists, dataset and root,
 * and applies one section. The error log and the dialog service are shared by the whole process,
 * so the destructor resets both.
 */
#pragma once
// A registration-like table in a scratch database, a validation engine over it with a profile written by
// the test, and lookup lists filled by hand.
#include "Lib/gui/CDVWidgetLayer.h"
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVDbDataSet.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVErrorLog.h"
#include "platform/db/DataSource.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogService.h"
#include "support/GuiTestSupport.h"
#include "platform/text/Clock.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace ctltest
{

// Each name becomes a string column of width 40. Id and PurchaseDate are added apart from these
// because they have other types.
inline const QStringList kRegtFields{"TransType", "OwnerType",        "OwnerName",  "BusinessName", "MailName",
                                     "PlateType", "PlateTagCodeDesc", "Lienholder", "LienName",     "VIN"};

// Everything the controls are bound to. Construct, add controls under `root`, then Bind().
struct Backend {
    Backend()
    {
        CDVErrorLog::Instance().Reset(dir.path(), QDate(2024, 5, 17));
        session.OpenDatabase(kyx::db::Session::dbData, dir.path());
        kyx::db::FieldDefList fields{{"Id", kyx::db::ftInteger, 0, true}};
        for (const QString& f : kRegtFields)
            fields << kyx::db::FieldDef{f, kyx::db::ftString, 40, false};
        fields << kyx::db::FieldDef{"PurchaseDate", kyx::db::ftDate, 0, false};
        kyx::db::CreateTable(session, kyx::db::Session::dbData, "Regt.db", fields,
                             {{QString(), "Id", kyx::db::ixPrimary | kyx::db::ixUnique}});
        // The two rows differ in every column filled here, so a test can tell from a control which
        // row is current.
        session.ExecSQL("insert into Regt.db (Id, TransType, OwnerType, Lienholder) values (1, '01', 'I', 'N')", {},
                        kyx::db::Session::dbData);
        session.ExecSQL("insert into Regt.db (Id, TransType, OwnerType, Lienholder) values (2, '02', 'B', 'Y')", {},
                        kyx::db::Session::dbData);
        table = std::make_unique<kyx::db::Table>(&session, kyx::db::Session::dbData, "Regt");
        table->Open();
        source = std::make_unique<kyx::db::DataSource>(table.get());
        validated = std::make_unique<CDVDbDataSet>(table.get());
        lists.SetCDVScheme(&scheme);
        AddList("TRANS", cbtShowCode, {"01", "02", "10"}, {"ORIGINAL TITLE", "TRANSFER", "DUPLICATE"});
        AddList("OWNERTYPE", cbtNormal, {"I", "B"}, {"Individual", "Business"});
        AddList("PLATES_PASS", cbtDescCode, {"PA", "PV"}, {"PASSENGER", "VANITY"});
        AddList("PLATES_TRUCK", cbtDescCode, {"TK", "FM"}, {"TRUCK", "FARM TRUCK"});
    }
    ~Backend()
    {
        // The engine ends before the log it may still write to is reset.
        engine.reset();
        CDVErrorLog::Instance().Reset(QString(), kyx::Today());
        TDialogService::Instance().Reset();
    }

    // Codes and descriptions are parallel lists: the loop runs over the codes, so there must be at
    // least as many descriptions.
    void AddList(const QString& name, TCDVComboType type, const QStringList& codes, const QStringList& descs)
    {
        TQueryParams params;
        params.QueryName = name;
        params.ComboType = type;
        auto* item = new TCDVComboItem(&lists, params);
        for (int i = 0; i < codes.size(); ++i)
            item->AddItem(codes.at(i), descs.at(i));
        lists.AddLookupItem(name, item);
    }

    // Binds the engine: profile text, the dataset, the root; then runs the profile section.
    void Bind(QObject* root, const QString& profile, const QString& section = "INIT")
    {
        scheme.SetProfileName(dir.write("CDV_Profile.txt", profile.toUtf8()));
        engine = std::make_unique<TCDV>();
        engine->SetCDVScheme(&scheme);
        engine->SetComboList(&lists);
        engine->SetTable(validated.get());
        engine->SetRootContainer(root);
        // Activation comes last, once the scheme, lists, table and root are in place. An empty
        // section leaves the profile loaded but runs no rules.
        engine->SetActive(true);
        if (!section.isEmpty())
            engine->ApplyProfile(section);
    }

    kyx::db::Field* F(const QString& name) const { return table->FieldByName(name); }
    QString V(const QString& name) const { return F(name)->AsString(); }
    // Usable only after Bind; until then the engine pointer is null.
    TCDVField* Rule(const QString& name) const { return engine->FieldByName(name); }

    // The order matters: members are destroyed from last to first, so the engine goes before the
    // lists, scheme and dataset it was given, and the directory outlives the session.
    kyxtest::ScratchDir dir;
    kyx::db::Session session;
    std::unique_ptr<kyx::db::Table> table;
    std::unique_ptr<kyx::db::DataSource> source;
    std::unique_ptr<CDVDbDataSet> validated;
    TCDVScheme scheme;
    TCDVComboItemList lists;
    std::unique_ptr<TCDV> engine;
};

using guitest::Focus;
using guitest::ShowActive;

} // namespace ctltest
