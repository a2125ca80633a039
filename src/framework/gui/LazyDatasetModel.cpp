#include "framework/gui/LazyDatasetModel.h"

#include "platform/db/BookmarkWalk.h"
#include "platform/db/DbError.h"

#include <algorithm>

using kyx::db::Dataset;

LazyDatasetModel::LazyDatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

Dataset* LazyDatasetModel::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

void LazyDatasetModel::SetSource(kyx::db::DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
}

bool LazyDatasetModel::Readable() const
{
    const Dataset* d = DataSet();
    return d && d->Active() && d->State() == kyx::db::dsBrowse;
}

int LazyDatasetModel::CurrentRow() const
{
    const Dataset* d = DataSet();
    if (!d || !d->Active() || d->IsEmpty() || d->State() == kyx::db::dsInsert)
        return -1;
    return m_rowOf.value(d->GetBookmark().id, -1);
}

void LazyDatasetModel::MoveTo(int row)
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

kyx::db::Bookmark LazyDatasetModel::BookmarkAt(int row) const
{
    if (row < 0 || row >= m_rows.Size() || !const_cast<LazyDatasetModel*>(this)->Place(row))
        return {};
    return m_rows.At(row).mark;
}

LazyDatasetModel::Row LazyDatasetModel::ReadRow(Dataset& dataset) const
{
    return Row{dataset.GetBookmark(), ReadTexts(dataset), ReadColour(dataset), true};
}

void LazyDatasetModel::DropRows()
{
    m_rows.Clear();
    m_rowOf.clear();
}

std::vector<LazyDatasetModel::Row> LazyDatasetModel::ReadBatch(int count, bool withTexts)
{
    std::vector<Row> rows;
    Dataset* d = DataSet();
    if (m_atEnd || m_loading || !Readable() || d->IsEmpty()) {
        m_atEnd = true;
        return rows;
    }
    m_loading = true;
    if (withTexts)
        BeforeReadingRows();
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
            rows.push_back(withTexts ? ReadRow(*d) : Row{d->GetBookmark(), {}, std::nullopt, false});
        m_atEnd = d->Eof();
        if (mark.IsValid())
            d->GotoBookmark(mark);
    } catch (const kyx::db::DbError&) {
        m_atEnd = true; // the row read last left the dataset meanwhile: what was read stays
    }
    d->EnableControls();
    m_loading = false;
    return rows;
}

void LazyDatasetModel::Take(std::vector<Row> rows)
{
    const int first = m_rows.Size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].mark.IsValid())
            m_rowOf.insert(rows[i].mark.id, first + int(i));
    }
    m_rows.Append(std::move(rows));
}

void LazyDatasetModel::Append(std::vector<Row> rows)
{
    if (rows.empty())
        return;
    const int first = m_rows.Size();
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    Take(std::move(rows));
    endInsertRows();
}

// The rows on the way are only counted: they are read if the clerk scrolls back to them. A record a Locate or a sort
// went to stands past the rows read, and a walk on towards it would have the dataset read whole rows beyond it,
// batch by batch. Its number places it; the rows before it are a number until they are shown. A filter of this
// program counts by reading every row: there the rows on the way are taken walking back from the current record to
// the last row read, which reads only where the rows stand. Where neither comes to the last row read (the rows
// changed meanwhile), the walk on finds the way.
bool LazyDatasetModel::ReadOnToCurrent()
{
    const Dataset* d = DataSet();
    if (CurrentRow() < 0 && canFetchMore(QModelIndex()) && d && !d->IsEmpty()) {
        if (d->Filtered())
            Append(ReadBackToRowsRead());
        else
            PlaceCurrent();
    }
    while (CurrentRow() < 0 && canFetchMore(QModelIndex()) && d && !d->IsEmpty())
        Append(ReadBatch(kPassingRows, false));
    return CurrentRow() >= 0;
}

std::vector<LazyDatasetModel::Row> LazyDatasetModel::ReadBackToRowsRead()
{
    std::vector<Row> rows;
    Dataset* d = DataSet();
    m_loading = true;
    const kyx::db::Bookmark lastRead = m_rows.Empty() ? kyx::db::Bookmark{} : m_rows.Last().mark;
    d->DisableControls();
    const auto held = [this](const kyx::db::Bookmark& at) { return m_rowOf.contains(at.id); };
    for (const kyx::db::Bookmark& at : kyx::db::BookmarksBackTo(*d, lastRead, held))
        rows.push_back(Row{at, {}, std::nullopt, false});
    d->EnableControls();
    m_loading = false;
    return rows;
}

bool LazyDatasetModel::PlaceCurrent()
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

bool LazyDatasetModel::Place(int row)
{
    if (m_rows.Placed(row))
        return m_rows.At(row).mark.IsValid();
    Dataset* d = DataSet();
    if (m_loading || !Readable())
        return false;
    const auto [start, after] = m_rows.UnplacedAround(row);
    if (after >= m_rows.Size())
        return false;
    // A screenful around the row; a row far from the records known has the whole run placed, as a walk back to the
    // rows read would have.
    const int reach = after - row <= kPassingRows ? std::min(after - start, after - row + kBatchRows / 2) : after - start;
    m_loading = true;
    d->DisableControls();
    const std::vector<kyx::db::Bookmark> marks = kyx::db::BookmarksBefore(*d, m_rows.At(after).mark, reach);
    d->EnableControls();
    m_loading = false;
    std::vector<Row> placed;
    placed.reserve(std::size_t(reach));
    for (const kyx::db::Bookmark& mark : marks) {
        if (m_rowOf.contains(mark.id))
            break; // the rows changed meanwhile: the next notice reads them again
        m_rowOf.insert(mark.id, after - 1 - int(placed.size()));
        placed.push_back(Row{mark, {}, std::nullopt, false});
    }
    // Rows the walk did not come to although it should have (the first row reached, or a row held met) stay
    // blank, as a row that left the dataset does.
    while (int(placed.size()) < reach)
        placed.push_back(Row{{}, {}, std::nullopt, true});
    m_rows.PlaceBefore(after, std::move(placed));
    return m_rows.Placed(row) && m_rows.At(row).mark.IsValid();
}

const LazyDatasetModel::Row& LazyDatasetModel::RowAt(int row) const
{
    if (!m_rows.Placed(row) || !m_rows.At(row).read)
        const_cast<LazyDatasetModel*>(this)->ReadRowsFrom(row);
    static const Row kNone;
    return m_rows.Placed(row) ? m_rows.At(row) : kNone;
}

void LazyDatasetModel::ReadRowsFrom(int row)
{
    Dataset* d = DataSet();
    if (m_loading || !Readable())
        return;
    if (!Place(row)) {
        if (m_rows.Placed(row))
            m_rows.At(row).read = true; // no record to show: blank
        return;
    }
    int index = 0;
    std::vector<Row>& run = m_rows.RunOf(row, index);
    m_loading = true;
    BeforeReadingRows();
    d->DisableControls();
    kyx::db::ReadRowsOnFrom(*d, run, index, kBatchRows, [this, d](Row& r) { r = ReadRow(*d); });
    d->EnableControls();
    m_loading = false;
}

void LazyDatasetModel::ReadCurrentAgain(int row)
{
    BeforeReadingRows();
    m_rows.At(row) = ReadRow(*DataSet());
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

LazyDatasetModel::Row* LazyDatasetModel::Placed(int row)
{
    return row >= 0 && row < m_rows.Size() && m_rows.Placed(row) ? &m_rows.At(row) : nullptr;
}

int LazyDatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.Size();
}

bool LazyDatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd && !m_loading && Readable();
}

void LazyDatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        Append(ReadBatch(kBatchRows));
}
