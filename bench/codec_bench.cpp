// links: processing platform_db
// Build and parse of a full registration record (241 fields) with the host record codec.
#include "QtBenchmarkMain.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "processing/codec/CParse.h"
#include "processing/codec/DatasetFields.h"
#include "processing/codec/RecordOverlay.h"

#include <QTemporaryDir>

#include <QHash>
#include <benchmark/benchmark.h>

using namespace kyx;

namespace
{

// Every field of the registration layout with a value of its conversion's kind, as name=value lines.
QStringList fullRegistration()
{
    QStringList values;
    // The layout drives the list, so a field added to it gets a value here without further change.
    for (const TRec& e : TParse::Layout(rtTitle)) {
        const QString name = QString::fromLatin1(e.FName);
        switch (e.FType) {
        case ctDate:
            values << name + QStringLiteral("=03/15/2025");
            break;
        case ctCWT:
        case ctCNT:
            // The field number makes the amounts differ: number 12 gives 120.25.
            values << name + QStringLiteral("=%1.25").arg(e.FNum * 10);
            break;
        case ctInt:
            values << name + QStringLiteral("=%1").arg(e.FNum * 100);
            break;
        case ctEncDate:
            values << name + QStringLiteral("=04/05/1970");
            break;
        default:
            // The X keeps the two numbers apart: 1 and 23 give VALUE1X23, while 12 and 3 give
            // VALUE12X3.
            values << name + QStringLiteral("=VALUE%1X%2").arg(e.SNum).arg(e.FNum);
        }
    }
    return values;
}

// A row with hashed field lookup by name, as a dataset row offers it; a slot is a value's place.
class HashRow : public IRecordFields
{
public:
    // Splits each line at its first equals sign, so a value may itself contain one. Each line
    // needs a name and a sign, as fullRegistration writes them. A repeated name overwrites the
    // earlier value.
    explicit HashRow(const QStringList& lines)
    {
        for (const QString& l : lines) {
            const qsizetype eq = l.indexOf(QLatin1Char('='));
            setText(l.left(eq), l.mid(eq + 1));
        }
    }
    bool isList() const override { return true; }
    bool hasField(const QString& name) const override { return m_slots.contains(TNameKey{name}); }
    // Values are held as plain text whatever their conversion, so dates and amounts also report
    // Text; Section9 is the one memo, matched without regard to case.
    TFieldKind kind(const QString& name) const override
    {
        return name.compare(QLatin1String("Section9"), Qt::CaseInsensitive) == 0 ? TFieldKind::Memo : TFieldKind::Text;
    }
    QString text(const QString& name) const override { return textAt(slotOf(name), name); }
    void setText(const QString& name, const QString& text) override
    {
        // A new name gets the next free index, and its empty value is appended before setTextAt
        // runs, because that method writes to an element that must already exist.
        int slot = slotOf(name);
        if (slot == NoSlot) {
            slot = int(m_values.size());
            m_slots.insert(TNameKey{name}, slot);
            m_values.append(QString());
        }
        setTextAt(slot, name, text);
    }
    int slotOf(const QString& name) const override { return m_slots.value(TNameKey{name}, NoSlot); }
    bool hasFieldAt(int slot, const QString& name) const override
    {
        // A resolved slot counts as proof that the field exists and saves the hash lookup; the
        // name is searched for only when there is no slot.
        return slot != NoSlot || hasField(name);
    }
    QString textAt(int slot, const QString& name) const override
    {
        Q_UNUSED(name);
        // An unresolved slot reads as empty text, and the name is not tried again. text() depends
        // on this for unknown fields.
        return slot == NoSlot ? QString() : m_values[slot];
    }
    void setTextAt(int slot, const QString& name, const QString& text) override
    {
        // Without a slot the write goes through setText, which creates one and comes back here
        // with it, so the two methods call each other once at most.
        if (slot == NoSlot)
            setText(name, text);
        else
            m_values[slot] = text;
    }

private:
    // Maps a name to its index in m_values. Entries are never removed or moved, so a slot handed
    // out earlier stays valid as long as the row lives.
    QHash<TNameKey, int> m_slots;
    QList<QString> m_values;
};

void BM_BuildAndParseRegistration_List(benchmark::State& state)
{
    QStringList source = fullRegistration();
    TNameValueFields fields(source);
    TParse codec;
    for (auto _ : state) {
        QString text;
        codec.VantrelBuildOutgoing(fields, text, rtTitle);
        // A new target each round makes the parse add its fields to an empty list instead of
        // overwriting those of the round before.
        QStringList target;
        TNameValueFields into(target);
        codec.VantrelParseIncoming(into, text, rtTitle);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_BuildAndParseRegistration_List)->Unit(benchmark::kMicrosecond);

// The build half alone; the difference from the combined benchmark above is roughly the cost of
// parsing into a list.
void BM_BuildRegistration_List(benchmark::State& state)
{
    QStringList source = fullRegistration();
    TNameValueFields fields(source);
    TParse codec;
    for (auto _ : state) {
        QString text;
        codec.VantrelBuildOutgoing(fields, text, rtTitle);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_BuildRegistration_List)->Unit(benchmark::kMicrosecond);

// One row is both source and target, so each build after the first reads what the previous parse
// stored.
void BM_BuildAndParseRegistration_HashedRow(benchmark::State& state)
{
    HashRow row(fullRegistration());
    TParse codec;
    for (auto _ : state) {
        QString text;
        codec.VantrelBuildOutgoing(row, text, rtTitle);
        codec.VantrelParseIncoming(row, text, rtTitle);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_BuildAndParseRegistration_HashedRow)->Unit(benchmark::kMicrosecond);

// The registration row of a table in a scratch company folder, every field filled (typed by its conversion).
// Argument 0: parsed straight into the row; 1: parsed aside and then written into the row.
void BM_BuildAndParseRegistration_DatasetRow(benchmark::State& state)
{
    // Declared before the session so that the session is destroyed first and the folder is removed
    // after it.
    QTemporaryDir dir;
    db::Session session;
    session.OpenDatabase(db::Session::dbCompany, dir.path());
    db::FieldDefList fields{{QStringLiteral("Id"), db::ftInteger, 0, false}};
    for (const TRec& e : TParse::Layout(rtTitle)) {
        const QString name = QString::fromLatin1(e.FName);
        db::FieldType type = db::ftString;
        // Section9 is tested by name ahead of the conversions, so it becomes a memo whatever its
        // conversion is. Conversions not named in this chain stay strings.
        if (name == QLatin1String("Section9") || e.FType == ctENC || e.FType == ctEncDate)
            type = db::ftMemo;
        else if (e.FType == ctDate)
            type = db::ftDate;
        else if (e.FType == ctCWT || e.FType == ctCNT)
            type = db::ftCurrency;
        else if (e.FType == ctInt)
            type = db::ftInteger;
        // Only strings carry a length; 40 is enough for the longest VALUE text that
        // fullRegistration can make.
        fields.append({name, type, type == db::ftString ? 40 : 0, false});
    }
    db::CreateTable(session, db::Session::dbCompany, QStringLiteral("Regt.db"), fields,
                    {{QString(), QStringLiteral("Id"), db::ixPrimary | db::ixUnique}});
    db::Table regt(&session, db::Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    regt.Append();
    regt.FieldByName(QStringLiteral("Id"))->SetAsInteger(1);
    QStringList lines = fullRegistration();
    TNameValueFields list(lines);
    TParse codec;
    QString text;
    // The row is filled by way of a record built from the list, so each typed field receives its
    // value through the codec's own conversion.
    codec.VantrelBuildOutgoing(list, text, rtTitle);
    TDatasetFields row(regt);
    codec.VantrelParseIncoming(row, text, rtTitle); // fills every field from the list's record
    // Stores the filled row and reopens it for editing. The parses below write into that open
    // edit, and no round of the loop posts, so storing is not part of the measured time.
    regt.Post();
    regt.Edit();
    const bool aside = state.range(0) == 1;
    for (auto _ : state) {
        QString out;
        codec.VantrelBuildOutgoing(row, out, rtTitle);
        if (aside) { // as the host session does: parsed aside, then written into the row
            TRecordOverlay parsed(row);
            codec.VantrelParseIncoming(parsed, out, rtTitle);
            parsed.apply(row);
        } else {
            codec.VantrelParseIncoming(row, out, rtTitle);
        }
        benchmark::DoNotOptimize(out);
    }
    // Drops the pending edit, so the row stays as it was posted before the loop.
    regt.Cancel();
}
BENCHMARK(BM_BuildAndParseRegistration_DatasetRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithQtApplication(argc, argv);
}
