/*
 * Creates the tables for each test and offers short calls that fill them from plain text. SetUp
 * runs the base fixture, then makes two registration tables of one layout, an inquiry table and a
 * company table with a single row. Reg and Inq choose the database, table and layout and hand over
 * to Typed, which builds the insert and binds each text by the type its column has in the layout.
 * The layout functions thus serve twice, to create a table and to type its values, so a new column
 * needs adding in one place only.
 */
#pragma once
// The registration, archive and inquiry-archive tables with the columns the activity reports read, and the
// company row their page header names.
#include "ReportsFixture.h"

namespace rpttest
{

// Columns are grouped by type: text of 60 characters, dates, and money. The group a name stands in
// also decides how Typed converts its value, so moving a name changes both the table and the
// inserts.
inline kyx::db::FieldDefList ActivityRegtLayout()
{
    using namespace kyx::db;
    FieldDefList f;
    for (const char* name :
         {"Control", "Certificate", "TransactionStatus", "OwnLocAddress1", "OwnLocAddress2", "Own1FirstName",
          "Own1LastName", "OwnA1MiddleName", "LeaseName", "LeaseFirstName", "LeaseMiddleName", "Own1ID",
          "PlateTagCode", "EmisStationNum", "RepPlate", "Plate", "Lien2Chg", "VehVIN", "Dealer", "Sticker",
          "TitleNum", "Cost", "Own1Type", "Own1TimeAddress1", "Own1TimeAddress2"})
        f << FieldDef{QString::fromLatin1(name), ftString, 60, false};
    for (const char* name : {"NotaryDate", "PlateIssueDate", "EFTDate", "EmisInsExpDate", "PlateExpDate"})
        f << FieldDef{QString::fromLatin1(name), ftDate, 0, false};
    for (const char* name : {"Fee1", "RegFee", "Fee2", "Fee3", "Fee4", "Fee5", "Fee6", "LocalTax", "EFTAmount"})
        f << FieldDef{QString::fromLatin1(name), ftCurrency, 0, false};
    return f;
}

// The amount is called EFTAmt here but EFTAmount in the registration layout, while EFTDate has the
// same name in both.
inline kyx::db::FieldDefList InquiryArchLayout()
{
    using namespace kyx::db;
    FieldDefList f;
    for (const char* name : {"Reference", "NameReq", "Section9", "VIN", "ReasonCode", "Status", "OwnLine6",
                             "Lien2Status", "LicenseReq", "Title"})
        f << FieldDef{QString::fromLatin1(name), ftString, 60, false};
    for (const char* name : {"EFTDate", "Lien4Date"})
        f << FieldDef{QString::fromLatin1(name), ftDate, 0, false};
    f << FieldDef{QStringLiteral("EFTAmt"), ftCurrency, 0, false};
    return f;
}

class ActivityTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the lines below work with the session and reports
        // inherited from it.
        ReportsTest::SetUp();
        reports->SetUnattended(true); // a failing run is logged to context->errors, not shown
        using kyx::db::Session;
        // Dropped before they are created, so both end up with exactly this layout even if a table
        // of that name was there already.
        for (const char* table : {"Regt", "RegtPg"}) {
            kyx::db::DropTable(session, Session::dbCompany, QString::fromLatin1(table));
            kyx::db::CreateTable(session, Session::dbCompany, QString::fromLatin1(table), ActivityRegtLayout(), {});
        }
        kyx::db::CreateTable(session, Session::dbCompany, QStringLiteral("InquiryArch"), InquiryArchLayout(), {});
        kyx::db::FieldDefList company;
        for (const char* name : {"XoqCode", "DMVCode", "Name1", "Address1", "City", "State", "ZIP", "Phone", "CompL2"})
            company << kyx::db::FieldDef{QString::fromLatin1(name), kyx::db::ftString, 40, false};
        kyx::db::CreateTable(session, Session::dbData, QStringLiteral("Company"), company, {});
        // With an empty layout every value is bound as text, which suits this table because all
        // its columns are strings. Columns not listed are left out of the insert.
        Typed(Session::dbData, QStringLiteral("Company"), {}, {{"XoqCode", "C123"}, {"DMVCode", "D4567"}});
    }

    // Inserts a row; dates are written yyyy-mm-dd, money as decimal text.
    void Typed(const QString& database, const QString& table, const kyx::db::FieldDefList& layout,
               const QMap<QString, QString>& values)
    {
        // Markers are numbered by position and rely on QMap giving its keys in ascending order
        // both here and in the loop below. Values for Plate and Fee1 give "(Fee1,Plate) values
        // (:P0,:P1)", and the loop then binds Fee1 to P0 and Plate to P1.
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral(":P%1").arg(i);
        kyx::db::Query q(&session, database,
                         QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        int i = 0;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            kyx::db::Param* param = q.ParamByName(QStringLiteral("P%1").arg(i++));
            // Text is the fallback for a column the layout does not list. Names are compared with
            // their case, so "fee1" would be bound as text and not as money.
            kyx::db::FieldType type = kyx::db::ftString;
            for (const kyx::db::FieldDef& def : layout)
                if (def.Name == it.key())
                    type = def.DataType;
            if (type == kyx::db::ftDate)
                param->SetAsDate(QDate::fromString(it.value(), Qt::ISODate));
            else if (type == kyx::db::ftCurrency)
                param->SetAsCurrency(*kyx::Currency::fromString(it.value()));
            else
                param->SetAsString(it.value());
        }
        q.ExecSQL();
    }
    void Typed(const QString& database, const QString& table, const kyx::db::FieldDefList& layout,
               std::initializer_list<std::pair<const char*, const char*>> values)
    {
        // A name given twice keeps its last value, since insert replaces the earlier one.
        QMap<QString, QString> map;
        for (const auto& [k, v] : values)
            map.insert(QString::fromLatin1(k), QString::fromLatin1(v));
        Typed(database, table, layout, map);
    }
    // Pass RegtPg as the table to fill the second registration table, which shares the layout.
    void Reg(const QMap<QString, QString>& values, const QString& table = QStringLiteral("Regt"))
    {
        Typed(kyx::db::Session::dbCompany, table, ActivityRegtLayout(), values);
    }
    void Inq(const QMap<QString, QString>& values)
    {
        Typed(kyx::db::Session::dbCompany, QStringLiteral("InquiryArch"), InquiryArchLayout(), values);
    }
};

// A row from "Name=value" pairs.
inline QMap<QString, QString> Row(std::initializer_list<std::pair<const char*, const char*>> values)
{
    // Values stay text here; their types are settled only when Typed looks them up in a layout, so
    // one row can serve either table.
    QMap<QString, QString> map;
    for (const auto& [k, v] : values)
        map.insert(QString::fromLatin1(k), QString::fromLatin1(v));
    return map;
}

} // namespace rpttest
