/*
 * Applies the side effects that a clerk's change has on other columns of the deal. The rules that
 * change the deal pass their column and value pairs to Write, which sets them and hands back the
 * column names for the engine. For a loaner, CompanyLoanerOwner takes the company's details,
 * LoanerMisfits checks them against the column widths, and LoanerChanged copies them; the check
 * has to come before the copy, since LoanerChanged does not test lengths.
 */
#include "screens/rules/RegtFieldRules.h"

#include "framework/cCompany.h"
#include "processing/codec/RecordFields.h"

namespace
{
// Every column in the list is reported, including one that already held the value.
QStringList Write(kyx::IRecordFields& row, const QList<std::pair<const char*, QString>>& values)
{
    QStringList changed;
    for (const auto& [column, value] : values) {
        row.setEditText(QString::fromLatin1(column), value);
        changed << QString::fromLatin1(column);
    }
    return changed;
}
} // namespace

TLoanerOwner CompanyLoanerOwner(const TCompany* c)
{
    if (c == nullptr)
        return {};
    return {c->Name(), c->Address1(), c->Address2(), c->Zip(),
            c->City(), c->State(),    c->DMVCode(),  c->CompanyType() == ctTagAgent};
}

QStringList BodyChanged(kyx::IRecordFields& row, const QString& previousBody, const QString& newBody)
{
    // Only leaving MH clears the two columns; MH to MH, or a change between two other bodies,
    // writes nothing.
    if (previousBody != u"MH" || newBody == u"MH")
        return {};
    return Write(row, {{"VehOdomStatus", QString()}, {"ExemptCode", QString()}});
}

QStringList OutOfCountryCleared(kyx::IRecordFields& row)
{
    return Write(row, {{"OwnZip", QString()}, {"OwnCity", QString()}, {"OwnState", QString()}});
}

QStringList LoanerChanged(kyx::IRecordFields& row, bool checked, const TLoanerOwner& c)
{
    if (checked) {
        if (c.TagAgent)
            return {};
        return Write(row, {{"Own1LastName", c.Name},
                           {"OwnAddress1", c.Address1},
                           {"OwnAddress2", c.Address2},
                           {"OwnZip", c.Zip},
                           {"OwnCity", c.City},
                           {"OwnState", c.State},
                           {"ExemptNumber", c.DMVCode},
                           {"Lease1Sex", QStringLiteral("Y")}});
    }
    // Clearing also empties OwnConnect and ExemptCode, which checking the box does not fill. It
    // ignores TagAgent, so a tag agent can still uncheck the box.
    return Write(row, {{"Own1LastName", QString()},
                       {"OwnAddress1", QString()},
                       {"OwnAddress2", QString()},
                       {"OwnZip", QString()},
                       {"OwnCity", QString()},
                       {"OwnState", QString()},
                       {"OwnConnect", QString()},
                       {"ExemptNumber", QString()},
                       {"ExemptCode", QString()},
                       {"Lease1Sex", QStringLiteral("N")}});
}

QStringList LoanerMisfits(const TLoanerOwner& c, const std::function<int(const QString&)>& columnSize)
{
    if (c.TagAgent)
        return {};
    // Keep these pairs the same as the company values LoanerChanged writes; a column missing here
    // would be copied without its length being checked.
    const std::pair<const char*, const QString*> copied[] = {
        {"Own1LastName", &c.Name}, {"OwnAddress1", &c.Address1}, {"OwnAddress2", &c.Address2}, {"OwnZip", &c.Zip},
        {"OwnCity", &c.City},      {"OwnState", &c.State},       {"ExemptNumber", &c.DMVCode}};
    QStringList misfits;
    for (const auto& [column, value] : copied) {
        const int width = columnSize(QString::fromLatin1(column));
        // A value that exactly fills its column passes: with a width of 30, 30 characters fit and
        // 31 are reported.
        if (width > 0 && value->size() > width)
            misfits << QStringLiteral("%1 \"%2\" (%3)").arg(QLatin1String(column), *value).arg(width);
    }
    return misfits;
}

bool VinNeedsConfirmation(const QString& vin)
{
    const QString v = vin.trimmed();
    return !v.isEmpty() && v.size() != 17;
}
