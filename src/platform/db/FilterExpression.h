#pragma once
// The filter expressions of datasets, in the original engine's notation:
//   State = 'PA' and (Name = 'SM*' or not Zip <> '19104')
//   Id >= 10, Price < 12.50, [Field Idea] <> '', Marked is null, Active = True
// Comparisons: = <> != < > <= >=; "is [not] null"; and, or, not, parentheses. A field name is a bare word or in
// brackets or double quotes; literals are single-quoted text (quotes doubled), numbers, True, False and Null.
// A text literal ending in "*" compares a leading part (unless partial compare is switched off). An empty text
// literal means an empty field (empty text is stored as NULL). Literals are converted to the field's type and
// reach SQL as bound values, never as SQL text.
#include "platform/db/FieldType.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace kyx::db
{

enum FilterOption : unsigned { foCaseInsensitive = 1u << 0, foNoPartialCompare = 1u << 1 };
Q_DECLARE_FLAGS(FilterOptions, FilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FilterOptions)

class FilterExpression
{
public:
    // Throws FilterSyntaxError naming the position of the fault.
    static std::shared_ptr<const FilterExpression> Parse(const QString& text);
    virtual ~FilterExpression() = default;

    // A field as the back ends see it.
    struct FieldInfo {
        QString sql; // SQL reference to the column (quoted); for the SQL back end
        FieldType type = ftUnknown;
        int size = 0;
    };
    using FieldResolver = std::function<FieldInfo(const QString& name)>; // throws MissingFieldError
    using ValueReader = std::function<QVariant(const QString& name)>;    // stored value of the current record

    // An SQL condition with ?n placeholders numbered after the values already in binds, which it extends.
    virtual QString ToSql(const FieldResolver& fields, FilterOptions options, QList<QVariant>& binds) const = 0;
    // Whether the current record passes.
    virtual bool Evaluate(const FieldResolver& fields, const ValueReader& values, FilterOptions options) const = 0;
};

} // namespace kyx::db
