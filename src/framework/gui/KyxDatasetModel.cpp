#include "framework/gui/KyxDatasetModel.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

using kyx::db::Dataset;

namespace
{

bool IsNumeric(kyx::db::FieldType type)
{
    using namespace kyx::db;
    return IsIntegerType(type) || type == ftFloat || type == ftCurrency || type == ftBCD;
}

} // namespace

TKyxDatasetModel::TKyxDatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TKyxDatasetModel::SetDataSource(kyx::db::DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &kyx::db::DataSource::dataChanged, this, &TKyxDatasetModel::DataChanged);
        connect(source, &kyx::db::DataSource::stateChanged, this, &TKyxDatasetModel::StateChanged);
        connect(source, &kyx::db::DataSource::fieldChanged, this, &TKyxDatasetModel::FieldChanged);
        connect(source, &QObject::destroyed, this, [this] { Reload(); });
    }
    Reload();
}

Dataset* TKyxDatasetModel::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

kyx::db::Field* TKyxDatasetModel::FieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : nullptr;
}

int TKyxDatasetModel::VisibleFieldCount() const
{
    const Dataset* d = DataSet();
    if (!d || !d->Active())
        return 0;
    int n = 0;
    for (const kyx::db::Field* f : d->FieldList())
        n += f->Visible() ? 1 : 0;
    return n;
}

bool TKyxDatasetModel::Editing() const
{
    const Dataset* d = DataSet();
    return d && (d->State() == kyx::db::dsEdit || d->State() == kyx::db::dsInsert);
}

int TKyxDatasetModel::CurrentRow() const
{
    const Dataset* d = DataSet();
    if (!d || !d->Active() || d->IsEmpty() || d->State() == kyx::db::dsInsert)
        return -1;
    return d->RecNo() - 1;
}

void TKyxDatasetModel::MoveTo(int row)
{
    Dataset* d = DataSet();
    if (!d || !d->Active() || row < 0 || row >= int(m_rows.size()) || row == CurrentRow())
        return;
    d->SetRecNo(row + 1);
}

void TKyxDatasetModel::ReadColumns()
{
    m_columns.clear();
    const Dataset* d = DataSet();
    if (!d || !d->Active())
        return;
    for (kyx::db::Field* f : d->FieldList()) {
        if (f->Visible())
            m_columns << f;
    }
}

void TKyxDatasetModel::Reload()
{
    if (m_loading)
        return;
    beginResetModel();
    m_rows.clear();
    ReadColumns();
    Dataset* d = DataSet();
    if (d && d->Active() && !Editing() && !d->IsEmpty()) {
        m_loading = true;
        const kyx::db::Bookmark mark = d->GetBookmark();
        d->DisableControls();
        try {
            for (d->First(); !d->Eof(); d->Next()) {
                QStringList texts;
                for (const kyx::db::Field* f : m_columns)
                    texts << f->DisplayText();
                m_rows.push_back(texts);
            }
            d->GotoBookmark(mark);
        } catch (const kyx::db::DbError&) {
            // The record left meanwhile: the cursor stays where the walk ended.
        }
        d->EnableControls();
        m_loading = false;
    }
    m_lastState = d ? int(d->State()) : 0;
    endResetModel();
    emit currentRowChanged(CurrentRow());
}

void TKyxDatasetModel::DataChanged()
{
    if (m_loading)
        return;
    const Dataset* d = DataSet();
    const int count = (d && d->Active()) ? d->RecordCount() : 0;
    if (!Editing() && (count != int(m_rows.size()) || VisibleFieldCount() != int(m_columns.size()))) {
        Reload();
        return;
    }
    const int row = CurrentRow();
    if (row >= 0 && row < int(m_rows.size())) {
        QStringList texts;
        for (const kyx::db::Field* f : m_columns)
            texts << f->DisplayText();
        m_rows[size_t(row)] = texts;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    emit currentRowChanged(row);
}

void TKyxDatasetModel::StateChanged()
{
    if (m_loading)
        return;
    const Dataset* d = DataSet();
    const int state = d ? int(d->State()) : 0;
    const int previous = m_lastState;
    m_lastState = state;
    // Opening, closing and leaving an edit (post or cancel) read the rows again; entering an edit does not.
    if (!Editing() && state != previous)
        Reload();
}

void TKyxDatasetModel::FieldChanged(kyx::db::Field* field)
{
    const int column = int(m_columns.indexOf(field));
    const int row = CurrentRow();
    if (column < 0 || row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[size_t(row)][column] = field->DisplayText();
    emit dataChanged(index(row, column), index(row, column));
}

int TKyxDatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TKyxDatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TKyxDatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= m_columns.size())
        return {};
    const kyx::db::Field* f = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_rows[size_t(index.row())].value(index.column());
    case Qt::EditRole:
        return index.row() == CurrentRow() ? f->Text() : m_rows[size_t(index.row())].value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (IsNumeric(f->DataType()) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant TKyxDatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section)->DisplayLabel();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TKyxDatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const Dataset* d = DataSet();
    const kyx::db::Field* field = FieldAt(index.column());
    if (d && field && d->CanModify() && !field->ReadOnly() && !field->Calculated())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TKyxDatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Dataset* d = DataSet();
    kyx::db::Field* field = FieldAt(index.column());
    if (role != Qt::EditRole || !d || !field || !(flags(index) & Qt::ItemIsEditable))
        return false;
    MoveTo(index.row());
    if (index.row() != CurrentRow())
        return false;
    try {
        if (!Editing())
            d->Edit();
        field->SetText(value.toString());
    } catch (const kyx::db::DbError&) {
        return false; // the field refused the text: the row keeps its value
    }
    return true;
}
