#pragma once
// The company tables of the shipped data dictionary (build/bin/ddFields.csv), made in a scratch company folder.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "support/FieldCsvDictionary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kyxtest
{

inline TDDDictionary shippedDictionary()
{
    const TDDCsvFile csv = DDReadCsvFile(programDir() + QStringLiteral("/ddFields.csv"));
    EXPECT_TRUE(csv.Error.isEmpty()) << csv.Error.toStdString();
    return dictionaryFromFieldCsv(csv);
}

// Creates the tables (logical name, file name) of the dictionary in the company database of session.
inline void createCompanyTables(kyx::db::Session& session, const std::vector<std::pair<QString, QString>>& tables)
{
    const TDDDictionary dictionary = shippedDictionary();
    for (const auto& [logical, file] : tables) {
        const TDDTableLayout layout = dictionary.Layout(logical, QString());
        ASSERT_FALSE(layout.IsEmpty()) << logical.toStdString();
        kyx::db::CreateTable(session, kyx::db::Session::dbCompany, file, layout.Fields, layout.Indexes);
    }
}

// The registration and inquiry tables and their archives, as the processing module opens them.
inline void createProcessTables(kyx::db::Session& session)
{
    createCompanyTables(session, {{QStringLiteral("Regt"), QStringLiteral("Regt.db")},
                                  {QStringLiteral("Regt"), QStringLiteral("RegtPg.db")},
                                  {QStringLiteral("Inquiry"), QStringLiteral("Inquiry.db")},
                                  {QStringLiteral("Inquiry"), QStringLiteral("InquiryArch.db")}});
}

} // namespace kyxtest
