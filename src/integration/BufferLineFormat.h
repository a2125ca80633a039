#pragma once
// How one deal is written as a line of the import buffer: comma text of name=value items, an item that holds a
// blank, a comma or a double quote put in double quotes with inner double quotes doubled. Header-only, so that
// the shipped plug-in writes exactly what the import reads.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kyx::import
{

inline std::string QuoteBufferItem(std::string_view item)
{
    const bool quote = item.empty() ? false : item.find_first_of(" ,\"") != std::string_view::npos;
    if (!quote)
        return std::string(item);
    std::string out = "\"";
    for (char c : item) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

// Bytes in, bytes out: the buffer is single-byte text and only its ASCII punctuation has a meaning here.
inline std::string JoinBufferItems(const std::vector<std::pair<std::string, std::string>>& items)
{
    std::string line;
    for (const auto& [name, value] : items) {
        if (!line.empty())
            line += ',';
        line += QuoteBufferItem(name + "=" + value);
    }
    return line;
}

} // namespace kyx::import
