/*
 * Parses a filter text into a tree of conditions that can be used in two ways: ToSql writes it as
 * an SQL condition with bound values, and Evaluate tests it against a row whose values a reader
 * supplies. The parser looks one token ahead and knows nothing of field types; literals are
 * converted to a field's stored form when the tree is used. While SQL is written, the nodes share
 * one list of binds and append to it as they go. Both ways have to treat NULL alike, which is why
 * a flag for an enclosing NOT travels down the tree.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"
#include "platform/db/SqlTranslator.h"

#include <vector>

namespace kyx::db
{
namespace
{

// The order is the index into the table in OpSql; change both together.
enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// The operator that keeps the meaning when the two sides are swapped: "5 < Age" is "Age > 5".
// Equality and inequality do not depend on the side.
Op Mirror(Op op)
{
    switch (op) {
    case Op::Lt:
        return Op::Gt;
    case Op::Gt:
        return Op::Lt;
    case Op::Le:
        return Op::Ge;
    case Op::Ge:
        return Op::Le;
    default:
        return op;
    }
}

QString OpSql(Op op)
{
    static const char* const text[] = {"=", "<>", "<", ">", "<=", ">="};
    return QLatin1String(text[int(op)]);
}

// Only the sign of cmp counts, so results of QString::compare and of Cmp can both be passed.
bool Holds(Op op, int cmp)
{
    switch (op) {
    case Op::Eq:
        return cmp == 0;
    case Op::Ne:
        return cmp != 0;
    case Op::Lt:
        return cmp < 0;
    case Op::Gt:
        return cmp > 0;
    case Op::Le:
        return cmp <= 0;
    case Op::Ge:
        return cmp >= 0;
    }
    return false;
}

template <typename T> int Cmp(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares two stored values of one field type; both non-null.
int CompareStored(FieldType type, const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs)
{
    switch (StorageOf(type)) {
    case StorageClass::Integer:
    case StorageClass::Boolean:
    case StorageClass::Money:
        // Two whole numbers are compared as 64-bit integers, because a double cannot hold each of
        // them exactly above 2^53.
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
            return Cmp(a.toDouble(), b.toDouble());
        return Cmp(a.toLongLong(), b.toLongLong());
    case StorageClass::Real:
        return Cmp(a.toDouble(), b.toDouble());
    case StorageClass::Blob:
        return Cmp(a.toByteArray(), b.toByteArray());
    case StorageClass::Text:
        return QString::compare(a.toString(), b.toString(), cs);
    default:
        // Dates and times are compared as their stored text, which sorts by time because it is ISO
        // and padded with zeros. The case option has no part in this.
        return QString::compare(a.toString(), b.toString());
    }
}

QString Placeholder(QList<QVariant>& binds, const QVariant& value)
{
    // The value is added first, so its place counted from 1 is its number: the first gives "?1".
    // Values already in the list are counted too, and the caller has to bind the list in this
    // order.
    binds << value;
    return QLatin1Char('?') + QString::number(binds.size());
}

struct Operand {
    // Decides which of the two members below counts. A literal that is null stands for the keyword
    // NULL.
    bool isField = false;
    QString name;     // field name
    QVariant literal; // QString, qlonglong, double, bool or null
};

// Common base of the tree's nodes. The public ToSql starts with negated false, and each NOT on the
// way down flips it.
class Node : public FilterExpression
{
public:
    QString ToSql(const FieldResolver& f, FilterOptions o, QList<QVariant>& binds) const override
    {
        return Sql(f, o, binds, false);
    }
    // negated: the node stands under a NOT, so NULL comparisons must read as false, not unknown.
    virtual QString Sql(const FieldResolver& f, FilterOptions o, QList<QVariant>& binds, bool negated) const = 0;
};

class Logic : public Node
{
public:
    Logic(bool isAnd, std::shared_ptr<Node> l, std::shared_ptr<Node> r) : m_and(isAnd), m_l(l), m_r(r) {}
    QString Sql(const FieldResolver& f, FilterOptions o, QList<QVariant>& binds, bool negated) const override
    {
        // Two separate statements put the binds of the left side before those of the right; as
        // arguments of one call their order would be unspecified. The flag passes unchanged, since
        // a NOT around the pair applies to both sides.
        const QString l = m_l->Sql(f, o, binds, negated);
        const QString r = m_r->Sql(f, o, binds, negated);
        return QStringLiteral("(%1 %2 %3)").arg(l, m_and ? QStringLiteral("AND") : QStringLiteral("OR"), r);
    }
    bool Evaluate(const FieldResolver& f, const ValueReader& v, FilterOptions o) const override
    {
        // The right side is not read when the left one already decides.
        return m_and ? (m_l->Evaluate(f, v, o) && m_r->Evaluate(f, v, o))
                     : (m_l->Evaluate(f, v, o) || m_r->Evaluate(f, v, o));
    }

private:
    bool m_and;
    std::shared_ptr<Node> m_l, m_r;
};

class Not : public Node
{
public:
    explicit Not(std::shared_ptr<Node> child) : m_child(child) {}
    QString Sql(const FieldResolver& f, FilterOptions o, QList<QVariant>& binds, bool negated) const override
    {
        // The flag flips instead of being set, because two NOTs cancel out. Under an even number
        // of them an unknown result drops the row just as false would, so no replacement is needed
        // there.
        return QStringLiteral("(NOT %1)").arg(m_child->Sql(f, o, binds, !negated));
    }
    bool Evaluate(const FieldResolver& f, const ValueReader& v, FilterOptions o) const override
    {
        return !m_child->Evaluate(f, v, o);
    }

private:
    std::shared_ptr<Node> m_child;
};

class NullTest : public Node
{
public:
    NullTest(QString field, bool isNull) : m_field(std::move(field)), m_isNull(isNull) {}
    // Ignores the negated flag: IS NULL gives true or false and never unknown, so NOT around it
    // works as it stands. Nothing is bound either.
    QString Sql(const FieldResolver& f, FilterOptions, QList<QVariant>&, bool) const override
    {
        return QStringLiteral("(%1 %2)").arg(f(m_field).sql,
                                             m_isNull ? QStringLiteral("IS NULL") : QStringLiteral("IS NOT NULL"));
    }
    bool Evaluate(const FieldResolver&, const ValueReader& v, FilterOptions) const override
    {
        return v(m_field).isNull() == m_isNull;
    }

private:
    QString m_field;
    bool m_isNull;
};

// field op literal, field op field, or literal op literal.
class Compare : public Node
{
public:
    Compare(Operand l, Op op, Operand r) : m_op(op)
    {
        // Puts the field on the left, so "5 < Age" is kept as Age > 5. The methods below rely on
        // it: if m_l is no field, both sides are literals.
        if (!l.isField && r.isField) {
            std::swap(l, r);
            m_op = Mirror(op);
        }
        m_l = std::move(l);
        m_r = std::move(r);
    }

    QString Sql(const FieldResolver& f, FilterOptions o, QList<QVariant>& binds, bool negated) const override
    {
        // For a row without a city, City = 'Rome' is unknown in SQL, and NOT of unknown would drop
        // the row. With coalesce the comparison is false and NOT makes it true, which is also what
        // Evaluate and Not give.
        const QString condition = RawSql(f, o, binds);
        // "1 = 0" rather than 0: false on both engines (the server does not take a number for a truth value).
        return negated ? QStringLiteral("coalesce(%1, 1 = 0)").arg(condition) : condition;
    }

    // Takes its cases in the same order as RawSql; a change to one of them needs the same change
    // in the other, or a filter would pick different rows in the database and in memory.
    bool Evaluate(const FieldResolver& f, const ValueReader& v, FilterOptions o) const override
    {
        const Qt::CaseSensitivity cs = (o & foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (!m_l.isField)
            return Holds(m_op, QString::compare(m_l.literal.toString(), m_r.literal.toString(), cs));
        const FieldInfo info = f(m_l.name);
        const QVariant left = v(m_l.name);
        if (m_r.isField) {
            const QVariant right = v(m_r.name);
            return !left.isNull() && !right.isNull() && Holds(m_op, CompareStored(info.type, left, right, cs));
        }
        // Has to stand before the NULL test below: an empty text is stored as NULL, so City = ''
        // asks for rows where the field is NULL. Ordering against nothing holds for no row.
        if (MeansEmpty())
            return m_op == Op::Eq ? left.isNull() : (m_op == Op::Ne ? !left.isNull() : false);
        // Also covers <>: City <> 'Rome' leaves out rows without a city, as SQL does.
        if (left.isNull())
            return false;
        // Tests for null and not for empty, since the literal '*' leaves an empty prefix that
        // matches all texts. With <> both sides of == are false for a text that does not start
        // with the prefix, so the row passes.
        if (const QString prefix = Prefix(info, o); !prefix.isNull())
            return left.toString().startsWith(prefix, cs) == (m_op == Op::Eq);
        return Holds(m_op, CompareStored(info.type, left, Literal(info), cs));
    }

private:
    // True for the keyword NULL and for '' alike, so Name = NULL works like Name IS NULL.
    bool MeansEmpty() const
    {
        return m_r.literal.isNull() || (m_r.literal.typeId() == QMetaType::QString && m_r.literal.toString().isEmpty());
    }

    // The leading part a "text*" literal compares, or a null string when the comparison is whole.
    QString Prefix(const FieldInfo& info, FilterOptions o) const
    {
        // A star counts only at the end of a quoted literal compared by = or <> with a text field:
        // 'Ro*' gives "Ro". Elsewhere in the text, or with another operator, it is an ordinary
        // character.
        if ((o & foNoPartialCompare) || !IsTextType(info.type) || (m_op != Op::Eq && m_op != Op::Ne) ||
            m_r.literal.typeId() != QMetaType::QString)
            return QString();
        const QString text = m_r.literal.toString();
        return text.endsWith(QLatin1Char('*')) ? QString(text.chopped(1)) : QString();
    }

    // Brings the literal into the form the column holds, so that both sides compare alike: 12.5
    // against a money field becomes 125000, and a typed date becomes ISO text. A text the field
    // type cannot take throws InvalidValueError here, when the filter is used and not when it is
    // parsed. Size 0 turns the length check off, so a literal longer than the column is allowed.
    QVariant Literal(const FieldInfo& info) const
    {
        if (m_r.literal.typeId() == QMetaType::QString)
            return TextToStored(info.type, 0, m_r.literal.toString(), m_l.name);
        return ValueToStored(info.type, 0, m_r.literal, m_l.name);
    }

    QString RawSql(const FieldResolver& f, FilterOptions o, QList<QVariant>& binds) const
    {
        const bool ci = o & foCaseInsensitive;
        if (!m_l.isField) {
            // Fetched on its own line so that the left value is bound before the right one.
            const QString l = Placeholder(binds, m_l.literal);
            return QStringLiteral("(%1 %2 %3)").arg(l, OpSql(m_op), Placeholder(binds, m_r.literal));
        }
        const FieldInfo info = f(m_l.name);
        const QString collate = (ci && IsTextType(info.type)) ? QStringLiteral(" COLLATE NOCASE") : QString();
        if (m_r.isField)
            return QStringLiteral("(%1 %2 %3%4)").arg(info.sql, OpSql(m_op), f(m_r.name).sql, collate);
        // Tested before anything is bound, because "= ?" with a null value is unknown in SQL and
        // would find no row.
        if (MeansEmpty())
            return m_op == Op::Eq   ? QStringLiteral("(%1 IS NULL)").arg(info.sql)
                   : m_op == Op::Ne ? QStringLiteral("(%1 IS NOT NULL)").arg(info.sql)
                                    : QStringLiteral("0");
        if (const QString prefix = Prefix(info, o); !prefix.isNull()) {
            // LIKE ignores the case of ASCII letters in SQLite by default, so it serves only the
            // case-insensitive filter; the other form compares the first characters exactly, 'Ro*'
            // giving substr(City, 1, 2) = ?1. The ESCAPE clause names the backslash, so EscapeLike
            // has to use the same character.
            const QString test = ci ? QStringLiteral("%1 LIKE %2 ESCAPE '\\'")
                                          .arg(info.sql, Placeholder(binds, EscapeLike(prefix) + QLatin1Char('%')))
                                    : QStringLiteral("substr(%1, 1, %2) = %3")
                                          .arg(info.sql)
                                          .arg(prefix.size())
                                          .arg(Placeholder(binds, prefix));
            // The NOT NULL test makes <> plainly false for a row without a value, in line with
            // Evaluate.
            return m_op == Op::Eq ? QStringLiteral("(%1)").arg(test)
                                  : QStringLiteral("(%1 IS NOT NULL AND NOT (%2))").arg(info.sql, test);
        }
        return QStringLiteral("(%1 %2 %3%4)").arg(info.sql, OpSql(m_op), Placeholder(binds, Literal(info)), collate);
    }

    Operand m_l;
    Op m_op;
    Operand m_r;
};

// --- parser ---

enum class Tok { End, LParen, RParen, Op, Text, Number, Name, Word };

// The position counts from 0; Fail adds 1 for the message.
struct Token {
    Tok kind = Tok::End;
    QString text; // word upper-cased, name or literal text
    Op op = Op::Eq;
    int position = 0;
};

// Recursive descent with one token of lookahead: m_tok is the next token not yet used and m_pos
// points just behind it. A method that uses a token calls Advance before it returns.
class Parser
{
public:
    // Reading the first token may already throw, for instance on an unterminated quote.
    explicit Parser(const QString& text) : m_text(text) { Advance(); }

    std::shared_ptr<Node> Parse()
    {
        auto node = OrExpr();
        // Catches what is left over after a complete condition, as in "A = 1 B", which would
        // otherwise be dropped unseen.
        if (m_tok.kind != Tok::End)
            Fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return node;
    }

private:
    [[noreturn]] void Fail(const QString& what) const
    {
        // The last two texts go in with one arg call, so a "%3" inside the filter is not taken for
        // a placeholder.
        throw FilterSyntaxError(QStringLiteral("Filter expression incorrectly formed at position %1 (%2): %3")
                                    .arg(m_tok.position + 1)
                                    .arg(what, m_text));
    }

    // Gives a null character past the end, which is neither space, digit nor letter; the scanning
    // loops stop there without a bounds check of their own.
    QChar At(int offset = 0) const { return m_pos + offset < m_text.size() ? m_text[m_pos + offset] : QChar(); }

    QString Quoted(QChar close)
    {
        QString out;
        ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == close) {
                // A doubled apostrophe stands for one: 'O''Brien' gives O'Brien. Names in brackets
                // or double quotes have no such rule and end at the first closing character.
                if (close == QLatin1Char('\'') && At() == close) {
                    out += c;
                    ++m_pos;
                    continue;
                }
                return out;
            }
            out += c;
        }
        Fail(QStringLiteral("unterminated %1").arg(close));
    }

    void Advance()
    {
        while (At().isSpace())
            ++m_pos;
        m_tok = Token{};
        // Set before the token is read, so that an error inside it points to its start.
        m_tok.position = int(m_pos);
        const QChar c = At();
        // The fresh token already has the kind End.
        if (c.isNull())
            return;
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            m_tok.kind = c == QLatin1Char('(') ? Tok::LParen : Tok::RParen;
            m_tok.text = c;
            ++m_pos;
        } else if (c == QLatin1Char('\'')) {
            m_tok.kind = Tok::Text;
            m_tok.text = Quoted(QLatin1Char('\''));
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            m_tok.kind = Tok::Name;
            m_tok.text = Quoted(c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"'));
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && (At(1).isDigit()))) {
            NumberToken();
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            WordToken();
        } else {
            OperatorToken();
        }
    }

    void NumberToken()
    {
        // The first character is taken unseen, as Advance has checked it; it may be the minus,
        // which the loop would not accept.
        const qsizetype start = m_pos++;
        while (At().isDigit() || At() == QLatin1Char('.'))
            ++m_pos;
        m_tok.kind = Tok::Number;
        m_tok.text = m_text.mid(start, m_pos - start);
    }

    // A keyword (in capitals) or a field's name as written.
    void WordToken()
    {
        const qsizetype start = m_pos;
        while (At().isLetterOrNumber() || At() == QLatin1Char('_'))
            ++m_pos;
        const QString word = m_text.mid(start, m_pos - start);
        const QString upper = word.toUpper();
        static const QStringList keywords{QStringLiteral("AND"),  QStringLiteral("OR"),   QStringLiteral("NOT"),
                                          QStringLiteral("IS"),   QStringLiteral("NULL"), QStringLiteral("TRUE"),
                                          QStringLiteral("FALSE")};
        // Keywords are matched in any case, so a field called Not or Null can only be written in
        // brackets or double quotes.
        const bool keyword = keywords.contains(upper);
        m_tok.kind = keyword ? Tok::Word : Tok::Name;
        m_tok.text = keyword ? upper : word;
    }

    void OperatorToken()
    {
        const QString two = m_text.mid(m_pos, 2);
        struct {
            const char* text;
            // The two-character operators have to come first in the table, or "<=" would be read
            // as "<" followed by a stray "=".
            Op op;
        } const ops[] = {{"<>", Op::Ne}, {"!=", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge},
                         {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt}};
        for (const auto& o : ops) {
            const QLatin1String t(o.text);
            if (two.startsWith(t)) {
                m_tok.kind = Tok::Op;
                m_tok.op = o.op;
                m_tok.text = t;
                m_pos += t.size();
                return;
            }
        }
        m_tok.text = At();
        Fail(QStringLiteral("unexpected '%1'").arg(At()));
    }

    bool IsWord(const char* w) const { return m_tok.kind == Tok::Word && m_tok.text == QLatin1String(w); }

    // The three levels set the precedence: OR binds loosest, then AND, then NOT. "A = 1 OR B = 2
    // AND C = 3" therefore groups the last two. Chains of one operator group from the left.
    std::shared_ptr<Node> OrExpr()
    {
        auto left = AndExpr();
        while (IsWord("OR")) {
            Advance();
            left = std::make_shared<Logic>(false, left, AndExpr());
        }
        return left;
    }

    std::shared_ptr<Node> AndExpr()
    {
        auto left = NotExpr();
        while (IsWord("AND")) {
            Advance();
            left = std::make_shared<Logic>(true, left, NotExpr());
        }
        return left;
    }

    std::shared_ptr<Node> NotExpr()
    {
        if (IsWord("NOT")) {
            Advance();
            // NOT takes just the next comparison or bracket: in "NOT A = 1 AND B = 2" it covers A
            // only. The call to itself allows NOT NOT.
            return std::make_shared<Not>(NotExpr());
        }
        // Brackets group whole conditions, not single values: "(A) = 1" fails because an operator
        // is expected after A. They leave no node behind, as the shape of the tree holds the
        // grouping.
        if (m_tok.kind == Tok::LParen) {
            Advance();
            auto inner = OrExpr();
            if (m_tok.kind != Tok::RParen)
                Fail(QStringLiteral("')' expected"));
            Advance();
            return inner;
        }
        return Comparison();
    }

    std::shared_ptr<Node> Comparison()
    {
        const Operand left = ReadOperand();
        if (IsWord("IS")) {
            Advance();
            bool negate = false;
            if (IsWord("NOT")) {
                negate = true;
                Advance();
            }
            // A literal before IS is refused, since NullTest works on a field name.
            if (!IsWord("NULL") || !left.isField)
                Fail(QStringLiteral("'is null' needs a field"));
            Advance();
            return std::make_shared<NullTest>(left.name, !negate);
        }
        if (m_tok.kind != Tok::Op)
            Fail(QStringLiteral("comparison operator expected"));
        // Copied before Advance, which overwrites the token.
        const Op op = m_tok.op;
        Advance();
        return std::make_shared<Compare>(left, op, ReadOperand());
    }

    Operand ReadOperand()
    {
        Operand operand;
        switch (m_tok.kind) {
        case Tok::Name:
            operand.isField = true;
            operand.name = m_tok.text;
            break;
        case Tok::Text:
            operand.literal = m_tok.text;
            break;
        case Tok::Number: {
            bool ok = false;
            // Fails for a fraction or a number beyond 64 bits, which is then read as a double: 12
            // stays an integer, 1.5 does not.
            const qlonglong n = m_tok.text.toLongLong(&ok);
            operand.literal = ok ? QVariant(n) : QVariant(m_tok.text.toDouble());
            break;
        }
        case Tok::Word:
            if (m_tok.text == QLatin1String("NULL"))
                operand.literal = QVariant();
            else if (m_tok.text == QLatin1String("TRUE") || m_tok.text == QLatin1String("FALSE"))
                operand.literal = QVariant(m_tok.text == QLatin1String("TRUE"));
            else
                Fail(QStringLiteral("value expected"));
            break;
        default:
            Fail(QStringLiteral("value expected"));
        }
        // Last, since the cases above still read the current token.
        Advance();
        return operand;
    }

    QString m_text;
    qsizetype m_pos = 0;
    Token m_tok;
};

} // namespace

// A blank text means no filter and gives a null pointer, which callers have to test for. Malformed
// text throws FilterSyntaxError. Field names are not looked up here; that is left to the resolver
// passed to ToSql or Evaluate.
std::shared_ptr<const FilterExpression> FilterExpression::Parse(const QString& text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    // The parser is a temporary; the nodes keep their own copies of names and literals, so the
    // tree outlives it.
    return Parser(text).Parse();
}

} // namespace kyx::db
