// links: processing
// Build and parse of a full registration record (241 fields) with the host record codec.
#include "processing/CParse.h"

#include <QHash>
#include <benchmark/benchmark.h>

using namespace kyx;

namespace
{

// Every field of the registration layout with a value of its conversion's kind, as name=value lines.
QStringList fullRegistration()
{
    QStringList values;
    for (const TRec& e : TParse::layout(rtTitle)) {
        const QString name = QString::fromLatin1(e.FName);
        switch (e.FType) {
        case ctDate:
            values << name + QStringLiteral("=03/15/2025");
            break;
        case ctCWT:
        case ctCNT:
            values << name + QStringLiteral("=%1.25").arg(e.FNum * 10);
            break;
        case ctInt:
            values << name + QStringLiteral("=%1").arg(e.FNum * 100);
            break;
        case ctEncDate:
            values << name + QStringLiteral("=04/05/1970");
            break;
        default:
            values << name + QStringLiteral("=VALUE%1X%2").arg(e.SNum).arg(e.FNum);
        }
    }
    return values;
}

// A row with hashed field lookup by name, as a dataset row offers it.
class HashRow : public IRecordFields
{
public:
    explicit HashRow(const QStringList& lines)
    {
        for (const QString& l : lines) {
            const qsizetype eq = l.indexOf(QLatin1Char('='));
            m_values.insert(TNameKey{l.left(eq)}, l.mid(eq + 1));
        }
    }
    bool isList() const override { return true; }
    bool hasField(const QString& name) const override { return m_values.contains(TNameKey{name}); }
    TFieldKind kind(const QString& name) const override
    {
        return name.compare(QLatin1String("Section9"), Qt::CaseInsensitive) == 0 ? TFieldKind::Memo : TFieldKind::Text;
    }
    QString text(const QString& name) const override { return m_values.value(TNameKey{name}); }
    void setText(const QString& name, const QString& text) override { m_values.insert(TNameKey{name}, text); }

private:
    QHash<TNameKey, QString> m_values;
};

void BM_BuildAndParseRegistration_List(benchmark::State& state)
{
    QStringList source = fullRegistration();
    TNameValueFields fields(source);
    TParse codec;
    for (auto _ : state) {
        QString text;
        codec.VantrelBuildOutgoing(fields, text, rtTitle);
        QStringList target;
        TNameValueFields into(target);
        codec.VantrelParseIncoming(into, text, rtTitle);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_BuildAndParseRegistration_List)->Unit(benchmark::kMicrosecond);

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

} // namespace

BENCHMARK_MAIN();
