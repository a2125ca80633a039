// Any bytes as an answer record of the state host, parsed with each of the four layouts (and a table of the
// conversions they do not use) into a name=value list, into a list that stands for a row (typed names) and into a
// row: the parse ends without harm, a list holds only "name=value" lines with a value, a typed field receives only
// its canonical text, and the parsed values build an outgoing record again or are refused with the field named.
#include "platform/text/Cp1252.h"
#include "processing/codec/CParse.h"

#include <QHash>
#include <cstdint>
#include <cstdlib>

using namespace kyx;

namespace
{

void check(bool sound)
{
    if (!sound)
        std::abort();
}

TFieldKind kindOf(TConvertType conversion)
{
    switch (conversion) {
    case ctDate:
        return TFieldKind::Date;
    case ctCWT:
    case ctCNT:
        return TFieldKind::Money;
    case ctInt:
        return TFieldKind::Integer;
    case ctMemo:
        return TFieldKind::Memo;
    default:
        return TFieldKind::Text;
    }
}

// The names of a layout entry ("A, B" names two).
QStringList namesOf(const TRec& entry)
{
    QStringList names;
    for (const QString& name : QString::fromLatin1(entry.FName).split(QLatin1Char(',')))
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    return names;
}

TFieldKinds makeKinds(std::span<const TRec> table)
{
    TFieldKinds kinds;
    for (const TRec& entry : table)
        for (const QString& name : namesOf(entry))
            if (!kinds.contains(TNameKey{name}))
                kinds.insert(TNameKey{name}, kindOf(entry.FType));
    return kinds;
}

// The conversions and name lists the four layouts do not use, so that their parsing is fuzzed too.
const TRec Extra[] = {{1, 1, 0, "A, B", ctNone}, {1, 2, 4, "C", ctConcat},      {1, 3, 4, "C", ctConcat},
                      {1, 4, 0, "M", ctMsg},     {2, 1, 0, "Section9", ctMemo}, {2, 2, 0, "D", ctDate},
                      {3, 1, 0, "N", ctInt},     {3, 2, 0, "E", ctEncDate},     {3, 3, 0, "W", ctCWT},
                      {3, 4, 0, "X", ctCNT},     {3, 5, 0, "Y", ctENC},         {3, 6, 0, "F", ctBoolean}};

// The tables parsed: the four layouts and the extra one.
std::span<const TRec> tableOf(int i)
{
    return i < 4 ? TParse::Layout(TRecordType(i)) : std::span<const TRec>(Extra);
}

// The kinds of a table's names, made once.
const TFieldKinds& kindsOf(int i)
{
    static const TFieldKinds kinds[] = {makeKinds(tableOf(0)), makeKinds(tableOf(1)), makeKinds(tableOf(2)),
                                        makeKinds(tableOf(3)), makeKinds(tableOf(4))};
    return kinds[i];
}

// A canonical text of its kind (see TFieldKind); empty is no value.
bool canonical(TFieldKind kind, const QString& text)
{
    if (text.isEmpty())
        return true;
    switch (kind) {
    case TFieldKind::Date:
        return QDate::fromString(text, Qt::ISODate).isValid();
    case TFieldKind::Money:
        return Currency::fromString(text).has_value();
    case TFieldKind::Integer: {
        bool ok = false;
        text.toLongLong(&ok);
        return ok;
    }
    default:
        return true;
    }
}

// A dataset row with a field for every name of a layout, typed by the entry's conversion.
class Row : public IRecordFields
{
public:
    explicit Row(const TFieldKinds& kinds) : m_kinds(kinds) {}
    bool isList() const override { return false; }
    bool hasField(const QString& name) const override { return m_kinds.contains(TNameKey{name}); }
    TFieldKind kind(const QString& name) const override { return m_kinds.value(TNameKey{name}); }
    QString text(const QString& name) const override { return m_texts.value(TNameKey{name}); }
    void setText(const QString& name, const QString& text) override
    {
        check(hasField(name) && canonical(kind(name), text));
        m_texts.insert(TNameKey{name}, text);
    }

private:
    const TFieldKinds& m_kinds;
    QHash<TNameKey, QString> m_texts;
};

void checkList(const QStringList& lines, const TFieldKinds* kinds)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        check(eq > 0 && eq + 1 < line.size());
        if (kinds != nullptr)
            check(canonical(kinds->value(TNameKey{line.left(eq)}, TFieldKind::Text), line.mid(eq + 1)));
    }
}

// The parsed list builds a record again, or the build names the field it refuses.
void checkBuild(TParse& codec, const QStringList& lines, std::span<const TRec> table)
{
    QStringList copy = lines;
    TNameValueFields fields(copy);
    QString record;
    if (codec.BuildOutgoing(fields, record, table))
        check(record.endsWith(QLatin1Char('%')) && record.count(QLatin1Char('%')) == 1);
    else
        check(record.isEmpty() && !codec.RefusedField().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fromCp1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int i = 0; i < 5; ++i) {
        const std::span<const TRec> table = tableOf(i);
        const TFieldKinds& kinds = kindsOf(i);
        TParse codec;

        QStringList plain;
        TNameValueFields plainFields(plain);
        codec.ParseIncoming(plainFields, text, table);
        checkList(plain, nullptr);
        checkBuild(codec, plain, table);

        QStringList typed;
        TNameValueFields typedFields(typed, &kinds);
        codec.ParseIncoming(typedFields, text, table);
        checkList(typed, &kinds);

        Row row(kinds);
        codec.ParseIncoming(row, text, table);
    }
    return 0;
}
