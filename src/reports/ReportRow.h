#pragma once
// One row as the reports read it: a text per column, a null test and a date. The certificates' rules are
// written against this so that they can be run over a dataset row or over a hand-written row in a test.
#include <QDate>
#include <QMap>
#include <QString>

namespace kyx::db
{
class Dataset;
}

class TReportRow
{
public:
    virtual ~TReportRow() = default;
    // The column's text as stored ("" for a null or a column the row does not have).
    virtual QString Str(const QString& field) const = 0;
    virtual bool IsNull(const QString& field) const = 0;
    // The column as a date; invalid when null or not a date.
    virtual QDate Date(const QString& field) const = 0;
};

// The current row of a dataset.
class TDatasetRow : public TReportRow
{
public:
    explicit TDatasetRow(const kyx::db::Dataset& dataset) : m_dataset(dataset) {}
    QString Str(const QString& field) const override;
    bool IsNull(const QString& field) const override;
    QDate Date(const QString& field) const override;

private:
    const kyx::db::Dataset& m_dataset;
};

// A row of name/value texts; a missing name is null. Dates are read as "yyyy-MM-dd", "MM/dd/yyyy" or "yyyyMMdd".
class TMapRow : public TReportRow
{
public:
    TMapRow() = default;
    explicit TMapRow(QMap<QString, QString> values) : m_values(std::move(values)) {}
    QString Str(const QString& field) const override { return m_values.value(field); }
    bool IsNull(const QString& field) const override { return !m_values.contains(field); }
    QDate Date(const QString& field) const override;
    void Set(const QString& field, const QString& value) { m_values.insert(field, value); }
    void Clear(const QString& field) { m_values.remove(field); }

private:
    QMap<QString, QString> m_values;
};

// A date text in one of the forms the program stores or shows; invalid when it is none of them.
QDate ParseStoredDate(const QString& text);
