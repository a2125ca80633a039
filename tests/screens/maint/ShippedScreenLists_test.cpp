// Every list a screen shows on a fresh installation: the dictionary's own start-up seeds the tables from the
// shipped files, the shipped lookup lists and rule profile are loaded over them, and each list control of the
// registration, template, owner, lienholder, company and inquiry screens is followed through the rules that bind
// its column, deal type by deal type on the registration screen; the verification and power-of-attorney windows
// fill their lists from the shipped tables. A list control whose column no rule binds, or whose list comes up
// empty, opens empty in front of the clerk.
#include "../../Lib/dictionary/ShippedListsFixture.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVProfile.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVSessionQueryRunner.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/RegtEntryLayout.h"
#include "screens/entry/ufrmDLDVInq.h"
#include "screens/entry/ufrmDLDVPOA.h"
#include "screens/entry/ufrmInquEntry.h"
#include "screens/maint/ufraCompany.h"
#include "screens/maint/ufrmDefaultMaintLayout.h"
#include "screens/maint/ufrmLienMaintenanceArea.h"
#include "screens/maint/ufrmOwnerMaintenanceArea.h"
#include "support/TestClock.h"

#include <QComboBox>
#include <QSet>
#include <map>

namespace
{

// What one chain of rule sections does to the lists and pages: column (lower case) -> list name, shown pages.
struct Bindings {
    std::map<QString, QString> lists;
    QSet<QString> shown;
};

class ShippedScreenLists : public ddtest::ShippedListsFixture
{
protected:
    // Runs a section as the engine would for binding: its lists and pages, and the sections it runs.
    void Follow(const QString& section, Bindings& out, int depth = 0) const
    {
        const CDVRuleSetPtr rules = scheme.Profile()->LocateSection(section);
        ASSERT_TRUE(rules) << "no rule section " << section.toStdString();
        ASSERT_LT(depth, 8) << section.toStdString();
        Follow(*rules, out, depth);
    }
    // What the registration screen runs for a deal type (its key of the deal-type map).
    void FollowDealType(const QString& dealType, Bindings& out) const
    {
        CDVRuleSetPtr rules;
        ASSERT_EQ(scheme.Profile()->ChooseMapRules(QStringLiteral("MapDealType"), dealType, &rules),
                  CDVMapChoice::Rules)
            << dealType.toStdString();
        Follow(*rules, out, 1);
    }
    void Follow(const CDVRuleSet& rules, Bindings& out, int depth) const
    {
        for (const CDVCommand& c : rules.Commands()) {
            if (Is(c, "actRun")) {
                for (const QString& next : c.Params)
                    Follow(next, out, depth + 1);
            } else if (Is(c, "actSetQuery") && c.Params.size() >= 2) {
                out.lists[c.Params.at(0).toLower()] = c.Params.at(1);
            } else if (Is(c, "actShowContainer")) {
                for (const QString& page : c.Params)
                    out.shown.insert(page);
            }
        }
    }
    static bool Is(const CDVCommand& c, const char* name)
    {
        return c.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    }

    // Empty when the column's list offers items; else what is wrong with it.
    QString Fault(const Bindings& b, const QString& column) const
    {
        const auto bound = b.lists.find(column.toLower());
        if (bound == b.lists.end())
            return QStringLiteral("no list is bound");
        const TCDVComboItem* list = lists.LookupListByName(bound->second);
        if (list == nullptr)
            return QStringLiteral("list %1 is not shipped").arg(bound->second);
        if (!list->Loaded() || list->Count() == 0)
            return QStringLiteral("list %1 is empty").arg(bound->second);
        return {};
    }

    // The faults of every list control of a screen declared as a table of bound controls.
    QStringList TableFaults(const QList<TRegtControl>& controls, const Bindings& b, bool allPages) const
    {
        QStringList faults;
        for (const TRegtControl& c : controls) {
            const bool list = c.Kind == TCtlKind::Combo || c.Kind == TCtlKind::DescCode;
            // The fee override is keyed as an amount: no shipped list can say which amounts a clerk may key.
            if (!list || QByteArray(c.Column) == "TitleFee" || (!allPages && !b.shown.contains(QLatin1String(c.Page))))
                continue;
            const QString fault = Fault(b, QLatin1String(c.Column));
            if (!fault.isEmpty())
                faults << QStringLiteral("%1 (%2): %3").arg(QLatin1String(c.Name), QLatin1String(c.Column), fault);
        }
        return faults;
    }

    // The faults of the fixed lists of a screen or edit area (a typed city list is filled by the ZIP code). A
    // rule-aware list shows the list its column is bound to, unless the screen fills it itself and no rule binds
    // it; a plain list shows what the screen put into it.
    QStringList AreaFaults(QWidget& area, const Bindings& b) const
    {
        QStringList faults;
        const auto combos = area.findChildren<QComboBox*>();
        EXPECT_FALSE(combos.isEmpty());
        for (QComboBox* combo : combos) {
            if (combo->isEditable())
                continue;
            auto* ruled = dynamic_cast<TCDVDBComboBox*>(combo);
            QString fault;
            if (ruled != nullptr && (combo->count() == 0 || b.lists.count(ruled->DataField().toLower()) > 0))
                fault = Fault(b, ruled->DataField());
            else if (combo->count() == 0)
                fault = QStringLiteral("offers nothing");
            if (!fault.isEmpty())
                faults << combo->objectName() + QStringLiteral(": ") + fault;
        }
        return faults;
    }
};

} // namespace

// Correction type, destination state, title brand, joint tenant, retired owner, lessee types, mailing
// information, relation to applicant, trade make and condition, ODTF/VTF and the tax exemption reason came up
// empty; the salvage page's codes had no list for the salvage deal.
TEST_F(ShippedScreenLists, NoListOfTheRegistrationScreenOpensEmptyForAnyDealType)
{
    const char* const dealTypes[] = {"TR1", "TR2_1", "TR2_2", "TO", "RO", "NR", "CT", "DT", "ST", "LM", "TR1_FNI"};
    for (const char* dealType : dealTypes) {
        SCOPED_TRACE(dealType);
        Bindings b;
        Follow(QStringLiteral("INIT frmRegtEntry"), b);
        FollowDealType(QLatin1String(dealType), b);
        ASSERT_FALSE(b.shown.isEmpty());
        if (b.shown.contains(QStringLiteral("tbsOwner")))
            b.shown.insert(QStringLiteral("tbsLessee")); // shown as soon as the first owner is a lease
        const QStringList faults = TableFaults(RegtControls(), b, false);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    EXPECT_TRUE(CDVErrorLog::Instance().Lines().isEmpty()) << CDVErrorLog::Instance().Lines().join(u'\n').toStdString();
}

// A correction deal takes its type from a list (the deal cannot be made ready without one); every other deal
// keeps the out-of-country box's Y/N in the same column, which a list of correction types would clear.
TEST_F(ShippedScreenLists, OnlyTheCorrectionDealBindsTheCorrectionTypes)
{
    const char* const dealTypes[] = {"TR1", "RO", "NR", "CT"};
    for (const char* dealType : dealTypes) {
        SCOPED_TRACE(dealType);
        Bindings b;
        Follow(QStringLiteral("INIT frmRegtEntry"), b);
        FollowDealType(QLatin1String(dealType), b);
        const bool correction = QByteArray(dealType) == "CT";
        EXPECT_EQ(b.lists.count(QStringLiteral("ownexempt")) == 1, correction);
    }
    const TCDVComboItem* types = lists.LookupListByName(QStringLiteral("CTTYPE"));
    ASSERT_NE(types, nullptr);
    ASSERT_GT(types->Count(), 0);
    // "2" is the lessee's correction the amended certificate prints as a lease.
    EXPECT_TRUE(types->CodeList().contains(QStringLiteral("2")));
    for (const QString& desc : types->DescList())
        EXPECT_TRUE(desc.endsWith(QLatin1String("(SAMPLE)"))) << desc.toStdString();
}

TEST_F(ShippedScreenLists, NoListOfTheTemplateScreenOpensEmpty)
{
    Bindings b;
    Follow(QStringLiteral("INIT frmDefaultMaint"), b);
    const QStringList faults = TableFaults(DefaultMaintControls(), b, true);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The owner type, state and county lists of the owner screen and the state list of the lienholder screen were
// empty, and a ZIP code filled nothing: the screens' profiles were missing.
TEST_F(ShippedScreenLists, NoListOfTheOwnerAndLienholderScreensOpensEmpty)
{
    {
        Bindings b;
        Follow(QStringLiteral("INIT frmOwnerMainten"), b);
        TOwnerMaintArea area(nullptr);
        const QStringList faults = AreaFaults(area, b);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    {
        Bindings b;
        Follow(QStringLiteral("INIT frmLienMaintena"), b);
        TLienMaintArea area(nullptr);
        const QStringList faults = AreaFaults(area, b);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        const TCDVComboItem* states = lists.LookupListByName(b.lists[QStringLiteral("state")]);
        ASSERT_NE(states, nullptr);
        EXPECT_TRUE(states->CodeList().contains(QStringLiteral("PA")));
    }
}

// The company screen's type and state lists, the inquiry screen's state, reason, owner type and transfer lists,
// and the licence state lists of the verification and power-of-attorney windows, each over the shipped files.
TEST_F(ShippedScreenLists, NoListOfTheCompanyInquiryVerificationAndAttorneyScreensOpensEmpty)
{
    listSession.OpenDatabase(kyx::db::Session::dbCompany, CompanyFolder(activeCompany));
    TdmProcess process(&listSession, nullptr, nullptr, nullptr);
    {
        Bindings b;
        Follow(QStringLiteral("INIT frmCompanyMaint"), b);
        TfraCompany company(nullptr);
        const QStringList faults = AreaFaults(company, b);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    {
        Bindings b;
        Follow(QStringLiteral("INIT frmInquEntry"), b);
        TfrmInquEntry inquiry(&process);
        const QStringList faults = AreaFaults(inquiry, b);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        EXPECT_EQ(inquiry.findChildren<TCDVDBComboBox*>().size(), 5) << "city, state, reason, owner type, transfer";
    }
    TDldvSession dldv;
    TDLDVInq verification(&process);
    TDLDVPOA attorney(&process, dldv);
    for (QWidget* window : {static_cast<QWidget*>(&verification), static_cast<QWidget*>(&attorney)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        const QStringList faults = AreaFaults(*window, Bindings{});
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        auto* states = window->findChild<QComboBox*>(QStringLiteral("DLState"));
        ASSERT_NE(states, nullptr);
        EXPECT_GE(states->findText(QStringLiteral("PA | "), Qt::MatchStartsWith), 0);
    }
    EXPECT_TRUE(CDVErrorLog::Instance().Lines().isEmpty()) << CDVErrorLog::Instance().Lines().join(u'\n').toStdString();
}

// Every sample code set is marked as a sample where the clerk reads it, and the lists the printouts decode from
// the reference table are the rows of that table.
TEST_F(ShippedScreenLists, SampleListsAreMarkedAndTheReferenceRowsAgree)
{
    for (const char* name : {"CTTYPE", "VEHBRAND", "TAXEXEMPT", "DUPLICATEREASON", "LEASEMAIL", "RELATION",
                             "REASSIGNCODE", "RECONSTRUCTCODE", "SALVAGEIND"}) {
        SCOPED_TRACE(name);
        const TCDVComboItem* list = lists.LookupListByName(QLatin1String(name));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->Count(), 0);
        // A code of the state's that the sample lacks is kept, not cleared; the correction type is only ever
        // chosen on a correction deal, from its list.
        EXPECT_EQ(list->ComboType() == cbtEditable, QByteArray(name) != "CTTYPE");
        for (const QString& desc : list->DescList())
            EXPECT_TRUE(desc.endsWith(QLatin1String("(SAMPLE)"))) << desc.toStdString();
    }
    for (const char* table : {"CTTYPE", "VEHBRAND", "TAXEXEMPT", "DUPLICATEREASON"}) {
        SCOPED_TRACE(table);
        QStringList rows;
        for (const QString& row : Rows(folders.TblsPath, QStringLiteral("Lookup"),
                                       QStringLiteral("TableName, Code, Description, SortOrder"))) {
            if (row.section(u'|', 0, 0) == QLatin1String(table))
                rows << row.section(u'|', 1, 2);
        }
        const TCDVComboItem* list = lists.LookupListByName(QLatin1String(table));
        ASSERT_NE(list, nullptr);
        QStringList pairs;
        for (int i = 0; i < list->Count(); ++i)
            pairs << list->CodeList().at(i) + u'|' + list->DescList().at(i);
        EXPECT_EQ(pairs, rows);
    }
}
