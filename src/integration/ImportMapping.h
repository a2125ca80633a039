#pragma once
// How a deal line of the import buffer fills a registration row: the fixed mapping of every deal, the buyer
// tables of lease and non-lease deals, the lease-only dealer-code rules and the "[IMPORT MAP]" copies.
//
// The deal arrives upper-cased. An absent key reads as empty and an empty value clears its column; blanks
// around a value are dropped (a control number " 88 " is control 88). Values go
// into columns by the column's type, in fixed formats: dates "MM/DD/YYYY", money with a "." decimal point,
// whole numbers as plain digits. A value that does not convert is reported (key, value, column) and its
// column is cleared: the deal is imported without it, never with a wrong value. A text longer than its column
// is cut to the column's width, and reported too.
#include "integration/ImportBuffer.h"
#include "integration/ImportResult.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kyx::db
{
class Dataset;
class Field;
} // namespace kyx::db

// One column of a mapping table: the column takes the value of a key, a fixed text, or is cleared.
struct TColumnRule {
    enum Source { Key, Literal, Clear };
    QStringView column;
    Source source = Key;
    QStringView text;       // the key, or the literal
    bool firstFive = false; // ZIP codes: the first five characters (the ZIP+4 tail is dropped)
};

extern const QList<TColumnRule> kFixedMapping;    // every deal
extern const QList<TColumnRule> kNonLeaseMapping; // buyers as owners
extern const QList<TColumnRule> kLeaseMapping;    // lessor as owner, buyers as lessees
// The seven columns of each lienholder, in the same order for lien 1 and lien 2.
extern const QList<QStringView> kLien1Columns;
extern const QList<QStringView> kLien2Columns;
// The owner columns the dealer code "Y" clears.
extern const QList<QStringView> kOwnerColumnsClearedByY;

// Reports a value that was left out or cut (the note's key, value, column, problem and outcome).
using TConversionReport = std::function<void(const TImportNote& note)>;

// Puts text into a field by its type; false (field cleared) when the text is not of the field's format.
bool SetFieldFromImportText(kyx::db::Field& field, const QString& text, QString* expected = nullptr);

// Fills the row (in insert or edit state) from an upper-cased deal: suffix join, fixed mapping, lease or
// non-lease table, lease dealer-code rules, then the import-map lines "RegtColumn=imp_key" in order (a column
// the row lacks is skipped).
void ApplyBufferDeal(kyx::db::Dataset& row, TBufferDeal deal, const QStringList& importMap,
                     const TConversionReport& report);

// Conv4DigitYear: a two-digit year becomes the latest year with those digits that is not later than next
// year; a longer year later than next year loses 100; text that is not a non-negative whole number gives
// empty. currentYear is the year of today.
QString Conv4DigitYear(const QString& year, int currentYear);
