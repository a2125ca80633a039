#include "framework/gui/KyxDatasetModel.h"

#include "platform/db/BookmarkWalk.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <exception>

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

bool TKyxDatasetModel::Readable() const
{
    const Dataset* d = DataSet();
    return d && d->Active() && d->State() == kyx::db::dsBrowse;
}

int TKyxDatasetModel::CurrentRow() const
{
    const Dataset* d = DataSet();
    if (!d || !d->Active() || d->IsEmpty() || d->State() == kyx::db::dsInsert)
        return -1;
    return m_rowOf.value(d->GetBookmark().id, -1);
}

void TKyxDatasetModel::MoveTo(int row)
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

QStringList TKyxDatasetModel::ReadTexts() const
{
    QStringList texts;
    texts.reserve(m_columns.size());
    for (const kyx::db::Field* f : m_columns)
        texts << f->DisplayText();
    return texts;
}

std::vector<TKyxDatasetModel::Row> TKyxDatasetModel::ReadBatch(int count, bool withTexts)
{
    std::vector<Row> rows;
    Dataset* d = DataSet();
    if (m_atEnd || m_loading || !Readable() || d->IsEmpty()) {
        m_atEnd = true;
        return rows;
    }
    m_loading = true;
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
            rows.push_back(withTexts ? Row{d->GetBookmark(), ReadTexts(), true} : Row{d->GetBookmark(), {}, false});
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

void TKyxDatasetModel::Append(std::vector<Row> rows)
{
    if (rows.empty())
        return;
    const int first = m_rows.Size();
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].mark.IsValid())
            m_rowOf.insert(rows[i].mark.id, first + int(i));
    }
    m_rows.Append(std::move(rows));
    endInsertRows();
}

// The rows on the way are only counted: they are read if the clerk scrolls back to them. A record a Locate or a sort
// went to stands past the rows read, and a walk on towards it would have the dataset read whole rows beyond it,
// batch by batch. Its number places it; the rows before it are a number until they are shown. A filter of
// this program counts by reading every row: there the rows on the way are taken walking back from the current
// record to the last row read, which reads only where the rows stand. Where neither comes to the last row read
// (the rows changed meanwhile), the walk on finds the way.
bool TKyxDatasetModel::ReadOnToCurrent()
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

std::vector<TKyxDatasetModel::Row> TKyxDatasetModel::ReadBackToRowsRead()
{
    std::vector<Row> rows;
    Dataset* d = DataSet();
    m_loading = true;
    const kyx::db::Bookmark lastRead = m_rows.Empty() ? kyx::db::Bookmark{} : m_rows.Last().mark;
    d->DisableControls();
    const auto held = [this](const kyx::db::Bookmark& at) { return m_rowOf.contains(at.id); };
    for (const kyx::db::Bookmark& at : kyx::db::BookmarksBackTo(*d, lastRead, held))
        rows.push_back(Row{at, {}, false});
    d->EnableControls();
    m_loading = false;
    return rows;
}

bool TKyxDatasetModel::PlaceCurrent()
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
    m_rows.Append({Row{mark, {}, false}}, position - first);
    endInsertRows();
    return true;
}

bool TKyxDatasetModel::Place(int row)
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
        placed.push_back(Row{mark, {}, false});
    }
    // Rows the walk did not come to although it should have (the first row reached, or a row held met) stay
    // blank, as a row that left the dataset does.
    while (int(placed.size()) < reach)
        placed.push_back(Row{{}, {}, true});
    m_rows.PlaceBefore(after, std::move(placed));
    return m_rows.Placed(row) && m_rows.At(row).mark.IsValid();
}

const QStringList& TKyxDatasetModel::TextsAt(int row) const
{
    if (!m_rows.Placed(row) || !m_rows.At(row).read)
        const_cast<TKyxDatasetModel*>(this)->ReadTextsFrom(row);
    static const QStringList kNone;
    return m_rows.Placed(row) ? m_rows.At(row).texts : kNone;
}

void TKyxDatasetModel::ReadTextsFrom(int row)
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
    d->DisableControls();
    kyx::db::ReadRowsOnFrom(*d, run, index, kBatchRows, [this](Row& r) {
        r.texts = ReadTexts();
        r.read = true;
    });
    d->EnableControls();
    m_loading = false;
}

void TKyxDatasetModel::NoteShape()
{
    const Dataset* d = DataSet();
    const bool active = d && d->Active();
    m_lastFiltered = active && d->Filtered();
    m_lastFilter = active ? d->Filter() : QString();
    // A count through a filter of this program walks every row: a filtered dataset's rows are not counted.
    m_lastCount = active && !m_lastFiltered ? d->RecordCount() : -1;
}

bool TKyxDatasetModel::ShapeChanged() const
{
    const Dataset* d = DataSet();
    if (!d || !d->Active())
        return !m_rows.Empty() || !m_columns.isEmpty();
    if (d->Filtered() != m_lastFiltered || d->Filter() != m_lastFilter ||
        VisibleFieldCount() != int(m_columns.size()))
        return true;
    return !m_lastFiltered && d->RecordCount() != m_lastCount;
}

void TKyxDatasetModel::Clear()
{
    beginResetModel();
    m_rows.Clear();
    m_rowOf.clear();
    m_columns.clear();
    m_atEnd = true;
    endResetModel();
}

void TKyxDatasetModel::Reload()
{
    if (m_loading)
        return;
    if (m_held > 0) {
        m_pending = true;
        return;
    }
    Dataset* d = DataSet();
    beginResetModel();
    m_rows.Clear();
    m_rowOf.clear();
    ReadColumns();
    m_atEnd = !d || !d->Active() || Editing();
    std::vector<Row> first = ReadBatch(kBatchRows);
    for (std::size_t i = 0; i < first.size(); ++i)
        m_rowOf.insert(first[i].mark.id, int(i));
    m_rows.Append(std::move(first));
    m_lastState = d ? int(d->State()) : 0;
    NoteShape();
    endResetModel();
    ReadOnToCurrent();
    emit currentRowChanged(CurrentRow());
}

void TKyxDatasetModel::BeginUpdate()
{
    ++m_held;
}

void TKyxDatasetModel::EndUpdate()
{
    if (m_held == 0 || --m_held > 0 || !m_pending)
        return;
    m_pending = false;
    Reload();
}

TKyxDatasetModel::Hold::Hold(TKyxDatasetModel& model) : m_model(model), m_exceptions(std::uncaught_exceptions())
{
    model.BeginUpdate();
}

TKyxDatasetModel::Hold::~Hold() noexcept(false)
{
    if (std::uncaught_exceptions() == m_exceptions)
        m_model.EndUpdate();
    else if (m_model.m_held > 0)
        --m_model.m_held;
}

void TKyxDatasetModel::DataChanged()
{
    if (m_loading)
        return;
    if (m_held > 0) {
        m_pending = true;
        return;
    }
    if (!Editing() && ShapeChanged()) {
        Reload();
        return;
    }
    int row = CurrentRow();
    if (row < 0 && Readable() && !DataSet()->IsEmpty() && !ReadOnToCurrent()) {
        Reload(); // the record is not among the rows as they were read: they changed
        return;
    }
    row = CurrentRow();
    if (row >= 0) {
        m_rows.At(row).texts = ReadTexts();
        m_rows.At(row).read = true;
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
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
    if (m_held > 0) {
        // Closed meanwhile: its fields are gone, so the grid lets go of them at once (and reads at the end).
        if (state == kyx::db::dsInactive && (!m_rows.Empty() || !m_columns.isEmpty()))
            Clear();
        m_pending = true;
        return;
    }
    // Opening, closing, leaving an edit (post or cancel) and a delete read the rows again; entering an edit
    // does not.
    if (!Editing() && (state != previous || state == kyx::db::dsBrowse))
        Reload();
}

void TKyxDatasetModel::FieldChanged(kyx::db::Field* field)
{
    const int column = int(m_columns.indexOf(field));
    const int row = CurrentRow();
    if (column < 0 || row < 0 || row >= m_rows.Size() || !m_rows.Placed(row) || !m_rows.At(row).read)
        return;
    m_rows.At(row).texts[column] = field->DisplayText();
    emit dataChanged(index(row, column), index(row, column));
}

int TKyxDatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.Size();
}

int TKyxDatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TKyxDatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.Size() || index.column() >= m_columns.size())
        return {};
    const kyx::db::Field* f = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return TextsAt(index.row()).value(index.column());
    case Qt::EditRole:
        return index.row() == CurrentRow() ? f->Text() : TextsAt(index.row()).value(index.column());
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

bool TKyxDatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd && !m_loading && Readable();
}

void TKyxDatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        Append(ReadBatch(kBatchRows));
}
