#include "platform/db/pg/PgCompound.h"

namespace kyx::db::pg
{
namespace
{

bool IsWordByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' || c == '$' ||
           u >= 0x80;
}

// The position after the quoted text or comment at `at`, or after the one character there. A doubled quote
// inside a quoted text reads as two quoted texts in a row, which ends at the same place.
qsizetype Skip(const QByteArray& sql, qsizetype at)
{
    const char c = sql[at];
    qsizetype end = -1;
    if (c == '\'' || c == '"') {
        end = sql.indexOf(c, at + 1);
        return end < 0 ? sql.size() : end + 1;
    }
    if (c == '-' && sql.mid(at, 2) == "--") {
        end = sql.indexOf('\n', at);
        return end < 0 ? sql.size() : end + 1;
    }
    if (c == '/' && sql.mid(at, 2) == "/*") {
        end = sql.indexOf("*/", at + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    return at + 1;
}

qsizetype WordEnd(const QByteArray& sql, qsizetype at)
{
    while (at < sql.size() && IsWordByte(sql[at]))
        ++at;
    return at;
}

bool IsSetOperator(const QByteArray& word)
{
    const QByteArray upper = word.toUpper();
    return upper == "UNION" || upper == "INTERSECT" || upper == "EXCEPT";
}

// Where the first set operator outside any parentheses stands, or -1.
qsizetype FirstSetOperator(const QByteArray& sql)
{
    int depth = 0;
    for (qsizetype at = 0; at < sql.size();) {
        const char c = sql[at];
        if (IsWordByte(c)) {
            const qsizetype end = WordEnd(sql, at);
            if (depth == 0 && IsSetOperator(sql.mid(at, end - at)))
                return at;
            at = end;
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        at = Skip(sql, at);
    }
    return -1;
}

// Whether the text is one pair of parentheses around the rest.
bool InParentheses(const QByteArray& text)
{
    if (!text.startsWith('(') || !text.endsWith(')'))
        return false;
    int depth = 0;
    for (qsizetype at = 0; at < text.size(); at = Skip(text, at)) {
        if (text[at] == '(')
            ++depth;
        else if (text[at] == ')' && --depth == 0)
            return at == text.size() - 1;
    }
    return false;
}

bool IsSelect(const QByteArray& sql)
{
    if (sql.startsWith('('))
        return true;
    const QByteArray word = sql.left(WordEnd(sql, 0)).toUpper();
    return word == "SELECT" || word == "WITH";
}

} // namespace

QByteArray FirstBranch(const QByteArray& sql)
{
    const QByteArray statement = sql.trimmed();
    if (!IsSelect(statement))
        return {};
    const qsizetype op = FirstSetOperator(statement);
    if (op < 0)
        return {};
    QByteArray branch = statement.left(op).trimmed();
    while (InParentheses(branch))
        branch = branch.mid(1, branch.size() - 2).trimmed();
    const QByteArray inner = FirstBranch(branch);
    return inner.isEmpty() ? branch : inner;
}

} // namespace kyx::db::pg
