/*
 * Finds and edits values in a list of "Name=Value" lines, and supplies the case-blind equality and
 * hash its index is built on. A lookup first tries the line after the last hit, then the index,
 * which is rebuilt when the list size differs from the indexed one or a hit no longer bears the
 * name. Calls without a slot pass NoSlot to the slot versions, so both share the path through
 * lineOf(). Even const reads move the position and may rebuild the index, so one object must not
 * be read from several threads at once.
 */
#include "processing/codec/RecordFields.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace kyx
{

quint64 IRecordFields::nextInstanceId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

bool sameFieldName(QStringView a, QStringView b)
{
    // Also keeps b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    if (a == b) // the usual case: the same spelling
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80) // beyond ASCII: the full comparison
            return a.compare(b, Qt::CaseInsensitive) == 0;
        x = (x >= u'A' && x <= u'Z') ? char16_t(x + 32) : x;
        y = (y >= u'A' && y <= u'Z') ? char16_t(y + 32) : y;
        if (x != y)
            return false;
    }
    return true;
}

// Names that sameFieldName() holds equal must hash alike, or the index would miss them, so a
// change to the folding there has to be made here too.
size_t qHash(const TNameKey& key, size_t seed) noexcept
{
    // FNV-1a over the case-folded code units: cheap for the short ASCII names of the layouts.
    size_t h = seed ^ 14695981039346656037ull;
    for (QChar c : key.name) {
        char16_t u = c.unicode();
        if (u < 0x80)
            u = (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
        else
            u = static_cast<char16_t>(QChar::toCaseFolded(u));
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

// The "=" must follow the name directly: "Section1" does not match "Section10=x", whose character
// at index 8 is "0".
bool TNameValueFields::lineHasName(qsizetype i, const QString& name) const
{
    if (i < 0 || i >= m_lines.size())
        return false;
    const QString& line = m_lines[i];
    return line.size() > name.size() && line[name.size()] == QLatin1Char('=') &&
           sameFieldName(QStringView(line).left(name.size()), name);
}

void TNameValueFields::reindex() const
{
    m_index.clear();
    m_index.reserve(std::max<qsizetype>(m_lines.size() * 2, 256)); // a registration has 241 names
    m_uniqueNames = true;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const qsizetype eq = m_lines[i].indexOf(QLatin1Char('='));
        // A line without "=" or starting with it has no name and is left out of the index.
        if (eq <= 0)
            continue;
        const TNameKey key{m_lines[i].left(eq)};
        // The first line of a repeated name stays in the index; the repeat turns off the next-line
        // shortcut, which could otherwise land on the second one.
        if (m_index.contains(key))
            m_uniqueNames = false;
        else
            m_index.insert(key, i);
    }
    m_indexedSize = m_lines.size();
}

qsizetype TNameValueFields::indexOf(const QString& name) const
{
    if (m_indexedSize != m_lines.size())
        reindex();
    if (m_uniqueNames && lineHasName(m_next, name))
        return m_next++;
    qsizetype i = m_index.value(TNameKey{name}, -1);
    if (i >= 0 && !lineHasName(i, name)) { // the list changed behind the index
        reindex();
        i = m_index.value(TNameKey{name}, -1);
    }
    if (i >= 0)
        m_next = i + 1;
    return i;
}

TFieldKind TNameValueFields::kind(const QString& name) const
{
    if (m_kinds != nullptr) {
        if (const auto it = m_kinds->constFind(TNameKey{name}); it != m_kinds->constEnd())
            return it.value();
    }
    return name.compare(QLatin1String("Section9"), Qt::CaseInsensitive) == 0 ? TFieldKind::Memo : TFieldKind::Text;
}

QString TNameValueFields::text(const QString& name) const
{
    return textAt(NoSlot, name);
}

void TNameValueFields::setText(const QString& name, const QString& text)
{
    setTextAt(NoSlot, name, text);
}

// Does not move the position; the call that uses the slot does that in lineOf().
int TNameValueFields::slotOf(const QString& name) const
{
    // Only the line after the last one used is tried, which finds the names of a list read in order for the
    // cost of a comparison; a list being filled or read out of order goes by the names.
    if (m_indexedSize == m_lines.size() && m_uniqueNames && m_next <= INT_MAX && lineHasName(m_next, name))
        return int(m_next);
    return NoSlot;
}

qsizetype TNameValueFields::lineOf(int slot, const QString& name) const
{
    if (slot != NoSlot && m_uniqueNames && m_indexedSize == m_lines.size() && lineHasName(slot, name)) {
        m_next = slot + 1;
        return slot;
    }
    return indexOf(name);
}

QString TNameValueFields::textAt(int slot, const QString& name) const
{
    const qsizetype i = lineOf(slot, name);
    return i < 0 ? QString() : m_lines[i].mid(name.size() + 1);
}

void TNameValueFields::setTextAt(int slot, const QString& name, const QString& text)
{
    const qsizetype i = lineOf(slot, name);
    if (text.isEmpty()) {
        if (i >= 0) {
            // The lines below move up by one, so their indexed positions no longer hold; -1 never
            // equals a list size and forces a rebuild.
            m_lines.removeAt(i);
            m_indexedSize = -1;
        }
        return;
    }
    QString line;
    line.reserve(name.size() + 1 + text.size());
    line += name;
    line += QLatin1Char('=');
    line += text;
    if (i >= 0) {
        m_lines[i] = line;
        return;
    }
    m_lines.append(line);
    // Adding the one new entry keeps the index valid, so filling a list does not rebuild it for
    // each append.
    m_index.insert(TNameKey{name}, m_lines.size() - 1);
    m_indexedSize = m_lines.size();
    m_next = m_lines.size();
}

} // namespace kyx
