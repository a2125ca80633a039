#pragma once
// A data dictionary made straight from the field rows of a dictionary CSV source (ddFields.csv), for suites and
// benchmarks that create the shipped tables without the dictionary module's start-up pass.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"

#include <vector>

namespace kyxtest
{

inline TDDDictionary dictionaryFromFieldCsv(const TDDCsvFile& csv)
{
    std::vector<TDDFieldRow> rows;
    for (const TDDCsvLine& line : csv.Rows) {
        auto value = [&](const char* name) { return line.Values.value(csv.Header.indexOf(QLatin1String(name))); };
        TDDFieldRow row;
        row.TableName = value("TableName");
        row.FieldIdea = value("Field Idea");
        row.Description = value("Description");
        row.DbOrder = value("DbOrder").toInt();
        row.DbFieldName = value("DbFieldName");
        row.DbFieldType = value("DbFieldType");
        row.DbFieldLen = value("DbFieldLen").toInt();
        row.DbRecordVariants = value("DbRecordVariants");
        row.Encryption = value("Encryption");
        rows.push_back(row);
    }
    TDDDictionary dictionary;
    dictionary.SetRows({}, std::move(rows));
    return dictionary;
}

} // namespace kyxtest
