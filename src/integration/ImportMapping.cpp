/*
 * Fills a dataset row from one buffer deal by tables of column rules. ApplyBufferDeal runs the
 * fixed rules, then the lease or non-lease rules, then for leases the dealer code, and last the
 * caller's own map, so a later step overrides an earlier one. The writes go through Applier, which
 * finds the column, converts the text by the column's type and reports what could not be stored. A
 * refused value leaves its column empty, not half filled. Conv4DigitYear stands apart and widens
 * short years.
 */
#include "integration/ImportMapping.h"

#include "integration/KyxImpConst.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/Currency.h"

#include <QDate>
#include <QRegularExpression>

using kyx::db::Dataset;
using kyx::db::Field;

namespace
{
using R = TColumnRule;
R key(QStringView column, QStringView k, bool firstFive = false)
{
    return {column, R::Key, k, firstFive};
}
R literal(QStringView column, QStringView text)
{
    return {column, R::Literal, text, false};
}
R clear(QStringView column)
{
    return {column, R::Clear, {}, false};
}
} // namespace

// Applied to lease and other deals alike, before the owner rules. Some columns hold something
// other than their name says: Warranty takes the purchase price, Lien1FirstName the lien code and
// LienA1MiddleName the second address line.
const QList<TColumnRule> kFixedMapping = {
    key(u"Control", u"imp_Control"),
    key(u"VehicleStatus", u"imp_VehStatus"),
    key(u"VehVIN", u"imp_VehVIN"),
    key(u"VehOdomStatus", u"imp_VehOdomStatus"),
    key(u"VehOdom", u"imp_VehOdomReading"),
    key(u"NotaryDate", u"imp_PurchaseDate"),
    key(u"Warranty", u"imp_PurchasePrice"),
    key(u"Lien1FirstName", u"imp_Lien1Code"),
    key(u"Lien1LastName", u"imp_Lien1LastName"),
    key(u"Lien1Address", u"imp_Lien1Address1"),
    key(u"LienA1MiddleName", u"imp_Lien1Address2"),
    key(u"Lien1Zip", u"imp_Lien1ZIP", true),
    key(u"Lien1City", u"imp_Lien1City"),
    key(u"Lien1State", u"imp_Lien1State"),
    key(u"Lien2FirstName", u"imp_Lien2Code"),
    key(u"Lien2LastName", u"imp_Lien2LastName"),
    key(u"Lien2Address", u"imp_Lien2Address1"),
    key(u"LienA2MiddleName", u"imp_Lien2Address2"),
    key(u"Lien2Zip", u"imp_Lien2ZIP", true),
    key(u"Lien2City", u"imp_Lien2City"),
    key(u"Lien2State", u"imp_Lien2State"),
};

// Here the buyers are the owners; in a lease the same buyer keys feed the Lease columns instead.
const QList<TColumnRule> kNonLeaseMapping = {
    key(u"Own1Type", u"imp_Buyer1Type"),
    key(u"Own1LastName", u"imp_Buyer1LastName"),
    key(u"Own1FirstName", u"imp_Buyer1FirstName"),
    key(u"OwnA1MiddleName", u"imp_Buyer1MiddleName"),
    key(u"OwnAddress1", u"imp_BuyerAddress1"),
    key(u"OwnAddress2", u"imp_BuyerAddress2"),
    key(u"OwnZip", u"imp_BuyerZip", true),
    key(u"OwnCity", u"imp_BuyerCity"),
    key(u"OwnState", u"imp_BuyerState"),
    key(u"Own2Type", u"imp_Buyer2Type"),
    key(u"Own2LastName", u"imp_Buyer2LastName"),
    key(u"Own2FirstName", u"imp_Buyer2FirstName"),
    key(u"OwnA2MiddleName", u"imp_Buyer2MiddleName"),
};

// The lessor becomes the single owner and the buyers move to the Lease columns. The second owner
// is cleared explicitly, so that values already in the row do not stay beside the lessor.
const QList<TColumnRule> kLeaseMapping = {
    key(u"Own1Type", u"imp_DealType"), // "L", the mark of a lease row
    literal(u"OwnNames", u"1"),
    key(u"Own1LastName", u"imp_LessorName"),
    key(u"Own1FirstName", u"imp_LessorFirstName"),
    key(u"OwnA1MiddleName", u"imp_LessorMiddleName"),
    key(u"OwnAddress1", u"imp_LessorAddress1"),
    key(u"OwnAddress2", u"imp_LessorAddress2"),
    key(u"OwnZip", u"imp_LessorZip", true),
    key(u"OwnCity", u"imp_LessorCity"),
    key(u"OwnState", u"imp_LessorState"),
    clear(u"Own2Type"),
    clear(u"Own2LastName"),
    clear(u"Own2FirstName"),
    clear(u"OwnA2MiddleName"),
    key(u"LeaseNameType", u"imp_Buyer1Type"),
    key(u"LeaseName", u"imp_Buyer1LastName"),
    key(u"LeaseFirstName", u"imp_Buyer1FirstName"),
    key(u"LeaseMiddleName", u"imp_Buyer1MiddleName"),
    key(u"LeaseAddress", u"imp_BuyerAddress1"),
    key(u"LeaseMailAddress", u"imp_BuyerAddress2"),
    key(u"LeaseZIP", u"imp_BuyerZip", true),
    key(u"LeaseCity", u"imp_BuyerCity"),
    key(u"LeaseState", u"imp_BuyerState"),
    key(u"Lease2NameType", u"imp_Buyer2Type"),
    key(u"Lease2Name", u"imp_Buyer2LastName"),
    key(u"Lease2FirstName", u"imp_Buyer2FirstName"),
    key(u"Lease2MiddleName", u"imp_Buyer2MiddleName"),
};

// Must match kLien2Columns entry by entry: applyDealerCode moves lien 2 to lien 1 by index, so a
// column added or reordered in one list alone would put values in the wrong place.
const QList<QStringView> kLien1Columns = {u"Lien1FirstName", u"Lien1LastName", u"Lien1Address", u"LienA1MiddleName",
                                          u"Lien1Zip",       u"Lien1City",     u"Lien1State"};
const QList<QStringView> kLien2Columns = {u"Lien2FirstName", u"Lien2LastName", u"Lien2Address", u"LienA2MiddleName",
                                          u"Lien2Zip",       u"Lien2City",     u"Lien2State"};
// Own1Type and OwnNames are not in this list, so a lease row keeps its "L" mark after the owner is
// emptied.
const QList<QStringView> kOwnerColumnsClearedByY = {u"Own1LastName", u"Own1FirstName", u"OwnA1MiddleName",
                                                    u"OwnAddress1",  u"OwnAddress2",   u"OwnZip",
                                                    u"OwnCity",      u"OwnState"};

// ---- values ----

namespace
{

// The pattern checks only the form, and QDate then checks the calendar: "2/29/2024" is taken,
// "2/30/2024" and "02/28/24" are not.
std::optional<QDate> importDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Eighteen digits fit a 64-bit integer, so the later toLongLong cannot overflow. A sign is
// refused, and so are separators.
bool plainDigits(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
    return digits.match(text).hasMatch();
}

// Takes "-1234.5" but refuses "1,234.50", "$5" and ".50", so no separator is ever guessed at.
bool plainMoney(const QString& text)
{
    static const QRegularExpression money(QStringLiteral("^-?\\d{1,14}(\\.\\d{1,4})?$"));
    return money.match(text).hasMatch();
}

} // namespace

namespace
{

// Stores a non-empty text by the column's type; the form the text should have had when it cannot be stored.
const char* storeImportText(Field& field, const QString& text)
{
    using namespace kyx::db;
    switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        // Only the form is checked here, not the range of the column's type. An exception from the
        // setter is handled in SetFieldFromImportText.
        if (!plainDigits(text))
            return "a whole number in plain digits";
        field.SetAsLargeInt(text.toLongLong());
        return nullptr;
    case ftCurrency:
    case ftBCD:
    case ftFloat:
        if (!plainMoney(text))
            return "an amount with a \".\" decimal point";
        // The result is used without a test, which relies on plainMoney having let through only
        // forms that fromString reads.
        field.SetAsCurrency(*kyx::Currency::fromString(text));
        return nullptr;
    case ftDate:
    case ftDateTime:
        if (const auto date = importDate(text)) {
            field.SetAsDate(*date);
            return nullptr;
        }
        return "a date MM/DD/YYYY";
    default:
        field.SetAsString(text);
        return nullptr;
    }
}

} // namespace

// A blank text empties the field and counts as success. On a refusal the field is emptied too, so
// that an old value cannot pass for the imported one; expected, which may be null, then gets the
// form that was wanted.
bool SetFieldFromImportText(Field& field, const QString& rawText, QString* expected)
{
    const QString text = rawText.trimmed();
    if (text.isEmpty()) {
        field.Clear();
        return true;
    }
    const char* refusal = nullptr;
    try {
        refusal = storeImportText(field, text);
        if (refusal != nullptr)
            field.Clear();
    } catch (const std::exception&) {
        refusal = "a value the column can hold";
        field.Clear();
    }
    if (refusal == nullptr)
        return true;
    if (expected)
        *expected = QString::fromLatin1(refusal);
    return false;
}

namespace
{

// Keeps references to the row, the deal and the report function, so it must not outlive the call
// that made it.
class Applier
{
public:
    Applier(Dataset& row, const TBufferDeal& deal, const TConversionReport& report)
        : m_row(row), m_deal(deal), m_report(report)
    {
    }

    // Source is the name shown in the note when the value is refused: the deal key, or a column
    // when the text does not come from a key.
    void set(QStringView column, const QString& value, const QString& source)
    {
        // A column the row does not have is skipped without a note, so the rules also work on rows
        // with fewer columns.
        Field* field = m_row.FindField(column.toString());
        if (field == nullptr)
            return;
        QString expected;
        const QString text = value.trimmed();
        // Length is measured after trimming. With a size of 5, "ABCDEF" leaves the column empty
        // and is reported, while " ABCDE " fits.
        if (field->DataType() == kyx::db::ftString && field->Size() > 0 && text.size() > field->Size()) {
            // A cut text would be another value (a name, a number): the column is left for the clerk to fill.
            field->Clear();
            report(TImportNote{source, field->FieldName(), text,
                               QStringLiteral("is longer than %1 characters").arg(field->Size()),
                               TImportNote::LeftEmpty});
        } else if (!SetFieldFromImportText(*field, value, &expected)) {
            report(TImportNote{source, field->FieldName(), text, QStringLiteral("is not ") + expected,
                               TImportNote::LeftEmpty});
        }
    }
    void report(const TImportNote& note) const
    {
        if (m_report)
            m_report(note);
    }
    void clear(QStringView column)
    {
        if (Field* field = m_row.FindField(column.toString()))
            field->Clear();
    }
    QString get(QStringView column) const
    {
        const Field* field = m_row.FindField(column.toString());
        return field ? field->AsString() : QString();
    }
    void apply(const QList<TColumnRule>& rules)
    {
        for (const TColumnRule& rule : rules) {
            switch (rule.source) {
            case TColumnRule::Clear:
                clear(rule.column);
                break;
            case TColumnRule::Literal:
                set(rule.column, rule.text.toString(), rule.column.toString());
                break;
            case TColumnRule::Key: {
                // A key the deal lacks reads as empty, so the rule then clears the column and does
                // not leave the row's earlier value.
                QString value = m_deal.Value(rule.text);
                // Trimmed before the cut, so that leading blanks do not use up the five
                // characters: " 12345-6789" gives "12345".
                if (rule.firstFive)
                    value = value.trimmed().left(5);
                set(rule.column, value, rule.text.toString());
                break;
            }
            }
        }
    }

private:
    Dataset& m_row;
    const TBufferDeal& m_deal;
    const TConversionReport& m_report;
};

// Works on columns the mapping has already filled, so it must run after the rules. Codes are
// compared exactly, letter case included; other codes change nothing.
void applyDealerCode(Applier& a, const QString& code)
{
    if (code == cDMSCodes[4]) { // "P": no liens
        a.clear(u"LienNames");
        for (QStringView c : kLien1Columns + kLien2Columns)
            a.clear(c);
    } else if (code == cDMSCodes[0]) { // "O": lien 2 becomes lien 1
        for (int i = 0; i < kLien1Columns.size(); ++i) {
            // The text passes through set again and is checked against the lien 1 column's own
            // type and size. An empty lien 2 column empties its lien 1 partner, so nothing of the
            // old lien 1 remains.
            a.set(kLien1Columns[i], a.get(kLien2Columns[i]), kLien2Columns[i].toString());
            a.clear(kLien2Columns[i]);
        }
    }
    if (code == cDMSCodes[5]) { // "Y": no owner
        for (QStringView c : kOwnerColumnsClearedByY)
            a.clear(c);
    }
}

} // namespace

// The deal is taken by value, so the suffix added below stays out of the caller's copy.
void ApplyBufferDeal(Dataset& row, TBufferDeal deal, const QStringList& importMap, const TConversionReport& report)
{
    const QString suffix = deal.Value(imp_Buyer1Suffix).trimmed();
    // Joined before the rules run, because they read the value from the deal. If the value was
    // empty, the blank in front of the suffix is trimmed off when it is stored.
    if (!suffix.isEmpty())
        deal.SetValue(cFieldNames[2], deal.Value(cFieldNames[2]) + QStringLiteral(" ") + suffix);
    Applier a(row, deal, report);
    a.apply(kFixedMapping);
    // An absent deal type, or one other than "L", takes the non-lease road, where no dealer code
    // is applied.
    const bool lease = deal.Value(u"imp_DealType").trimmed() == QLatin1String("L");
    if (lease) {
        a.apply(kLeaseMapping);
        applyDealerCode(a, deal.Value(u"imp_DMSCode").trimmed());
    } else {
        a.apply(kNonLeaseMapping);
    }
    // Lines read Column=key. They come last, so they can refill a column that a rule or dealer
    // code has emptied.
    for (const QString& line : importMap) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString column = line.left(eq).trimmed();
        const QString key = line.mid(eq + 1).trimmed();
        // A key missing from the deal empties the column, even if a rule above filled it. No cut
        // to five characters happens here, so a ZIP mapped this way is stored whole or refused.
        a.set(column, deal.Value(key), key);
    }
}

// Text other than one to nine digits, blanks included, gives an empty result; nine digits still
// fit an int.
QString Conv4DigitYear(const QString& year, int currentYear)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(year).hasMatch())
        return {};
    int value = year.toInt();
    if (year.size() <= 2) {
        // Placed between the current year - 50 and + 49.
        const int base = (currentYear - 50) / 100 * 100;
        // For 2024 the base is 1974 / 100 * 100 = 1900: "74" becomes 1974, while "25" becomes
        // 1925, lies before 1974 and moves on to 2025.
        value += base;
        if (value < currentYear - 50)
            value += 100;
    }
    // Applies to long years too: with 2024 as the current year, 2025 stays but "2030" becomes
    // 1930. Two-digit years therefore end up between 1926 and 2025, "26" being 1926.
    if (value > currentYear + 1)
        value -= 100;
    return QString::number(value);
}
