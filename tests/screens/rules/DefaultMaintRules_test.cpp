// The template screen's rules: the shipped copy maps and the fee-exempt code against the shipped dictionary's
// tables, the message of a line that cannot be copied, the loaner owner for a dealer and a tag agent, and what
// "New Template" stores.
#include "../../processing/records/RecordTables.h"
#include "framework/cKyxTypes.h"
#include "platform/ini/IniFile.h"
#include "processing/codec/RecordFields.h"
#include "screens/rules/DefaultMaintRules.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace
{
// Both sides of every look-up must be folded alike: this set holds lower-case names, and
// CopyBetween lower-cases each column before asking for it. A name inserted as spelled in the
// dictionary, such as "LienCode", would otherwise be reported as missing.
QSet<QString> ColumnsOf(const TDDDictionary& dictionary, const char* table)
{
    QSet<QString> columns;
    for (const kyx::db::FieldDef& f : dictionary.Layout(QString::fromLatin1(table), QString()).Fields)
        columns.insert(f.Name.toLower()); // the datasets find their fields without regard to case
    return columns;
}

// The picked row of a table and the template row, as column sets; returns what the copy told.
QStringList CopyBetween(TTemplateCopy copy, const TFieldCopyLists& lists, const QSet<QString>& picked,
                        const QSet<QString>& tmpl)
{
    // No real values are needed here. The reader hands back the column's own name as its value
    // when the picked row has it and nullopt when not; the writer ignores the value and reports
    // only whether the template has the target. An empty result therefore means that no line of
    // the map lacked either end.
    QStringList told;
    CopyPickedRow(
        copy, lists,
        [&](const QString& c) { return picked.contains(c.toLower()) ? std::optional<QVariant>(c) : std::nullopt; },
        [&](const QString& c, const QVariant&) { return tmpl.contains(c.toLower()); },
        [&](const QString& m) { told << m; });
    return told;
}

// GoogleTest builds a new fixture object for each test, so the INI is read again every time. The
// lists are const; a test that needs other maps changes its own copy.
class ShippedMaps : public ::testing::Test
{
protected:
    // The shipped product INI's lists.
    const TFieldCopyLists lists = TFieldCopyLists::Read(kyx::IniFile(kyxtest::programDir() + QStringLiteral("/XOQKYX.ini")));
};
} // namespace

// Follows each list name to its pick, whose Type chooses the table the row comes from and whose
// Copy chooses the map, then runs that map over the real column sets of both tables.
TEST_F(ShippedMaps, EveryPickListOfTheTemplateCopiesWholly)
{
    const TDDDictionary dictionary = kyxtest::shippedDictionary();
    const QSet<QString> tmpl = ColumnsOf(dictionary, "Defaults");
    ASSERT_FALSE(tmpl.isEmpty());
    // Both lien types read the same Lien table. A pick whose type is absent here would get a null
    // table name from value(), so a new type needs an entry before its list is added to the loop
    // below.
    const QHash<TMaintType, const char*> tables{{TMaintType::mtOwner, "Owner"},
                                                {TMaintType::mtLienFIN, "Lien"},
                                                {TMaintType::mtLien, "Lien"},
                                                {TMaintType::mtInsurance, "InsCo"},
                                                {TMaintType::mtCustom, "FeeExempt"}};
    for (const char* list : {"cbOwner1LName", "cbLien1FIN", "cbLien1Name", "cbLien2FIN", "cbLien2Name", "cbVehInsName",
                             "cbVehInsCode", "cbRenInsCoName", "cbRenInsCode", "cbSalesTaxExemptCode"}) {
        const TTemplatePick* pick = TemplatePickOf(QString::fromLatin1(list));
        ASSERT_NE(pick, nullptr) << list;
        // Has to be checked apart from the copy: an empty map copies nothing, tells nothing and
        // would pass the comparison with an empty list below.
        EXPECT_FALSE(TemplateCopyMap(pick->Copy, lists).isEmpty()) << list;
        const QSet<QString> picked = ColumnsOf(dictionary, tables.value(pick->Type));
        ASSERT_FALSE(picked.isEmpty()) << list;
        EXPECT_EQ(CopyBetween(pick->Copy, lists, picked, tmpl), QStringList()) << list;
    }
    // A list without a template pick yields a null pointer, so the result must be tested before
    // Copy or Type is read.
    EXPECT_EQ(TemplatePickOf(QStringLiteral("cbOwner2Type")), nullptr);
}

// Runs the maps with real values and compares the whole written hash, so an extra target fails as
// surely as a missing one. In the first case Description and City are offered, yet only Tax may be
// written, with "SMPL01".
TEST_F(ShippedMaps, PickedValuesLandInTheirTargets)
{
    struct Case {
        const char* list;
        QHash<QString, QVariant> picked;
        QHash<QString, QVariant> expected;
    } cases[] = {
        {"cbSalesTaxExemptCode",
         {{"Code", "SMPL01"}, {"Description", "SAMPLE COUNTY"}, {"City", "YORK"}},
         {{"Tax", "SMPL01"}}},
        {"cbRenInsCode", {{"Code", "I01"}, {"Name", "STATE MUTUAL"}}, {{"InsCode", "I01"}, {"InsAgent", "STATE MUTUAL"}}},
        {"cbLien2FIN",
         {{"LienCode", "F100"}, {"Name", "FIRST BANK"}, {"Zip", "17101"}},
         {{"Lien2FirstName", "F100"}, {"Lien2LastName", "FIRST BANK"}, {"Lien2ZIP", "17101"}}},
    };
    for (const Case& c : cases) {
        QHash<QString, QVariant> written;
        CopyPickedRow(
            TemplatePickOf(QString::fromLatin1(c.list))->Copy, lists,
            [&](const QString& col) {
                // This hash is case-sensitive, unlike the lower-cased sets of ColumnsOf, so the
                // keys in the cases must be spelled as the maps spell their sources. A column not
                // listed gives nullopt, and its line then writes nothing.
                return c.picked.contains(col) ? std::optional<QVariant>(c.picked[col]) : std::nullopt;
            },
            [&](const QString& col, const QVariant& v) {
                written[col] = v;
                return true;
            },
            [](const QString&) {});
        EXPECT_EQ(written, c.expected) << c.list;
    }
}

TEST_F(ShippedMaps, ALineThatCannotBeCopiedNamesItsSourceAndTarget)
{
    TFieldCopyLists own = lists;
    // One line for each outcome: Code=InsCode has both ends and stays silent, Fax is missing from
    // the insurer, and InsCompanyName is missing from the template. The last two give the same
    // wording, in map order, and the first failure does not stop the lines after it.
    own.insToIns = QStringList{QStringLiteral("Code=InsCode"), QStringLiteral("Fax=InsAgentPhone"),
                               QStringLiteral("Name=InsCompanyName")};
    const QSet<QString> insurer{QStringLiteral("code"), QStringLiteral("name")};
    const QSet<QString> tmpl{QStringLiteral("inscode"), QStringLiteral("insagentphone"), QStringLiteral("tax")};
    EXPECT_EQ(CopyBetween(TTemplateCopy::InsToIns, own, insurer, tmpl),
              QStringList({QStringLiteral("One of field is missing: FromField:Fax ToField: InsAgentPhone"),
                           QStringLiteral("One of field is missing: FromField:Name ToField: InsCompanyName")}));
    // The target Tax exists in the template set here, so the message comes from the missing source
    // Code alone.
    EXPECT_EQ(CopyBetween(TTemplateCopy::FeeExemptCode, own, {QStringLiteral("description")}, tmpl),
              QStringList{QStringLiteral("One of field is missing: FromField:Code ToField: Tax")});
}

// Checking the box for a dealer overwrites the owner's name and address with the company's, puts
// the dealer number D1234 in ExemptNumber and sets Lease1Sex=Y, while Own1Type, OwnConnect and
// ExemptCode keep what was typed. For a tag agent checking changes nothing. Clearing does not
// bring the typed values back: for either company only Lease1Sex=N is left.
TEST(DefaultMaintRules, IsLoanerForADealerAndATagAgent)
{
    const TLoanerOwner dealer{"KEYSTONE MOTORS", "1 MAIN ST", "SUITE 2", "17101", "HARRISBURG", "PA", "D1234", false};
    TLoanerOwner agent = dealer;
    agent.TagAgent = true;
    const QStringList typed{"Own1LastName=SMITH", "Own1Type=I", "OwnNames=1", "OwnAddress1=9 OAK ST",
                            "OwnConnect=J",       "ExemptCode=X", "ExemptNumber=E9"};
    const QStringList filled{"Own1LastName=KEYSTONE MOTORS", "Own1Type=I", "OwnNames=1", "OwnAddress1=1 MAIN ST",
                             "OwnConnect=J", "ExemptCode=X", "ExemptNumber=D1234", "OwnAddress2=SUITE 2",
                             "OwnZip=17101", "OwnCity=HARRISBURG", "OwnState=PA", "Lease1Sex=Y"};
    const QStringList emptied{"Lease1Sex=N"};
    struct Case {
        const char* company;
        const TLoanerOwner* owner;
        bool checked;
        const QStringList* expected;
    } cases[] = {
        {"dealer checks", &dealer, true, &filled},
        {"dealer clears", &dealer, false, &emptied},
        {"tag agent checks", &agent, true, &typed},
        {"tag agent clears", &agent, false, &emptied},
    };
    for (const Case& c : cases) {
        // The row edits this list in place, so each case needs its own copy of the typed lines.
        QStringList lines = typed;
        kyx::TNameValueFields row(lines);
        TemplateLoanerChanged(row, c.checked, *c.owner);
        QStringList got = lines, want = *c.expected;
        // Only the set of lines matters, not the order in which the rule adds them, so both sides
        // are sorted before comparing.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.company;
    }
}

// An accepted type goes into VehColor and empties PlateTagCode; a refused one must leave the row
// as it was. "TR1" is refused although it begins with the valid "TR", so the whole code has to
// match.
TEST(DefaultMaintRules, DoneKeepsTheDealTypeAndClearsTheTransactionType)
{
    struct Case {
        const char* dealType;
        bool done;
        const char* vehColor;
        const char* plateTagCode;
    } cases[] = {{"TR", true, "TR", ""}, {"TO", true, "TO", ""}, {"RO", true, "RO", ""},
                 {"", false, "XX", "S"},  {"TR1", false, "XX", "S"}};
    for (const Case& c : cases) {
        // Every case starts from XX and S, values that no accepted case leaves behind, so an
        // untouched row can be told from a stored one.
        QStringList lines{"DefaultName=LOANER", "VehColor=XX", "PlateTagCode=S"};
        kyx::TNameValueFields row(lines);
        EXPECT_EQ(NewTemplateDone(row, QString::fromLatin1(c.dealType)), c.done) << c.dealType;
        EXPECT_EQ(row.text(QStringLiteral("VehColor")), QLatin1String(c.vehColor)) << c.dealType;
        EXPECT_EQ(row.text(QStringLiteral("PlateTagCode")), QLatin1String(c.plateTagCode)) << c.dealType;
        EXPECT_EQ(row.text(QStringLiteral("DefaultName")), QStringLiteral("LOANER"));
    }
    // Pins both the codes offered and their order.
    QStringList codes;
    for (const TTemplateDealType& t : TemplateDealTypes())
        codes << QString::fromLatin1(t.Code);
    EXPECT_EQ(codes, QStringList({QStringLiteral("TR"), QStringLiteral("TO"), QStringLiteral("RO")}));
}
