/*
 * Counts how far a table departs from its dictionary rows, in two stages. Columns and field rows
 * are first matched by number and name, and a mismatch there ends the audit with its own count.
 * Otherwise columns and layout rows are walked in step, a row being compared with the column at
 * its position or one found by name. The index functions stand apart: they bring both lists to one
 * normal form and compare those copies.
 */
#include "Lib/dictionary/DDAudit.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

using namespace kyx::db;

namespace
{

// The pointer leads into columns, so it lives only as long as that list stays unchanged.
const FieldDef* FindColumn(const FieldDefList& columns, const QString& name)
{
    for (const FieldDef& c : columns) {
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Holds pointers into layout.Rows, which must outlive the result and not be resized meanwhile.
std::vector<const TDDFieldRow*> FieldRowsOf(const TDDTableLayout& layout)
{
    std::vector<const TDDFieldRow*> rows;
    for (const TDDFieldRow& r : layout.Rows) {
        if (!r.IsIndex())
            rows.push_back(&r);
    }
    return rows;
}

// Steps 3 and 4 of the audit: differences that end it before the walk.
int CountStructuralDifferences(const FieldDefList& columns, const std::vector<const TDDFieldRow*>& fieldRows)
{
    // Five columns against seven field rows give 2 at once, without a look at the names.
    if (columns.size() != qsizetype(fieldRows.size()))
        return int(std::abs(columns.size() - qsizetype(fieldRows.size())));
    // The numbers are equal from here on, so one renamed field counts once, as an unknown column,
    // and its row is not counted again.
    int unknown = 0;
    for (const FieldDef& c : columns) {
        const bool known = std::any_of(fieldRows.begin(), fieldRows.end(),
                                       [&](const TDDFieldRow* r) {
                                           return r->DbFieldName.compare(c.Name, Qt::CaseInsensitive) == 0;
                                       });
        unknown += known ? 0 : 1;
    }
    return unknown;
}

// One position of the walk: the row compared with the field at that position.
int CompareRow(const FieldDef& atPosition, const FieldDefList& columns, const TDDFieldRow& row, bool detail,
               QStringList* report)
{
    const FieldDef* matched = nullptr;
    if (row.IsIndex())
        return FindColumn(columns, row.Description) ? 0 : 1;
    if (row.DbFieldName.compare(atPosition.Name, Qt::CaseInsensitive) == 0) {
        if (detail && FailureToMatch(atPosition, row.DbFieldType.toInt(), row.DbFieldLen))
            return 1;
        matched = &atPosition;
    } else if (row.DbFieldName.isEmpty()) {
        return FindColumn(columns, row.Description) ? 0 : 1;
    } else {
        matched = FindColumn(columns, row.DbFieldName);
        if (!matched) {
            if (report)
                *report << QStringLiteral(" Missing Field: ") + row.DbFieldName;
            return 1;
        }
    }
    if (matched->Size != row.NormalizedSize()) {
        if (report)
            *report << QStringLiteral(" %1 length should be %2 but is %3")
                           .arg(row.FieldIdea)
                           .arg(row.DbFieldLen)
                           .arg(matched->Size);
        return 1;
    }
    return 0;
}

IndexDefList Normalized(const IndexDefList& list)
{
    IndexDefList out;
    for (IndexDef ix : list) {
        ix.Fields = ix.FieldList().join(QLatin1Char(';')).toLower();
        // A primary key is known by its fields alone: dropping the name and the other options
        // makes ixPrimary | ixUnique equal to ixPrimary.
        if (ix.Options & ixPrimary) {
            ix.Name.clear();
            ix.Options = ixPrimary;
        } else {
            ix.Name = ix.Name.toLower();
            ix.Options &= ~IndexOptions(ixExpression);
        }
        out << ix;
    }
    // Both lists must be in one order before they can be compared element by element; the order of
    // the fields inside an index still counts.
    std::sort(out.begin(), out.end(), [](const IndexDef& a, const IndexDef& b) {
        return std::tie(a.Name, a.Fields) < std::tie(b.Name, b.Fields);
    });
    return out;
}

} // namespace

bool FailureToMatch(const FieldDef& field, int fieldType, int fieldLen)
{
    if (int(field.DataType) != fieldType)
        return true;
    return field.DataType == ftString && field.Size != fieldLen;
}

int AuditDifferences(const FieldDefList& columns, const TDDTableLayout& layout, bool checkFieldDetail,
                     const QString& folderAndTable, QStringList* report)
{
    const std::vector<const TDDFieldRow*> fieldRows = FieldRowsOf(layout);
    // A structural difference returns before anything is written, so report stays as it was
    // although the count is above zero.
    int count = CountStructuralDifferences(columns, fieldRows);
    if (count > 0)
        return count;
    if (report)
        *report << QStringLiteral("Audit of ") + folderAndTable;
    std::size_t r = 0;
    for (qsizetype i = 0; i < columns.size() && r < layout.Rows.size(); ++i, ++r)
        count += CompareRow(columns.at(i), columns, layout.Rows[r], checkFieldDetail, report);
    if (r < layout.Rows.size() && !layout.Rows[r].IsIndex()) {
        ++count;
        if (report)
            *report << QStringLiteral(" Missing field %1 ").arg(layout.Rows[r].FieldIdea);
    }
    if (report)
        *report << QStringLiteral("End of compare");
    return count;
}

bool IndexesMatch(const IndexDefList& actual, const IndexDefList& wanted)
{
    return Normalized(actual) == Normalized(wanted);
}

std::optional<IndexDefList> IndexesToAdd(const IndexDefList& actual, const IndexDefList& wanted)
{
    const IndexDefList have = Normalized(actual);
    IndexDefList missing;
    for (const IndexDef& index : wanted) {
        // The comparison uses the normalized copy, but the index handed back is the original,
        // spelled as the layout gives it.
        if (!have.contains(Normalized({index}).first()))
            missing << index;
    }
    const IndexDefList wantedNormalized = Normalized(wanted);
    // An index that kept its name but has other fields fails here as well, so a changed index
    // gives nullopt and not an addition.
    for (const IndexDef& index : have) {
        if (!wantedNormalized.contains(index))
            return std::nullopt;
    }
    return missing;
}
