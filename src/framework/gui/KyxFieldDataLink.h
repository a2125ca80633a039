#pragma once
// Binds one control to one field of a dataset (through a data source): the control shows the field's edit
// text when the record moves or changes, puts the dataset into edit mode before the clerk changes anything,
// and writes its value into the field when it is left or before a post. The control supplies the two
// halves: how to show the field (OnDataChange) and how to write itself into it (OnUpdateData).
#include "platform/db/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace kyx::db
{
class Dataset;
class Field;
} // namespace kyx::db

class TKyxFieldDataLink : public QObject
{
public:
    explicit TKyxFieldDataLink(QObject* parent = nullptr);

    kyx::db::DataSource* DataSource() const { return m_source; }
    void SetDataSource(kyx::db::DataSource* source);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    kyx::db::Dataset* DataSet() const;
    // The bound field of the open dataset; nullptr when there is none.
    kyx::db::Field* Field() const;

    // The dataset is in edit or insert state.
    bool Editing() const;
    // Whether the field may be changed: an open, modifiable dataset and a field that is not read-only.
    bool CanModify() const;
    // Puts the dataset into edit mode unless it already is in edit or insert state; false when it cannot.
    bool Edit();
    // The control holds a change not yet written into the field.
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    // Writes a pending change (OnUpdateData) and clears the mark. False when the field refused the value
    // (the control then shows the field's value again).
    bool UpdateRecord();
    // Shows the field's value in the control again (drops a pending change).
    void Reset();

    std::function<void()> OnDataChange;
    std::function<void()> OnUpdateData;

private:
    void DataChanged();

    QPointer<kyx::db::DataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
    bool m_updating = false;
};
