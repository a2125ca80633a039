/*
 * Converts the filter rows to and from one comma-separated text with five fields for each row. The
 * format has no quoting, so CodeWithComma exists to find a code that would not survive the round
 * trip.
 */
#include "admin/options/RtcFilter.h"

#include <QStringList>

namespace kyx::options
{

namespace
{
constexpr int kFieldsPerRow = 5;
const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");
} // namespace

TRtcFilter TRtcFilter::FromText(const QString& text)
{
    // QStringList::value gives an empty string past the end, so a short text leaves the remaining
    // rows blank, and surplus fields are ignored. Row 1 takes fields 5 to 9.
    const QStringList f = text.split(QLatin1Char(','));
    TRtcFilter filter;
    for (int n = 0; n < int(filter.rows.size()); ++n) {
        const int b = n * kFieldsPerRow;
        TRtcFilterRow& r = filter.rows[n];
        r.ownerType = f.value(b);
        r.vehicleStatus = f.value(b + 1);
        r.transType = f.value(b + 2);
        r.excludeMake = f.value(b + 3) == kTrue;
        r.make = f.value(b + 4);
    }
    return filter;
}

QString TRtcFilter::ToText() const
{
    QStringList f;
    for (const TRtcFilterRow& r : rows)
        f << r.ownerType << r.vehicleStatus << r.transType << (r.excludeMake ? kTrue : kFalse) << r.make;
    return f.join(QLatin1Char(','));
}

// The exclude flag alone does not count: a row with only that set is still empty.
bool TRtcFilter::IsEmpty() const
{
    for (const TRtcFilterRow& r : rows)
        if (!r.ownerType.isEmpty() || !r.vehicleStatus.isEmpty() || !r.transType.isEmpty() || !r.make.isEmpty())
            return false;
    return true;
}

// A comma inside a code would shift every later field by one when read back. Returns the first
// such code, or an empty string when there is none.
QString TRtcFilter::CodeWithComma() const
{
    for (const TRtcFilterRow& r : rows)
        for (const QString* code : {&r.ownerType, &r.vehicleStatus, &r.transType, &r.make})
            if (code->contains(QLatin1Char(',')))
                return *code;
    return {};
}

} // namespace kyx::options
