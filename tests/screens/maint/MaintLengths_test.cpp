// The maintenance screens' typed lengths against the shipped tables: every edit a clerk types in takes what the
// screen lets the clerk type there, and the column it is bound to keeps that many characters, so that nothing
// typed is cut or refused on store.
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "processing/records/RecordTables.h"
#include "screens/maint/ufraCompany.h"
#include "screens/maint/ufrmDefaultMaintLayout.h"
#include "screens/maint/ufrmInsMaintArea.h"
#include "screens/maint/ufrmLienMaintenanceArea.h"
#include "screens/maint/ufrmOwnerMaintenanceArea.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>

namespace
{

using kyx::db::Session;

// What the screen lets the clerk type in an edit; 0 where it names no limit, and the column's width is the limit.
using Lengths = std::map<QString, int>;

class MaintLengths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createCompanyTables(session, {{QStringLiteral("Company"), QStringLiteral("Company.db")},
                                               {QStringLiteral("Owner"), QStringLiteral("Owner.db")},
                                               {QStringLiteral("Lien"), QStringLiteral("Lien.db")},
                                               {QStringLiteral("InsCo"), QStringLiteral("InsCo.db")}});
    }

    // Binds the edits of an edit area to the open table and checks each against its expected length: every edit
    // of the area is listed, and each column holds what its edit takes.
    void Check(const QString& table, const Lengths& expected, const std::function<QWidget*(kyx::db::DataSource*)>& make)
    {
        SCOPED_TRACE(table.toStdString());
        kyx::db::Table rows(&session, Session::dbCompany, table + QStringLiteral(".db"));
        rows.Open();
        kyx::db::DataSource source(&rows);
        std::unique_ptr<QWidget> area(make(&source));
        int named = 0;
        for (const TCDVDBEdit* edit : area->findChildren<TCDVDBEdit*>())
            named += edit->objectName().isEmpty() ? 0 : 1;
        EXPECT_EQ(named, int(expected.size())) << "every named edit of the area is in the table of lengths";
        int checked = 0;
        for (const auto& [name, length] : expected) {
            const auto* edit = area->findChild<TCDVDBEdit*>(name);
            ASSERT_NE(edit, nullptr) << name.toStdString();
            if (length < 0)
                continue;
            const kyx::db::Field* field = rows.FindField(edit->DataField());
            ASSERT_NE(field, nullptr) << name.toStdString();
            const int typed = length > 0 ? length : field->Size();
            EXPECT_EQ(edit->maxLength(), typed) << name.toStdString() << " " << edit->DataField().toStdString();
            EXPECT_GE(field->Size(), typed) << name.toStdString() << " " << edit->DataField().toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 0);
        rows.Close();
    }

    kyxtest::ScratchDir dir;
    Session session{QStringLiteral("maint-lengths")};
};

} // namespace

// -1 marks an amount: the column keeps whole cents, so the amount shown is not limited by its width.
TEST_F(MaintLengths, TheCompanyScreenTakesItsLengthsAndItsColumnsKeepThem)
{
    const Lengths lengths{{"edtName", 0},        {"edtXOQCode", 0},         {"edtAddress1", 0},
                          {"edtAddress2", 0},    {"edtZip", 9},             {"edtPhone", 13},
                          {"edtPhoneFax", 13},   {"edtContact", 0},         {"edtDmvLicense", 10},
                          {"edtMaxPrice", -1},   {"edtAutoControl", 8},     {"edtInqAutoControl", 8},
                          {"cedtPlate", -1},     {"cedtService", -1},       {"cedtOther", -1},
                          {"cedtNotary", -1}};
    Check(QStringLiteral("Company"), lengths, [](kyx::db::DataSource* source) {
        auto* frame = new TfraCompany;
        frame->SetDataSource(source);
        return frame;
    });
}

TEST_F(MaintLengths, TheOwnerLienholderAndInsuranceScreensTakeTheirColumnsWhole)
{
    Check(QStringLiteral("Owner"),
          {{"edtLastName", 0}, {"edtFName", 0}, {"edtMName", 0}, {"edtResAddress1", 0}, {"edtResAddress2", 0},
           {"edtResZIP", 0}, {"edtLicense", 0}, {"edtDismantlerNum", 0}},
          [](kyx::db::DataSource* source) { return new TOwnerMaintArea(source); });
    // A lienholder's ZIP is nine digits, as the deal's lienholder ZIP it is copied into.
    Check(QStringLiteral("Lien"),
          {{"edtName", 0}, {"edtLienCode", 0}, {"edtAddr1", 0}, {"edtAddr2", 0}, {"edtZip", 9}},
          [](kyx::db::DataSource* source) { return new TLienMaintArea(source); });
    // An insurer's name and code are as wide as the deal's insurer columns they are copied into.
    Check(QStringLiteral("InsCo"), {{"edtName", 35}, {"edtCode", 8}},
          [](kyx::db::DataSource* source) { return new TInsMaintArea(source); });
}

// A template holds the registration columns: every length its pages let the clerk type fits the column.
TEST_F(MaintLengths, EveryTypedLengthOfTheTemplateScreenFitsItsColumn)
{
    const TDDTableLayout defaults = kyxtest::shippedDictionary().Layout(QStringLiteral("Defaults"), QString());
    ASSERT_FALSE(defaults.IsEmpty());
    int checked = 0;
    for (const TRegtControl& c : DefaultMaintControls()) {
        const bool typed = c.Kind == TCtlKind::Edit || c.Kind == TCtlKind::Editable;
        if (!typed || c.MaxLength <= 0)
            continue;
        const kyx::db::FieldDef* column = nullptr;
        for (const kyx::db::FieldDef& f : defaults.Fields)
            if (f.Name.compare(QLatin1String(c.Column), Qt::CaseInsensitive) == 0)
                column = &f;
        ASSERT_NE(column, nullptr) << c.Name << " " << c.Column;
        if (column->DataType != kyx::db::ftString)
            continue; // a numeric column: the edit's own rules hold it
        ++checked;
        EXPECT_GE(column->Size, c.MaxLength) << c.Name << " " << c.Column;
    }
    EXPECT_GT(checked, 10) << "the table of the screen's controls was not read";
}
