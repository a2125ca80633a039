#pragma once
// Record texts written by hand for the tests: a section from its field numbers and values, a record from its
// sections. Field positions come from the host's record layouts.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace kyxtest
{

// Fields of one section by number (from 1); fields not given are empty.
inline QString section(const std::map<int, QString>& fields)
{
    if (fields.empty())
        return {};
    QStringList out(fields.rbegin()->first);
    for (const auto& [number, value] : fields)
        out[number - 1] = value;
    return out.join(QLatin1Char('$'));
}

// Sections 1, 2, ... in order, closed by "%".
inline QString record(const std::vector<QString>& sections)
{
    QStringList out(sections.begin(), sections.end());
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out.join(QLatin1Char('^')) + QLatin1Char('%');
}

} // namespace kyxtest
