#pragma once
// The audit of a table against its dictionary rows: how many differences there are, and (when asked) the
// report lines a dictionary editor shows. A table is in line with the dictionary when the audit counts no
// difference and its indexes are those the dictionary gives.
#include "Lib/dictionary/DDDictionary.h"

#include <QStringList>
#include <optional>

// True when a table field of that type and size does not match a dictionary field row of type code
// fieldType and size fieldLen: the type differs, or the field is a string field of another width.
bool FailureToMatch(const kyx::db::FieldDef& field, int fieldType, int fieldLen);

// Compares the columns of a table with the rows of its layout (dictionary order). folderAndTable names the
// table in the report's first line. report, when given, receives the report lines.
int AuditDifferences(const kyx::db::FieldDefList& columns, const TDDTableLayout& layout, bool checkFieldDetail,
                     const QString& folderAndTable, QStringList* report);

// Whether the table's indexes are those of the layout (primary key fields; name, fields and options of the
// others; names and fields compared ignoring case).
bool IndexesMatch(const kyx::db::IndexDefList& actual, const kyx::db::IndexDefList& wanted);

// The layout's indexes the table lacks, when that is all that differs (every index of the table is one of the
// layout's, as IndexesMatch compares them); nullopt when an index of the table is not the layout's.
std::optional<kyx::db::IndexDefList> IndexesToAdd(const kyx::db::IndexDefList& actual,
                                                  const kyx::db::IndexDefList& wanted);
