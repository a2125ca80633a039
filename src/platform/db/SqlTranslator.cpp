#include "platform/db/SqlTranslator.h"

#include "platform/db/DbError.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace kyx::db
{
namespace
{

bool IsIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

bool IsOneOf(const QString& upper, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (upper == QLatin1String(w))
            return true;
    }
    return false;
}

// SQLite's own words and functions, which the server does not know.
bool IsSqliteOnlyWord(const QString& upper)
{
    return IsOneOf(upper, {"PRAGMA", "ATTACH", "DETACH", "VACUUM", "REINDEX", "REGEXP", "AUTOINCREMENT",
                           "SQLITE_MASTER", "SQLITE_SCHEMA", "SQLITE_SEQUENCE", "SQLITE_TEMP_MASTER", "IMMEDIATE",
                           "EXCLUSIVE", "DEFERRED", "NOCASE"});
}

bool IsSqliteOnlyFunction(const QString& upper)
{
    return IsOneOf(upper, {"PRINTF", "FORMAT", "STRFTIME", "JULIANDAY", "DATETIME", "DATE", "TIME",
                           "UNIXEPOCH", "TOTAL", "TYPEOF", "RANDOMBLOB", "ZEROBLOB",
                           "LAST_INSERT_ROWID", "CHANGES", "TOTAL_CHANGES", "UNICODE", "HEX", "QUOTE", "LIKELIHOOD",
                           "LIKELY", "UNLIKELY", "SOUNDEX", "SQLITE_VERSION"});
}

bool HasFolder(const QString& text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
}

// A GLOB pattern in the server's terms: a LIKE pattern (escaped with the backslash, LIKE's default) or, when it has
// a class "[...]", a regular expression anchored at both ends. Not carried: a class that is not closed or holds
// a reversed range (SQLite matches nothing with either, the server would refuse the expression).
struct GlobPattern {
    QString text;
    bool regex = false;
    bool carried = true;
};

// One character of a regular expression, inside a class or out: a character that is not a letter or a digit is
// escaped, so that it stands for itself.
QString RegexChar(QChar c)
{
    return c.isLetterOrNumber() ? QString(c) : QStringLiteral("\\") + c;
}

// The class that starts at pattern[at] ("["), as a regular expression's class; `at` is left on its "]". The
// members follow SQLite: "^" first inverts, a "]" first (after "^") is a member, "a-z" a range, "-" first or last a
// member.
bool GlobClass(const QString& pattern, qsizetype& at, QString& out)
{
    qsizetype p = at + 1;
    out += QLatin1Char('[');
    if (p < pattern.size() && pattern[p] == QLatin1Char('^')) {
        out += QLatin1Char('^');
        ++p;
    }
    if (p < pattern.size() && pattern[p] == QLatin1Char(']'))
        out += RegexChar(pattern[p++]);
    QChar prior; // the member a "-" ranges from
    for (; p < pattern.size() && pattern[p] != QLatin1Char(']'); ++p) {
        const QChar c = pattern[p];
        const bool range = c == QLatin1Char('-') && !prior.isNull() && p + 1 < pattern.size() &&
                           pattern[p + 1] != QLatin1Char(']');
        if (range) {
            const QChar to = pattern[++p];
            if (to < prior)
                return false;
            out += QLatin1Char('-') + RegexChar(to);
            prior = QChar();
        } else {
            out += RegexChar(c);
            prior = c;
        }
    }
    if (p >= pattern.size())
        return false;
    out += QLatin1Char(']');
    at = p;
    return true;
}

GlobPattern ServerGlob(const QString& pattern)
{
    GlobPattern result;
    if (!pattern.contains(QLatin1Char('['))) {
        for (const QChar c : pattern)
            result.text += c == u'*'                                       ? QStringLiteral("%")
                           : c == u'?'                                     ? QStringLiteral("_")
                           : (c == u'%' || c == u'_' || c == u'\\') ? QStringLiteral("\\") + c
                                                                           : QString(c);
        return result;
    }
    result.regex = true;
    result.text = QStringLiteral("^");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'*')
            result.text += QStringLiteral(".*");
        else if (c == u'?')
            result.text += QLatin1Char('.');
        else if (c != u'[')
            result.text += RegexChar(c);
        else if (!GlobClass(pattern, i, result.text))
            return {QString(), true, false};
    }
    result.text += QLatin1Char('$');
    return result;
}

// One pass over the statement, copying it to the output with the rewrites of the header.
class Translator
{
public:
    Translator(const QString& sql, const SqlContext& context) : m_in(sql), m_ctx(context) {}

    TranslatedSql Run()
    {
        while (m_pos < m_in.size())
            Step();
        ExpandInsertedStar();
        if (Pg()) {
            const QString why = UncarriedServerDdl(m_in);
            if (!why.isEmpty())
                Refuse(why);
        }
        return {m_out, m_params};
    }

private:
    QChar At(qsizetype offset = 0) const
    {
        const qsizetype p = m_pos + offset;
        return p < m_in.size() ? m_in[p] : QChar();
    }

    void Step()
    {
        const QChar c = At();
        if (c.isSpace()) {
            m_out += c;
            ++m_pos;
        } else if (c == QLatin1Char('\'')) {
            CopyQuoted(QLatin1Char('\''));
            Significant();
        } else if (c == QLatin1Char('-') && At(1) == QLatin1Char('-')) {
            CopyUntil(QStringLiteral("\n"));
        } else if (c == QLatin1Char('/') && At(1) == QLatin1Char('*')) {
            CopyUntil(QStringLiteral("*/"));
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            QuotedIdentifier();
        } else if (c == QLatin1Char(':')) {
            Colon();
        } else if (c == QLatin1Char('?')) {
            ++m_pos;
            while (At().isDigit())
                ++m_pos;
            EmitParam(QString());
        } else if (c.isDigit()) {
            const bool afterWhere = Pg() && m_out.trimmed().endsWith(QLatin1String(" WHERE"), Qt::CaseInsensitive);
            while (IsIdentPart(At()) || At() == QLatin1Char('.'))
                m_out += m_in[m_pos++];
            if (afterWhere && StandsAlone())
                m_out += QStringLiteral(" <> 0"); // "WHERE 1": the server wants a truth value
            Significant();
        } else if (IsIdentStart(c)) {
            Word();
        } else {
            Punctuation(c);
        }
    }

    bool Pg() const { return m_ctx.Dialect == SqlDialect::Postgres; }

    QString Ident(const QString& name) const { return QuoteIdent(Pg() ? name.toLower() : name); }

    [[noreturn]] void Refuse(const QString& why) const
    {
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("The database server cannot run this statement (%1): %2").arg(why, m_in));
    }

    // The next character that is not a space.
    QChar NextSignificant() const
    {
        qsizetype p = m_pos;
        while (p < m_in.size() && m_in[p].isSpace())
            ++p;
        return p < m_in.size() ? m_in[p] : QChar();
    }

    // A word of the PostgreSQL dialect that is rewritten or refused; false for one to copy as it is.
    bool PgWord(const QString& word, const QString& upper)
    {
        const QString previous = m_lastWord;
        m_lastWord = upper;
        const bool call = NextSignificant() == QLatin1Char('(');
        if (IsSqliteOnlyWord(upper) || (call && IsSqliteOnlyFunction(upper)))
            Refuse(word);
        if ((upper == QLatin1String("OR") && previous == QLatin1String("INSERT")) ||
            (upper == QLatin1String("REPLACE") && !call && previous.isEmpty()))
            Refuse(QStringLiteral("INSERT OR REPLACE"));
        if (upper == QLatin1String("X") && At() == QLatin1Char('\''))
            Refuse(QStringLiteral("a blob literal"));
        if (upper == QLatin1String("GLOB")) {
            Glob(previous);
        } else if (call && upper == QLatin1String("IFNULL")) {
            m_out += QStringLiteral("COALESCE");
        } else if (call && upper == QLatin1String("INSTR")) {
            m_out += QStringLiteral("strpos"); // the same arguments, the same answer: 0 when absent, null on null
        } else if (call && upper == QLatin1String("GROUP_CONCAT")) {
            m_out += QStringLiteral("string_agg");
            m_pendingCall = Call::GroupConcat;
        } else if (call && upper == QLatin1String("IIF")) {
            m_pendingCall = Call::Iif;
        } else if (call && upper == QLatin1String("CHAR") && previous != QLatin1String("AS") && !Declares()) {
            CharCall();
        } else if (upper == QLatin1String("LIKE")) {
            m_out += QStringLiteral("ILIKE");
        } else if (upper == QLatin1String("COLLATE")) {
            Collate();
        } else {
            return false;
        }
        m_expectTable = false;
        return true;
    }

    // "x GLOB 'pattern'" (or NOT GLOB) in the server's operators: LIKE's "~~" when the pattern has no class, so
    // that it is the very term of the name-sort index, else a regular expression. Both are case-sensitive, as GLOB
    // is. Only a literal pattern is carried, and only one that nothing after it binds to before the GLOB does.
    void Glob(const QString& previous)
    {
        qsizetype end = m_out.size();
        while (end > 0 && m_out[end - 1].isSpace())
            --end;
        const bool negated = previous == QLatin1String("NOT") && end >= 3 &&
                             QStringView(m_out).mid(end - 3, 3).compare(u"NOT", Qt::CaseInsensitive) == 0;
        if (negated)
            m_out.truncate(end - 3); // "NOT" is written into the operator
        while (At().isSpace())
            ++m_pos;
        if (At() != QLatin1Char('\''))
            Refuse(QStringLiteral("GLOB with a pattern that is not a text literal"));
        const QString pattern = Unquote(ReadQuoted(QLatin1Char('\''), QLatin1Char('\'')));
        if (BindsTighterThanGlob())
            Refuse(QStringLiteral("GLOB with a pattern that is not a text literal"));
        const GlobPattern server = ServerGlob(pattern);
        if (!server.carried)
            Refuse(QStringLiteral("GLOB '%1'").arg(pattern));
        const QString op = server.regex ? QStringLiteral("~") : QStringLiteral("~~");
        m_out += (negated ? QLatin1Char('!') + op : op) + QLatin1Char(' ') + QuoteLiteral(server.text);
        Significant();
    }

    // An operator after GLOB's literal that SQLite applies to the literal first ("x GLOB 'a' || '*'").
    bool BindsTighterThanGlob() const
    {
        qsizetype p = m_pos;
        while (p < m_in.size() && m_in[p].isSpace())
            ++p;
        const QStringView rest = QStringView(m_in).mid(p);
        if (rest.startsWith(u"<>"))
            return false;
        if (!rest.isEmpty() && QStringView(u"|+-*/%&<>").contains(rest.front()))
            return true;
        qsizetype end = 0;
        while (end < rest.size() && IsIdentPart(rest[end]))
            ++end;
        const QString word = rest.left(end).toString().toUpper();
        return word == QLatin1String("COLLATE") || word == QLatin1String("ESCAPE");
    }

    void Collate()
    {
        qsizetype p = m_pos;
        while (p < m_in.size() && m_in[p].isSpace())
            ++p;
        const qsizetype start = p;
        while (p < m_in.size() && IsIdentPart(m_in[p]))
            ++p;
        const QString name = m_in.mid(start, p - start).toUpper();
        if (name == QLatin1String("NOCASE"))
            m_out += QStringLiteral("COLLATE ") + QuoteIdent(kPgNoCaseCollation);
        else if (name == QLatin1String("BINARY"))
            m_out += QStringLiteral("COLLATE \"C\"");
        else
            Refuse(QStringLiteral("COLLATE %1").arg(name));
        m_pos = p;
    }

    // A statement that declares columns, where "char(n)" is a type.
    bool Declares() const
    {
        const QString first = m_in.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        return first == QLatin1String("CREATE") || first == QLatin1String("ALTER");
    }

    // SQLite's char(a, b, ...) gives the characters of those code points; the server's chr takes one: the call
    // becomes (chr(a) || chr(b) ...), and char() the empty text it gives.
    void CharCall()
    {
        qsizetype p = m_pos;
        while (p < m_in.size() && m_in[p] != QLatin1Char('('))
            ++p;
        ++p;
        while (p < m_in.size() && m_in[p].isSpace())
            ++p;
        if (p < m_in.size() && m_in[p] == QLatin1Char(')')) {
            m_out += QStringLiteral("''");
            m_pos = p + 1;
            return;
        }
        m_pendingCall = Call::Char;
    }

    // The server's terms for a call of the embedded engine's own, written around its arguments as they are copied:
    // group_concat(x[, separator]) is string_agg((x)::text, separator or ','), iif(c, a, b) is
    // (CASE WHEN c THEN a ELSE b END), char(a, b) is (chr(a) || chr(b)).
    enum class Call { None, GroupConcat, Iif, Char };
    struct OpenCall {
        Call kind;
        std::size_t depth; // m_fromList's size inside its parentheses
        int commas;
    };

    void OpenPendingCall()
    {
        const Call kind = std::exchange(m_pendingCall, Call::None);
        if (kind == Call::Iif) {
            m_out += QStringLiteral("(CASE WHEN ");
        } else if (kind == Call::Char) {
            m_out += QStringLiteral("(chr(");
        } else {
            m_out += QLatin1Char('(');
            qsizetype p = m_pos;
            while (p < m_in.size() && m_in[p].isSpace())
                ++p;
            const QChar after = p + 8 < m_in.size() ? m_in[p + 8] : QChar();
            if (m_in.mid(p, 8).compare(QLatin1String("DISTINCT"), Qt::CaseInsensitive) == 0 && !IsIdentPart(after)) {
                m_out += QStringLiteral("DISTINCT ");
                for (m_pos = p + 8; At().isSpace();)
                    ++m_pos;
            }
            m_out += QLatin1Char('(');
        }
        m_calls.push_back({kind, m_fromList.size(), 0});
    }

    // True when the comma or closing parenthesis belongs to a rewritten call and was written in its terms.
    bool CallPunctuation(QChar c)
    {
        if (m_calls.empty() || m_calls.back().depth != m_fromList.size())
            return false;
        OpenCall& call = m_calls.back();
        if (c == QLatin1Char(',')) {
            ++call.commas;
            if (call.kind == Call::GroupConcat)
                m_out += call.commas == 1 ? QStringLiteral(")::text, ") : QStringLiteral(", ");
            else if (call.kind == Call::Char)
                m_out += QStringLiteral(") || chr(");
            else
                m_out += call.commas == 1 ? QStringLiteral(" THEN ") : QStringLiteral(" ELSE ");
            while (At(1).isSpace()) // the comma is passed over by the caller
                ++m_pos;
            return true;
        }
        if (call.kind == Call::GroupConcat)
            m_out += call.commas == 0 ? QStringLiteral(")::text, ',')") : QStringLiteral(")");
        else if (call.kind == Call::Char)
            m_out += QStringLiteral("))");
        else
            m_out += QStringLiteral(" END)");
        m_calls.pop_back();
        return true;
    }

    void Punctuation(QChar c)
    {
        if (Pg() && c == QLatin1Char('=') && At(1) == QLatin1Char('='))
            ++m_pos; // "==" is "=" on the server
        if (c == QLatin1Char(';')) {
            ExpandInsertedStar();
            m_lastWord.clear();
        }
        if (c == QLatin1Char('*') && m_inserting && m_lastWord == QLatin1String("SELECT") && m_fromList.size() == 1 &&
            m_out.trimmed().endsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            m_starAt = m_out.size();
        const bool open = c == QLatin1Char('(') && m_pendingCall != Call::None;
        const bool separates = c == QLatin1Char(',') || c == QLatin1Char(')');
        if (!open && !(separates && CallPunctuation(c)))
            m_out += c;
        ++m_pos;
        if (c == QLatin1Char('(')) {
            m_derived.push_back(Pg() && m_expectTable);
            m_fromList.push_back(false);
            m_expectTable = false;
            if (open)
                OpenPendingCall();
        } else if (c == QLatin1Char(')')) {
            if (m_fromList.size() > 1) {
                m_fromList.pop_back();
                if (m_derived.back() && !AliasFollows())
                    m_out += QStringLiteral(" AS kyx_derived%1").arg(++m_derivedCount);
                m_derived.pop_back();
            }
            m_expectTable = false;
        } else if (c == QLatin1Char(',')) {
            m_expectTable = m_fromList.back();
        } else if (c == QLatin1Char(';')) {
            m_fromList.assign(1, false);
            m_derived.clear();
            m_expectTable = false;
        } else {
            m_expectTable = false;
        }
    }

    void Significant() { m_expectTable = false; }

    // The term just copied ends its condition: a word (AND, ORDER, ...), ")", ";" or the end follow it.
    bool StandsAlone() const
    {
        const QChar next = NextSignificant();
        return next.isNull() || next.isLetter() || next == QLatin1Char(')') || next == QLatin1Char(';');
    }

    // After a subquery in a FROM list: whether a name for it follows (the server wants one; SQLite does not).
    bool AliasFollows() const
    {
        qsizetype p = m_pos;
        while (p < m_in.size() && m_in[p].isSpace())
            ++p;
        if (p < m_in.size() && (m_in[p] == QLatin1Char('"') || m_in[p] == QLatin1Char('[') || m_in[p] == QLatin1Char('`')))
            return true;
        qsizetype end = p;
        while (end < m_in.size() && IsIdentPart(m_in[end]))
            ++end;
        const QString word = m_in.mid(p, end - p).toUpper();
        return !word.isEmpty() && !word.front().isDigit() &&
               !IsOneOf(word, {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "OFFSET", "UNION", "EXCEPT", "INTERSECT",
                               "JOIN", "LEFT", "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "NATURAL", "ON", "USING",
                               "WINDOW", "RETURNING", "FOR", "FETCH"});
    }

    void CopyQuoted(QChar quote) { m_out += ReadQuoted(quote, quote); }

    // Reads a quoted token starting at m_pos and returns it with its quotes (doubling kept as written).
    QString ReadQuoted(QChar open, QChar close)
    {
        const qsizetype start = m_pos++;
        while (m_pos < m_in.size()) {
            if (m_in[m_pos] == close) {
                if (close != QLatin1Char(']') && At(1) == close) {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return m_in.mid(start, m_pos - start);
            }
            ++m_pos;
        }
        ThrowInvalidOperation(QStringLiteral("Unterminated %1 in SQL: %2").arg(open).arg(m_in));
    }

    static QString Unquote(const QString& quoted)
    {
        const QChar close = quoted.back();
        QString inner = quoted.mid(1, quoted.size() - 2);
        if (close != QLatin1Char(']'))
            inner.replace(QString(2, close), QString(close));
        return inner;
    }

    void CopyUntil(const QString& end)
    {
        const qsizetype stop = m_in.indexOf(end, m_pos + 2);
        const qsizetype next = stop < 0 ? m_in.size() : stop + end.size();
        m_out += m_in.mid(m_pos, next - m_pos);
        m_pos = next;
    }

    QString ReadWord()
    {
        const qsizetype start = m_pos;
        while (IsIdentPart(At()))
            ++m_pos;
        return m_in.mid(start, m_pos - start);
    }

    // After a table name: a ".db" extension (any case) that is not followed by more of an identifier.
    bool SkipExtension()
    {
        if (At() != QLatin1Char('.') || At(1).toLower() != QLatin1Char('d') || At(2).toLower() != QLatin1Char('b') ||
            IsIdentPart(At(3)) || At(3) == QLatin1Char('.'))
            return false;
        m_pos += 3;
        return true;
    }

    void Word()
    {
        const QString word = ReadWord();
        const QString upper = word.toUpper();
        if (upper == QLatin1String("INTO")) {
            m_insertInto = Pg() && m_lastWord == QLatin1String("INSERT");
            m_inserting = m_inserting || m_insertInto;
        }
        if (Pg() && PgWord(word, upper))
            return;
        if (IsOneOf(upper, {"FROM", "JOIN", "INTO", "UPDATE", "TABLE"})) {
            m_out += word;
            m_expectTable = true;
            if (upper == QLatin1String("FROM"))
                m_fromList.back() = true;
            return;
        }
        if (IsOneOf(upper, {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "ON", "USING",
                            "SET", "VALUES", "SELECT", "WINDOW", "RETURNING"})) {
            m_out += word;
            m_fromList.back() = false;
            m_expectTable = false;
            return;
        }
        if (m_expectTable &&
            IsOneOf(upper, {"IF", "NOT", "EXISTS", "OR", "REPLACE", "ROLLBACK", "ABORT", "FAIL", "IGNORE", "LEFT",
                            "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "NATURAL"})) {
            m_out += word;
            return;
        }
        const bool extension = SkipExtension();
        TableReference(word, extension);
    }

    // A name that may be a table: qualified when it stands where a table stands.
    void TableReference(const QString& name, bool forceQuote)
    {
        const bool tablePosition = m_expectTable;
        m_expectTable = false;
        if (At() == QLatin1Char('.') || At() == QLatin1Char('(')) {
            m_out += forceQuote ? Ident(name) : name; // already qualified, or a function
            return;
        }
        const QString schema = (tablePosition && m_ctx.QualifierFor) ? m_ctx.QualifierFor(name) : QString();
        if (!schema.isEmpty())
            m_out += Ident(schema) + QLatin1Char('.') + Ident(name);
        else
            m_out += forceQuote ? Ident(name) : name;
        if (tablePosition) {
            InsertTarget(schema, name);
            StarSource(schema, name);
        }
    }

    void QuotedIdentifier()
    {
        const QChar open = At();
        const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
        const QString quoted = ReadQuoted(open, close);
        const QString inner = Unquote(quoted);
        const TableName table = ParseTableName(inner);
        if (!table.Macro.isEmpty()) {
            EmitQualified(MacroSchema(table.Macro), table.Name);
        } else if (!table.Folder.isEmpty()) {
            EmitQualified(FolderSchema(table.Folder), table.Name);
        } else {
            const bool extension = table.Name != inner;
            if (extension || m_expectTable)
                TableReference(table.Name, true);
            else
                m_out += Pg() ? Ident(inner) : quoted;
        }
        m_expectTable = false;
    }

    void EmitQualified(const QString& schema, const QString& name)
    {
        m_out += Ident(schema) + QLatin1Char('.') + Ident(name);
        m_expectTable = false;
        InsertTarget(schema, name);
        StarSource(schema, name);
    }

    // A table named in the FROM list of an INSERT's "SELECT *".
    void StarSource(const QString& schema, const QString& name)
    {
        if (m_starAt >= 0 && m_fromList.size() == 1)
            m_starSources << QStringList{schema, name};
    }

    // The "*" of "INSERT INTO t SELECT * FROM u" as u's own columns: on the server it would bring u's row-id
    // column too, one column more than the table's own. A "*" over several tables is left as it is.
    void ExpandInsertedStar()
    {
        const qsizetype at = std::exchange(m_starAt, -1);
        const QList<QStringList> sources = std::exchange(m_starSources, {});
        m_inserting = false;
        if (at < 0 || sources.size() != 1 || !m_ctx.InsertColumns)
            return;
        QStringList quoted;
        for (const QString& column : m_ctx.InsertColumns(sources[0][0], sources[0][1]))
            quoted << Ident(column);
        if (!quoted.isEmpty())
            m_out.replace(at, 1, quoted.join(QStringLiteral(", ")));
    }

    // After the table of "INSERT INTO": its column list when the statement gives none.
    void InsertTarget(const QString& schema, const QString& name)
    {
        if (!std::exchange(m_insertInto, false) || !m_ctx.InsertColumns)
            return;
        const QChar next = NextSignificant();
        if (next == QLatin1Char('(') || next.isNull())
            return;
        const QStringList columns = m_ctx.InsertColumns(schema, name);
        if (columns.isEmpty())
            return;
        QStringList quoted;
        for (const QString& column : columns)
            quoted << Ident(column);
        m_out += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    QString MacroSchema(const QString& macro) const
    {
        const QString schema = m_ctx.SchemaForMacro ? m_ctx.SchemaForMacro(macro.toUpper()) : QString();
        if (schema.isEmpty())
            throw MissingTableError(QStringLiteral("No database is open for the path macro :%1:").arg(macro.toUpper()));
        return schema;
    }

    QString FolderSchema(const QString& folder) const
    {
        const QString schema = m_ctx.SchemaForFolder ? m_ctx.SchemaForFolder(folder) : QString();
        if (schema.isEmpty())
            throw MissingTableError(QStringLiteral("No database is open for the folder %1").arg(folder));
        return schema;
    }

    void Colon()
    {
        // ":NAME:" followed by a table name is a path macro; ":Name" and ":"Name"" are parameters.
        if (IsIdentStart(At(1))) {
            ++m_pos;
            const QString word = ReadWord();
            if (At() == QLatin1Char(':') && (IsIdentStart(At(1)) || At(1) == QLatin1Char('"'))) {
                if (!IsPathMacro(word))
                    ThrowInvalidOperation(QStringLiteral("Unknown path macro :%1: in SQL: %2").arg(word, m_in));
                ++m_pos;
                MacroTable(word);
                return;
            }
            EmitParam(word);
            return;
        }
        if (At(1) == QLatin1Char('"')) {
            ++m_pos;
            EmitParam(Unquote(ReadQuoted(QLatin1Char('"'), QLatin1Char('"'))));
            return;
        }
        Punctuation(At());
    }

    void MacroTable(const QString& macro)
    {
        const QString schema = MacroSchema(macro);
        QString name;
        if (At() == QLatin1Char('"')) {
            name = StripTableExtension(Unquote(ReadQuoted(QLatin1Char('"'), QLatin1Char('"'))));
        } else {
            name = ReadWord();
            SkipExtension();
        }
        EmitQualified(schema, name);
    }

    void EmitParam(const QString& name)
    {
        qsizetype index = -1;
        if (!name.isEmpty()) {
            for (qsizetype i = 0; i < m_params.size(); ++i) {
                if (m_params[i].compare(name, Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
            }
        }
        if (index < 0) {
            m_params << name;
            index = m_params.size() - 1;
        }
        m_out += (Pg() ? QLatin1Char('$') : QLatin1Char('?')) + QString::number(index + 1);
        m_expectTable = false;
    }

    const QString& m_in;
    const SqlContext& m_ctx;
    qsizetype m_pos = 0;
    QString m_out;
    QStringList m_params;
    bool m_expectTable = false;
    QString m_lastWord; // upper case, the statement's word before this one (PostgreSQL dialect)
    std::vector<bool> m_fromList{false}; // per parenthesis depth: inside a FROM list
    Call m_pendingCall = Call::None;      // a rewritten call whose "(" comes next
    std::vector<OpenCall> m_calls;
    std::vector<bool> m_derived; // per parenthesis depth: a subquery standing where a table stands
    int m_derivedCount = 0;
    bool m_insertInto = false; // the next table named is an INSERT's
    bool m_inserting = false;  // the statement is an INSERT
    qsizetype m_starAt = -1;   // where the "*" of an INSERT's "SELECT *" is in m_out
    QList<QStringList> m_starSources; // the tables of its FROM list: {schema, name}
};


// A column definition's name and declared type (up to its constraints); false for a table constraint.
bool SplitColumnDefinition(const QString& definition, QString& name, QString& declared)
{
    static const QRegularExpression column(
        QStringLiteral(R"(^\s*("(?:[^"]|"")*"|[\w$#]+)\s*(.*?)\s*(?:\b(?:NOT|NULL|PRIMARY|UNIQUE|DEFAULT|)"
                       R"(GENERATED|REFERENCES|CHECK|COLLATE|CONSTRAINT)\b.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = column.match(definition);
    if (!match.hasMatch())
        return false;
    name = match.captured(1);
    static const QStringList tableConstraints{QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                              QStringLiteral("CONSTRAINT"), QStringLiteral("CHECK"),
                                              QStringLiteral("FOREIGN"), QStringLiteral("EXCLUDE")};
    if (tableConstraints.contains(name.toUpper()))
        return false;
    declared = match.captured(2).simplified();
    return true;
}

// The server's own types, as a declaration names them (a size in parentheses only where the server takes one).
bool IsServerType(const QString& declared)
{
    static const QRegularExpression server(
        QStringLiteral(R"(^(?:TEXT|BIGINT|SMALLINT|INTEGER|INT|INT2|INT4|INT8|BOOLEAN|BOOL|REAL|DOUBLE PRECISION|)"
                       R"(FLOAT8|BYTEA|DATE|UUID|JSONB?|)"
                       R"((?:TIME|TIMESTAMP)(?:\s*\(\s*\d\s*\))?(?: WITH(?:OUT)? TIME ZONE)?|)"
                       R"((?:NUMERIC|DECIMAL)(?:\s*\(\s*\d+\s*(?:,\s*\d+\s*)?\))?|)"
                       R"((?:VARCHAR|CHARACTER VARYING|CHAR|CHARACTER)(?:\s*\(\s*\d+\s*\))?)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return server.match(declared).hasMatch();
}

} // namespace

QStringList ParenthesisTerms(const QString& sql)
{
    QStringList terms;
    QString term;
    int depth = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            quote = c == quote ? QChar() : quote; // a doubled quote closes and opens again
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            quote = c == u'[' ? QChar(u']') : c;
        } else if (c == u'(' && depth++ == 0) {
            continue;
        } else if (c == u')' && --depth == 0) {
            terms << term.trimmed();
            break;
        } else if (c == u',' && depth == 1) {
            terms << term.trimmed();
            term.clear();
            continue;
        }
        if (depth > 0)
            term += c;
    }
    return terms;
}

QString UncarriedServerDdl(const QString& sql)
{
    static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+(?:(?:GLOBAL\s+|LOCAL\s+)?(?:TEMP|TEMPORARY|UNLOGGED)\s+)?TABLE\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!create.match(sql).hasMatch())
        return {};
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    static const QRegularExpression asSelect(QStringLiteral(R"(\bAS\s+(?:SELECT|WITH|VALUES|TABLE)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto as = asSelect.match(sql);
    if (open < 0 || (as.hasMatch() && as.capturedStart() < open))
        return {}; // CREATE TABLE ... AS SELECT takes the types of its query
    for (const QString& definition : ParenthesisTerms(sql.mid(open))) {
        QString name, declared;
        if (!SplitColumnDefinition(definition, name, declared))
            continue;
        if (declared.isEmpty())
            return QStringLiteral("column %1 has no type").arg(name);
        if (!IsServerType(declared))
            return QStringLiteral("column %1 is declared %2, which the server does not have").arg(name, declared);
    }
    return {};
}

void RefuseUncarriedServerDdl(const QString& sql)
{
    const QString why = UncarriedServerDdl(sql);
    if (!why.isEmpty())
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("The database server cannot run this statement (%1): %2").arg(why, sql));
}

TranslatedSql TranslateSql(const QString& sql, const SqlContext& context)
{
    return Translator(sql, context).Run();
}

bool IsPathMacro(const QString& name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("TBLS") || upper == QLatin1String("DATA") || upper == QLatin1String("COMPANY");
}

bool IsSqlBlank(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

QString QuoteIdent(const QString& identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString EscapeLike(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString QuoteLiteral(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString StripTableExtension(const QString& name)
{
    if (name.size() > 3 && name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        return name.left(name.size() - 3);
    return name;
}

TableName ParseTableName(const QString& text)
{
    QString t = text.trimmed();
    if (t.size() >= 2 && ((t.front() == QLatin1Char('"') && t.back() == QLatin1Char('"')) ||
                          (t.front() == QLatin1Char('[') && t.back() == QLatin1Char(']'))))
        t = t.mid(1, t.size() - 2);
    TableName result;
    if (t.startsWith(QLatin1Char(':'))) {
        const qsizetype end = t.indexOf(QLatin1Char(':'), 1);
        if (end > 1 && IsPathMacro(t.mid(1, end - 1))) {
            result.Macro = t.mid(1, end - 1).toUpper();
            t = t.mid(end + 1);
        }
    }
    if (result.Macro.isEmpty() && HasFolder(t)) {
        const qsizetype sep = std::max(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\')));
        result.Folder = t.left(sep);
        t = t.mid(sep + 1);
    }
    result.Name = StripTableExtension(t);
    return result;
}

} // namespace kyx::db
