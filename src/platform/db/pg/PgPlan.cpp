// What the query layer asks of the server about a statement's plan and a table's key.
#include "platform/db/pg/PgEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace kyx::db
{
namespace
{

// A condition of a read that picks rows by their row id: "(rowid = ...)", alone or as one of terms joined by AND
// (the table named or not); under an OR it picks other rows too.
bool SearchesRowid(const QJsonObject& node)
{
    static const QRegularExpression byRowid(QStringLiteral(R"(\(\s*("?\w+"?\.)?rowid\s*=)"));
    static const QRegularExpression either(QStringLiteral(R"(\bOR\b)"));
    for (const char* name : {"Index Cond", "Filter", "Recheck Cond"}) {
        const QString condition = node.value(QLatin1String(name)).toString();
        if (byRowid.match(condition).hasMatch() && !either.match(condition).hasMatch())
            return true;
    }
    return false;
}

// One node of the plan: a read of a table (it names the relation) or other work. The server keeps rows in no
// particular order, so no read is a walk in row-id order; a read that picks its rows by the row id is one whether
// the server goes through the row id's index or, for a small table, looks at every row: which of the two it
// takes is a matter of the table's size, not of what the statement can do.
Engine::PlanStep StepOf(const QJsonObject& node)
{
    using Step = Engine::PlanStep;
    const QString type = node.value(QLatin1String("Node Type")).toString();
    if (!node.contains(QLatin1String("Relation Name"))) {
        const bool constant = type == QLatin1String("Result") && !node.contains(QLatin1String("Plans"));
        return constant ? Step::ConstantRow : Step::Other;
    }
    if (SearchesRowid(node))
        return Step::RowidSearch;
    if (type == QLatin1String("Index Scan") || type == QLatin1String("Index Only Scan"))
        return node.contains(QLatin1String("Index Cond")) ? Step::IndexSearch : Step::IndexScan;
    if (type == QLatin1String("Bitmap Heap Scan"))
        return Step::IndexSearch;
    return Step::OtherRead;
}

void CollectSteps(const QJsonObject& node, QList<Engine::PlanStep>& steps)
{
    steps << StepOf(node);
    const QJsonArray children = node.value(QLatin1String("Plans")).toArray();
    for (const QJsonValue& child : children)
        CollectSteps(child.toObject(), steps);
}

} // namespace

QList<Engine::PlanStep> PgEngine::QueryPlan(const QString& sql, const QList<QVariant>& values)
{
    // Which tables a statement reads is a matter of its text, not of its values: planned once per text, as a list
    // opened again asks for the same statement's plan each time.
    if (const auto known = m_plans.constFind(sql); known != m_plans.constEnd())
        return *known;
    const auto plan = Prepare(QStringLiteral("EXPLAIN (FORMAT JSON) ") + sql, QStringLiteral("plan"));
    for (qsizetype i = 0; i < values.size(); ++i)
        plan->Bind(int(i + 1), values[i]);
    QList<PlanStep> steps;
    if (!plan->Step())
        return steps;
    const QJsonArray plans = QJsonDocument::fromJson(plan->Column(0).toString().toUtf8()).array();
    for (const QJsonValue& entry : plans)
        CollectSteps(entry.toObject().value(QLatin1String("Plan")).toObject(), steps);
    if (m_plans.size() >= 1000)
        m_plans.clear();
    m_plans.insert(sql, steps);
    return steps;
}

QStringList PgEngine::PrimaryKeyColumns(const QString& schema, const QString& table)
{
    HearOtherWorkstations();
    const unsigned int id = m_tableNamed.value(TableName(schema, table));
    if (const auto known = m_keysOf.constFind(id); id != 0 && known != m_keysOf.constEnd())
        return *known;
    const auto keys = Prepare(
        QStringLiteral("SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN pg_catalog.pg_attribute a ON "
                       "a.attrelid = c.oid AND a.attnum = ANY (i.indkey) WHERE (i.indisprimary OR ('key' = "
                       "ANY (string_to_array(obj_description(i.indexrelid, 'pg_class'), E'\\n')) AND i.indisunique)) "
                       "AND n.nspname = lower(?1) AND c.relname = lower(?2) ORDER BY array_position(i.indkey::int2[], a.attnum)"),
        table);
    keys->Bind(1, schema);
    keys->Bind(2, table);
    QStringList names;
    while (keys->Step())
        names << keys->Column(0).toString();
    if (id != 0)
        m_keysOf.insert(id, names);
    return names;
}

} // namespace kyx::db
