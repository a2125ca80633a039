#pragma once
// How one deal is written as a line of the import buffer: comma text of name=value items, an item that holds a
// blank, a tab, a comma or a double quote put in double quotes with inner double quotes doubled. Header-only, so
// that the shipped plug-in writes exactly what the import reads.
//
// The buffer is UTF-8 text. Leading and trailing blanks and tabs of a name or value are not part of it; no
// other character is trimmed (a no-break space at the edge of a value stays), on either side.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kyx::import
{

// The longest buffer line, in bytes without the line end. A deal of every key with long values stays far below.
inline constexpr std::size_t kMaxBufferLineBytes = 64 * 1024;

// The characters trimmed from the edges of names and values.
constexpr bool IsBufferBlank(char32_t c)
{
    return c == U' ' || c == U'\t';
}

inline std::string_view TrimBufferBlanks(std::string_view s)
{
    while (!s.empty() && IsBufferBlank(char32_t(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && IsBufferBlank(char32_t(s.back())))
        s.remove_suffix(1);
    return s;
}

inline std::string QuoteBufferItem(std::string_view item)
{
    const bool quote = item.empty() ? false : item.find_first_of(" \t,\"") != std::string_view::npos;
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

// Bytes in, bytes out: only the ASCII punctuation of the UTF-8 text has a meaning here.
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
