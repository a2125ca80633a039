/*
 * Lets a report print straight from a dataset: First and Next move the dataset's own cursor and
 * tell whether it stands on a row, and Text and IsNull read that row.
 */
#pragma once
// A dataset as the rows of a report.
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/report/Report.h"

class TDatasetSource : public kyx::report::DataSource
{
public:
    explicit TDatasetSource(kyx::db::Dataset& dataset) : m_dataset(dataset) {}
    bool First() override
    {
        m_dataset.First();
        return !m_dataset.Eof();
    }
    bool Next() override
    {
        m_dataset.Next();
        return !m_dataset.Eof();
    }
    QString Text(const QString& field) const override
    {
        const kyx::db::Field* f = m_dataset.FindField(field);
        return f ? f->DisplayText() : QString();
    }
    bool IsNull(const QString& field) const override
    {
        // A column the dataset does not have counts as null.
        const kyx::db::Field* f = m_dataset.FindField(field);
        return !f || f->IsNull();
    }

private:
    kyx::db::Dataset& m_dataset;
};
