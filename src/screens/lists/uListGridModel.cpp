#include "screens/lists/uListGridModel.h"

#include "platform/db/Field.h"

using kyx::db::Dataset;

TListGridModel::TListGridModel(QObject* parent) : LazyDatasetModel(parent) {}

void TListGridModel::SetDataSource(kyx::db::DataSource* source)
{
    SetSource(source);
    if (source) {
        connect(source, &kyx::db::DataSource::dataChanged, this, &TListGridModel::DataChanged);
        connect(source, &kyx::db::DataSource::stateChanged, this, &TListGridModel::StateChanged);
    }
    Reload();
}

void TListGridModel::SetColumns(const QList<TListColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    DropRows();
    SetAtEnd(true);
    endResetModel();
    Reload();
}

QStringList TListGridModel::ReadTexts(Dataset& dataset) const
{
    QStringList texts;
    texts.reserve(m_columns.size());
    for (const TListColumn& column : m_columns) {
        const kyx::db::Field* field = dataset.FindField(column.field);
        texts << (field ? field->DisplayText() : QString());
    }
    return texts;
}

std::optional<QColor> TListGridModel::ReadColour(Dataset& dataset) const
{
    return m_colour ? m_colour(dataset) : std::nullopt;
}

void TListGridModel::BeforeReadingRows()
{
    if (m_beforeReading)
        m_beforeReading();
}

void TListGridModel::Reload()
{
    if (Loading())
        return;
    // Rows go and come; the columns stay, and with them the widths and the order the clerk gave them.
    if (!Empty()) {
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        DropRows();
        endRemoveRows();
    }
    SetAtEnd(false);
    const Dataset* d = DataSet();
    m_lastFiltered = d && d->Filtered();
    m_lastFilter = d ? d->Filter() : QString();
    Append(ReadBatch(kBatchRows));
    // The current record is shown: the rows are read on to it, those on the way only when shown.
    ReadOnToCurrent();
    emit currentRowChanged(CurrentRow());
}

void TListGridModel::DataChanged()
{
    if (Loading())
        return;
    Dataset* d = DataSet();
    if (d && (d->Filtered() != m_lastFiltered || d->Filter() != m_lastFilter)) {
        Reload();
        return;
    }
    if (!Readable())
        return;
    const int row = CurrentRow();
    if (row < 0 && !d->IsEmpty()) {
        Reload();
        return;
    }
    if (row >= 0)
        ReadCurrentAgain(row);
    emit currentRowChanged(row);
}

void TListGridModel::StateChanged()
{
    if (Loading())
        return;
    // Opening, closing, a reopen while the controls were off, a post or a cancel: the rows are read again
    // (a reopened query may give other records the same bookmarks). Entering an edit reads nothing.
    const Dataset* d = DataSet();
    const int state = d ? int(d->State()) : 0;
    if (state == kyx::db::dsBrowse || state == kyx::db::dsInactive)
        Reload();
}

int TListGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TListGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
        return {};
    const Row& row = RowAt(index.row());
    if (role == Qt::DisplayRole)
        return row.texts.value(index.column());
    if (role == Qt::ForegroundRole && row.colour)
        return *row.colour;
    return {};
}

QVariant TListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
        const TListColumn& column = m_columns.at(section);
        return column.title.isEmpty() ? column.field : column.title;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
