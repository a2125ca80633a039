#include "screens/lists/uListGridModel.h"

#include "platform/db/BookmarkWalk.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

using kyx::db::Dataset;

TListGridModel::TListGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TListGridModel::SetDataSource(kyx::db::DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &kyx::db::DataSource::dataChanged, this, &TListGridModel::DataChanged);
        connect(source, &kyx::db::DataSource::stateChanged, this, &TListGridModel::StateChanged);
    }
    Reload();
}

Dataset* TListGridModel::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

void TListGridModel::SetColumns(const QList<TListColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    m_rows.Clear();
    m_rowOf.clear();
    m_atEnd = true;
    endResetModel();
    Reload();
}

bool TListGridModel::Readable() const
{
    const Dataset* d = DataSet();
    return d && d->Active() && d->State() == kyx::db::dsBrowse;
}

TListGridModel::Row TListGridModel::ReadRow(Dataset& dataset) const
{
    Row row;
    row.mark = dataset.GetBookmark();
    row.texts.reserve(m_columns.size());
    for (const TListColumn& column : m_columns) {
        const kyx::db::Field* field = dataset.FindField(column.field);
        row.texts << (field ? field->DisplayText() : QString());
    }
    if (m_colour)
        row.colour = m_colour(dataset);
    return row;
}

std::vector<TListGridModel::Row> TListGridModel::ReadBatch(int count)
{
    std::vector<Row> rows;
    Dataset* d = DataSet();
    if (m_atEnd || m_reading || !Readable() || d->IsEmpty()) {
        m_atEnd = true;
        return rows;
    }
    m_reading = true;
    const kyx::db::Bookmark mark = d->GetBookmark();
    d->DisableControls();
    try {
        if (m_rows.Empty()) {
            d->First();
        } else {
            d->GotoBookmark(m_rows.Last().mark);
            d->Next();
        }
        for (; !d->Eof() && int(rows.size()) < count; d->Next())
            rows.push_back(ReadRow(*d));
        m_atEnd = d->Eof();
        if (mark.IsValid())
            d->GotoBookmark(mark);
    } catch (const kyx::db::DbError&) {
        m_atEnd = true; // the row read last left the query meanwhile: what was read stays
    }
    d->EnableControls();
    m_reading = false;
    return rows;
}

void TListGridModel::Append(std::vector<Row> rows)
{
    if (rows.empty())
        return;
    const int first = m_rows.Size();
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_rowOf.insert(rows[i].mark.id, first + int(i));
    m_rows.Append(std::move(rows));
    endInsertRows();
}

void TListGridModel::Reload()
{
    if (m_reading)
        return;
    // Rows go and come; the columns stay, and with them the widths and the order the clerk gave them.
    if (!m_rows.Empty()) {
        beginRemoveRows(QModelIndex(), 0, m_rows.Size() - 1);
        m_rows.Clear();
        m_rowOf.clear();
        endRemoveRows();
    }
    m_atEnd = false;
    const Dataset* d = DataSet();
    m_lastFiltered = d && d->Filtered();
    m_lastFilter = d ? d->Filter() : QString();
    Append(ReadBatch(kBatchRows));
    // The current record is shown: its number places it, the rows on the way are only counted (a filter of this
    // program counts by reading every row: there they are taken walking back from the current record). Walking on
    // towards a record far down would have the query read whole rows past it, batch by batch.
    if (CurrentRow() < 0 && canFetchMore(QModelIndex()) && d && d->Active() && !d->IsEmpty()) {
        if (d->Filtered())
            Append(ReadBackToRowsRead());
        else
            PlaceCurrent();
    }
    while (CurrentRow() < 0 && canFetchMore(QModelIndex()) && d && d->Active() && !d->IsEmpty())
        fetchMore(QModelIndex());
    emit currentRowChanged(CurrentRow());
}

std::vector<TListGridModel::Row> TListGridModel::ReadBackToRowsRead()
{
    std::vector<Row> rows;
    Dataset* d = DataSet();
    m_reading = true;
    const kyx::db::Bookmark lastRead = m_rows.Empty() ? kyx::db::Bookmark{} : m_rows.Last().mark;
    d->DisableControls();
    const auto held = [this](const kyx::db::Bookmark& at) { return m_rowOf.contains(at.id); };
    for (const kyx::db::Bookmark& at : kyx::db::BookmarksBackTo(*d, lastRead, held))
        rows.push_back(Row{at, {}, std::nullopt, false});
    d->EnableControls();
    m_reading = false;
    return rows;
}

bool TListGridModel::PlaceCurrent()
{
    Dataset* d = DataSet();
    int position = -1;
    try {
        position = d->RecNo() - 1;
    } catch (const kyx::db::DbError&) {
        return false;
    }
    const int first = m_rows.Size();
    if (position < first)
        return false;
    const kyx::db::Bookmark mark = d->GetBookmark();
    beginInsertRows(QModelIndex(), first, position);
    m_rowOf.insert(mark.id, position);
    m_rows.Append({Row{mark, {}, std::nullopt, false}}, position - first);
    endInsertRows();
    return true;
}

bool TListGridModel::Place(int row)
{
    if (m_rows.Placed(row))
        return m_rows.At(row).mark.IsValid();
    Dataset* d = DataSet();
    if (m_reading || !Readable())
        return false;
    const auto [start, after] = m_rows.UnplacedAround(row);
    if (after >= m_rows.Size())
        return false;
    // A screenful around the row; a row far from the records known has the whole run placed, as a walk back to the
    // rows read would have.
    const int reach = after - row <= kPassingRows ? std::min(after - start, after - row + kBatchRows / 2) : after - start;
    m_reading = true;
    d->DisableControls();
    const std::vector<kyx::db::Bookmark> marks = kyx::db::BookmarksBefore(*d, m_rows.At(after).mark, reach);
    d->EnableControls();
    m_reading = false;
    std::vector<Row> placed;
    placed.reserve(std::size_t(reach));
    for (const kyx::db::Bookmark& mark : marks) {
        if (m_rowOf.contains(mark.id))
            break; // the rows changed meanwhile: the next notice reads them again
        m_rowOf.insert(mark.id, after - 1 - int(placed.size()));
        placed.push_back(Row{mark, {}, std::nullopt, false});
    }
    // Rows the walk did not come to although it should have stay blank, as a row that left the query does.
    while (int(placed.size()) < reach)
        placed.push_back(Row{{}, {}, std::nullopt, true});
    m_rows.PlaceBefore(after, std::move(placed));
    return m_rows.Placed(row) && m_rows.At(row).mark.IsValid();
}

const TListGridModel::Row& TListGridModel::RowAt(int row) const
{
    if (!m_rows.Placed(row) || !m_rows.At(row).read)
        const_cast<TListGridModel*>(this)->ReadRowsFrom(row);
    static const Row kNone;
    return m_rows.Placed(row) ? m_rows.At(row) : kNone;
}

void TListGridModel::ReadRowsFrom(int row)
{
    Dataset* d = DataSet();
    if (m_reading || !Readable())
        return;
    if (!Place(row)) {
        if (m_rows.Placed(row))
            m_rows.At(row).read = true; // no record to show: blank
        return;
    }
    int index = 0;
    std::vector<Row>& run = m_rows.RunOf(row, index);
    m_reading = true;
    d->DisableControls();
    kyx::db::ReadRowsOnFrom(*d, run, index, kBatchRows, [this, d](Row& r) { r = ReadRow(*d); });
    d->EnableControls();
    m_reading = false;
}

int TListGridModel::CurrentRow() const
{
    const Dataset* d = DataSet();
    if (!d || !d->Active() || d->IsEmpty() || d->State() == kyx::db::dsInsert)
        return -1;
    return m_rowOf.value(d->GetBookmark().id, -1);
}

void TListGridModel::MoveTo(int row)
{
    Dataset* d = DataSet();
    if (!Readable() || row < 0 || row >= m_rows.Size() || row == CurrentRow() || !Place(row))
        return;
    try {
        d->GotoBookmark(m_rows.At(row).mark);
    } catch (const kyx::db::DbError&) {
        Reload(); // the row is gone
    }
}

kyx::db::Bookmark TListGridModel::BookmarkAt(int row) const
{
    if (row < 0 || row >= m_rows.Size() || !const_cast<TListGridModel*>(this)->Place(row))
        return {};
    return m_rows.At(row).mark;
}

void TListGridModel::DataChanged()
{
    if (m_reading)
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
    if (row >= 0) {
        m_rows.At(row) = ReadRow(*d);
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
    }
    emit currentRowChanged(row);
}

void TListGridModel::StateChanged()
{
    if (m_reading)
        return;
    // Opening, closing, a reopen while the controls were off, a post or a cancel: the rows are read again
    // (a reopened query may give other records the same bookmarks). Entering an edit reads nothing.
    const Dataset* d = DataSet();
    const int state = d ? int(d->State()) : 0;
    if (state == kyx::db::dsBrowse || state == kyx::db::dsInactive)
        Reload();
}

int TListGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.Size();
}

int TListGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TListGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.Size() || index.column() >= m_columns.size())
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

bool TListGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd && Readable();
}

void TListGridModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        Append(ReadBatch(kBatchRows));
}
