// The order of nulls on the server as on the embedded files: there a null is the least value, first in an
// ascending order and last in a descending one; the server's default is the other way round. Every term of an
// ORDER BY that does not say where its nulls go is given it, so that lists, keyset reading (whose conditions
// take a null as the least value) and the system's own statements see the rows in one order on both engines.
#include "platform/db/pg/PgEngine.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kyx::db
{
namespace
{

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Words that end an ORDER BY clause at its own depth.
bool EndsOrderClause(const QString& upper)
{
    for (const char* word : {"LIMIT", "OFFSET", "FETCH", "FOR", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "ROWS",
                             "RANGE", "GROUPS", "RETURNING"}) {
        if (upper == QLatin1String(word))
            return true;
    }
    return false;
}

class NullOrder
{
public:
    explicit NullOrder(const QString& sql) : m_sql(sql) {}

    QString Run()
    {
        for (m_pos = 0; m_pos < m_sql.size();)
            Step();
        while (!m_clauses.empty())
            EndClause();
        std::stable_sort(m_inserts.begin(), m_inserts.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QString out = m_sql;
        for (auto it = m_inserts.rbegin(); it != m_inserts.rend(); ++it)
            out.insert(it->first, it->second);
        return out;
    }

private:
    // An ORDER BY being read: the depth of its parentheses and what its current term said so far.
    struct Clause {
        int depth = 0;
        qsizetype termStart = 0;
        qsizetype termEnd = 0; // after the term's last character that is not a space
        bool descending = false;
        bool placed = false; // the term says NULLS FIRST or LAST itself
    };

    bool InClause() const { return !m_clauses.empty() && m_clauses.back().depth == m_depth; }

    void Step()
    {
        const QChar c = m_sql[m_pos];
        if (c.isSpace()) {
            ++m_pos;
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            SkipQuoted(c);
            Touched(m_pos);
            return;
        }
        if (IsWordChar(c)) {
            Word();
            return;
        }
        if (c == QLatin1Char('(')) {
            Touched(m_pos + 1);
            ++m_depth;
        } else if (c == QLatin1Char(')')) {
            if (InClause())
                EndClause();
            --m_depth;
            Touched(m_pos + 1);
        } else if (c == QLatin1Char(',') && InClause()) {
            EndTerm();
            m_clauses.back() = Clause{m_depth, m_pos + 1, m_pos + 1};
        } else if (c == QLatin1Char(';')) {
            while (!m_clauses.empty())
                EndClause();
            m_depth = 0;
        } else {
            Touched(m_pos + 1);
        }
        ++m_pos;
    }

    void SkipQuoted(QChar quote)
    {
        ++m_pos;
        while (m_pos < m_sql.size()) {
            if (m_sql[m_pos] == quote) {
                if (m_pos + 1 < m_sql.size() && m_sql[m_pos + 1] == quote) {
                    m_pos += 2;
                    continue;
                }
                break;
            }
            ++m_pos;
        }
        ++m_pos;
    }

    // The current term (of the innermost clause) goes on to `end`.
    void Touched(qsizetype end)
    {
        if (!m_clauses.empty() && m_clauses.back().depth <= m_depth)
            m_clauses.back().termEnd = std::min(end, m_sql.size());
    }

    void Word()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_sql.size() && IsWordChar(m_sql[m_pos]))
            ++m_pos;
        const QString upper = m_sql.mid(start, m_pos - start).toUpper();
        if (InClause() && EndsOrderClause(upper)) {
            EndClause();
        } else if (upper == QLatin1String("BY") && m_lastWord == QLatin1String("ORDER") && m_lastDepth == m_depth) {
            m_clauses.push_back(Clause{m_depth, m_pos, m_pos});
            m_lastWord.clear();
            return;
        } else if (InClause()) {
            Clause& clause = m_clauses.back();
            if (upper == QLatin1String("DESC"))
                clause.descending = true;
            else if (upper == QLatin1String("ASC"))
                clause.descending = false;
            else if (upper == QLatin1String("NULLS"))
                clause.placed = true;
        }
        Touched(m_pos);
        m_lastWord = upper;
        m_lastDepth = m_depth;
    }

    void EndTerm()
    {
        const Clause& clause = m_clauses.back();
        if (clause.placed || clause.termEnd <= clause.termStart)
            return;
        // The row id is never null: its order needs nothing, and the index on it serves it as it is.
        const QString term = m_sql.mid(clause.termStart, clause.termEnd - clause.termStart).trimmed();
        QString bare = term.section(QLatin1Char('.'), -1).section(QLatin1Char(' '), 0, 0);
        if (bare.startsWith(QLatin1Char('+')))
            bare.remove(0, 1);
        if (bare.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ||
            bare.compare(QLatin1String("\"rowid\""), Qt::CaseInsensitive) == 0)
            return;
        m_inserts.emplace_back(clause.termEnd,
                               clause.descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
    }

    void EndClause()
    {
        EndTerm();
        m_clauses.pop_back();
    }

    const QString& m_sql;
    qsizetype m_pos = 0;
    int m_depth = 0;
    QString m_lastWord;
    int m_lastDepth = 0;
    std::vector<Clause> m_clauses;
    std::vector<std::pair<qsizetype, QString>> m_inserts;
};

} // namespace

QString ServerNullOrder(const QString& sql)
{
    return NullOrder(sql).Run();
}

} // namespace kyx::db
