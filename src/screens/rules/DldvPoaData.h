#pragma once
// A deal's licence-verification and power-of-attorney data, as plain values: the flag string of Lease2DOB
// (who passed the verification, the verification requirement, who signs through a power of attorney) and the
// power-of-attorney records packed into group 5 of Section9 ("A;O1|...;O2|...;L1|...;L2|...").
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace dldv
{

// ---- the flag string ----------------------------------------------------------------------------------------
// Positions (1-based): 1-4 owner 1, owner 2, lessee 1, lessee 2 verified; 5, 6 the owner's and the lessee's
// verification requirement; 7-10 power of attorney of owner 1, owner 2, lessee 1, lessee 2.
inline constexpr int kFlagCount = 10;
// The flag at position (1-based); a position the string lacks reads "0" (not set).
QChar Flag(const QString& flags, int position);
// The string with position set to value. An empty string starts as "0000"; a shorter one is padded with "0"
// to ten positions first, so that every later position exists.
QString SetFlag(const QString& flags, int position, QChar value);

// ---- the parties ------------------------------------------------------------------------------------------
// 1 owner 1, 2 owner 2 (co-owner), 3 lessee 1, 4 lessee 2 (co-lessee).
QString PartyTag(int party);            // "O1", "O2", "L1", "L2"
QString PartyTitle(int party);          // "Owner Information", ...
inline int PoaFlagPosition(int party) { return 6 + party; }

// ---- name suffixes ----------------------------------------------------------------------------------------
const QStringList& Suffixes();
struct TNameSplit {
    QString lastName;
    QString suffix;
};
// The last word is the suffix when it is one of the known suffixes; the words before it are the last name.
TNameSplit SplitSuffix(const QString& lastNameColumn);
// The column text written back: last name and suffix, without blanks at either end.
QString JoinSuffix(const QString& lastName, const QString& suffix);

// ---- Section9 ---------------------------------------------------------------------------------------------
// Splits at delim except inside double quotes; the quotes stay in the parts.
QStringList SplitQuoted(const QString& text, QChar delim);
// The power-of-attorney record of a party (sub-field party + 1 of group 5); empty when Section9 lacks it.
QString PoaRecord(const QString& section9, int party);
// Section9 with the party's record replaced. Missing groups and sub-fields are added empty (the other groups
// stay as they are), so a short Section9 cannot shift the record into another party's place.
QString ReplacePoaRecord(const QString& section9, int party, const QString& record);

// ---- the power-of-attorney record -------------------------------------------------------------------------
// The keys of the items 1-17 of a stored record (item 0 is the party tag).
const QStringList& PoaKeys();
// Characters that separate records, groups or items of Section9; they cannot be part of a value.
inline const QString kPoaSeparators = QStringLiteral("|;~\"");
bool HasPoaSeparator(const QString& value);

enum TPoaItem {
    piFor, piException, piStatus, piPoaOwner, piFirst, piMiddle, piLast, piSuffix, piDLType, piDLNo, piDLState,
    piExpires, piDOB, piAddress1, piAddress2, piZip, piCity, piState, piCount
};
struct TPoaRecord {
    std::array<QString, piCount> values;
    QString& operator[](TPoaItem i) { return values.at(std::size_t(i)); }
    const QString& operator[](TPoaItem i) const { return values.at(std::size_t(i)); }
};
// The stored text: each of the eighteen values followed by "|". Separator characters are dropped from the
// values (the window refuses them at entry already).
QString BuildPoaRecord(const TPoaRecord& record);
// A stored record read back (quote-aware); missing items stay empty.
TPoaRecord ParsePoaRecord(const QString& text);
// "M" for "MILITARY ID", "N" for "OUT OF STATE  DL/ID", "Y" for no exception.
QString ExceptionCode(const QString& listText);
QString ExceptionText(const QString& code); // empty for "Y" and unknown codes
// "yyyymmdd" shown as "yyyy/mm/dd" in the information window.
QString PoaInfoText(const QString& record);

// ---- owner and lessee type changes ------------------------------------------------------------------------
struct TTypeChange {
    QString flags;
    std::optional<QString> dob;       // the party's DOB column: set (empty to clear) when present
    std::optional<QString> exception; // the party's exception column
};
// The effect of changing the type ("I" individual, "C" company, "L" lease) of a party on its flags, DOB
// column and exception column. A company's DOB is today, written "MM/dd/yyyy" as the DOB box writes a date
// typed there (the box shows the column through its date mask; eight bare digits would show as another date).
TTypeChange TypeChange(int party, const QString& type, const QString& flags, const QDate& today);
// The co-owner's date of birth typed as "C" (either case) stands for today, written as the type change writes
// it; any other text is left as it is (nullopt).
std::optional<QString> CoOwnerDobShorthand(const QString& dob, const QDate& today);

} // namespace dldv
