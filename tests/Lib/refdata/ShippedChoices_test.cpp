// What the registration screen offers the clerk on a fresh installation: the dictionary's own start-up makes and
// seeds the tables from the shipped dictionary and reference files, then the shipped lookup lists and rule
// profile are loaded over those tables as the program loads them.
#include "../dictionary/ShippedListsFixture.h"
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVProfile.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVSessionQueryRunner.h"
#include "support/TestClock.h"

#include <QDate>
#include <map>

namespace
{

class ShippedChoices : public ddtest::ShippedListsFixture
{
protected:
    // The list that the registration screen's start-up rules bind to a column (empty when none).
    QString ListOfColumn(const QString& column) const
    {
        const CDVRuleSetPtr rules = scheme.Profile()->LocateSection(QStringLiteral("INIT frmRegtEntry"));
        if (!rules)
            return {};
        for (const CDVCommand& c : rules->Commands()) {
            if (c.Name.compare(QStringLiteral("actSetQuery"), Qt::CaseInsensitive) == 0 && c.Params.size() >= 2 &&
                c.Params.at(0).compare(column, Qt::CaseInsensitive) == 0)
                return c.Params.at(1);
        }
        return {};
    }

    // code -> description of a list, in the list's order.
    std::vector<std::pair<QString, QString>> Pairs(const QString& listName) const
    {
        std::vector<std::pair<QString, QString>> out;
        if (const TCDVComboItem* list = lists.LookupListByName(listName)) {
            for (int i = 0; i < list->Count(); ++i)
                out.emplace_back(list->CodeList().at(i), list->DescList().at(i));
        }
        return out;
    }

    // code -> description of one list of the reference table Lookup, by its sort order.
    std::vector<std::pair<QString, QString>> LookupRows(const QString& tableName)
    {
        std::vector<std::pair<QString, QString>> out;
        for (const QString& row : Rows(folders.TblsPath, QStringLiteral("Lookup"),
                                       QStringLiteral("TableName, Code, Description, SortOrder"))) {
            const QStringList v = row.split(u'|');
            if (v.at(0) == tableName)
                out.emplace_back(v.at(1), v.at(2));
        }
        return out;
    }
};

} // namespace

// The combos that came up empty: insurer name and code, lienholder FIN# and name, Dealer Owned, the make.
TEST_F(ShippedChoices, EveryChoiceOfTheEntryScreenOffersItems)
{
    const struct {
        const char* column;
        const char* code; // one code the list must offer
    } cases[] = {
        {"InsAgent", "SAMPLE AUTO INSURANCE CO (DEMO)"},
        {"InsCode", "SMPLA"},
        {"Lien1FirstName", "SMPL0001"},
        {"Lien2FirstName", "SMPL0002"},
        {"Lien1LastName", "SAMPLE FIRST BANK (DEMO)"},
        {"Lien2LastName", "SAMPLE CREDIT UNION (DEMO)"},
        {"OwnCheck", "Y"},
        {"OwnCheck", "N"},
        {"PlateTagCode", "NR"},
        {"VehMake", "HOND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const QString name = ListOfColumn(QLatin1String(c.column));
        ASSERT_FALSE(name.isEmpty()) << "no list is bound to " << c.column;
        const TCDVComboItem* list = lists.LookupListByName(name);
        ASSERT_NE(list, nullptr) << name.toStdString();
        EXPECT_TRUE(list->Loaded()) << name.toStdString();
        EXPECT_GT(list->Count(), 0) << name.toStdString();
        EXPECT_TRUE(list->CodeList().contains(QLatin1String(c.code))) << name.toStdString() << " " << c.code;
    }
    // The clerk may still type an insurer or lienholder that is not saved yet.
    for (const char* column : {"InsAgent", "InsCode", "Lien1FirstName", "Lien1LastName"}) {
        const TCDVComboItem* list = lists.LookupListByName(ListOfColumn(QLatin1String(column)));
        ASSERT_NE(list, nullptr) << column;
        EXPECT_EQ(list->ComboType(), cbtEditable) << column;
    }
    EXPECT_TRUE(CDVErrorLog::Instance().Lines().isEmpty()) << CDVErrorLog::Instance().Lines().join(u'\n').toStdString();
}

// The make is kept as the state's make code, the only value its rule accepts: the list offers every make of the
// shipped make table by its code, with the make's name as the code's description.
TEST_F(ShippedChoices, TheMakeListOffersEveryMakeByCodeAndKeepsAnUnknownMake)
{
    const TCDVComboItem* list = lists.LookupListByName(ListOfColumn(QStringLiteral("VehMake")));
    ASSERT_NE(list, nullptr);
    // Editable: binding the list does not clear a make that is not a code of the table (an imported one).
    EXPECT_EQ(list->ComboType(), cbtEditable);
    const QStringList rows = Rows(folders.TblsPath, QStringLiteral("Make"), QStringLiteral("DMVMakeCode, FullName"));
    ASSERT_GE(rows.size(), 50);
    EXPECT_EQ(list->Count(), rows.size());
    for (const QString& row : rows) {
        const QString code = row.section(u'|', 0, 0), name = row.section(u'|', 1);
        EXPECT_EQ(list->GetDesc(code), name) << code.toStdString();
    }
    EXPECT_EQ(list->GetDesc(QStringLiteral("HOND")), QStringLiteral("HONDA"));
    EXPECT_EQ(list->GetCode(QStringLiteral("HONDA")), QStringLiteral("HOND"));
}

// The saved insurers and lienholders a fresh installation holds are a sample set, marked as such in every name.
TEST_F(ShippedChoices, TheSavedInsurersAndLienholdersAreMarkedSamples)
{
    for (const char* table : {"InsCo", "Lien"}) {
        const QStringList names = Rows(folders.DataPath, QLatin1String(table), QStringLiteral("Name"));
        EXPECT_GE(names.size(), 3) << table;
        for (const QString& name : names)
            EXPECT_TRUE(name.contains(QLatin1String("SAMPLE")) && name.endsWith(QLatin1String("(DEMO)")))
                << table << " " << name.toStdString();
    }
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("InsCo"), QStringLiteral("Id, Code, Migration")).value(0),
              QStringLiteral("1|SMPLA|Y"));
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Lien"), QStringLiteral("LienCode, City, State, Zip")).value(0),
              QStringLiteral("SMPL0001|HARRISBURG|PA|17101"));
}

// Each transaction type names its kind in words; the reports read the same descriptions from the reference table.
TEST_F(ShippedChoices, EveryTransactionTypeHasAPlainDescription)
{
    const auto transTypes = Pairs(QStringLiteral("TRANSTYPES"));
    ASSERT_GE(transTypes.size(), 30u);
    std::map<QString, QString> byCode;
    for (const auto& [code, desc] : transTypes) {
        EXPECT_FALSE(desc.trimmed().isEmpty()) << code.toStdString();
        EXPECT_NE(desc.trimmed().compare(code, Qt::CaseInsensitive), 0) << code.toStdString();
        byCode[code] = desc;
    }
    const auto renewals = Pairs(QStringLiteral("REGTRANSTYPES"));
    ASSERT_GE(renewals.size(), 10u);
    for (const auto& [code, desc] : renewals)
        EXPECT_EQ(desc, byCode[code]) << code.toStdString();
    EXPECT_EQ(LookupRows(QStringLiteral("PLATETAGCODE")), transTypes);
    EXPECT_EQ(LookupRows(QStringLiteral("PLATETYPE")), Pairs(QStringLiteral("PLATETYPE")));
}
