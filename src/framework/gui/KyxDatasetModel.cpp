/*
 * Keeps a table of rows in step with a dataset by listening to its data source. A state or data
 * notice either reads all rows again or refreshes the current one, and a field notice changes a
 * single cell. Which it is depends on the state, filter, count and columns remembered from the
 * last reading. Notices that come while rows are being read are dropped, and those that come while
 * the model is held are put off until the last EndUpdate. Edits from the view go through setData
 * into the field of the current record.
 */
#include "framework/gui/KyxDatasetModel.h"

#include "platform/db/DbError.h"
#include "platform/db/Field.h"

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

TKyxDatasetModel::TKyxDatasetModel(QObject* parent) : LazyDatasetModel(parent) {}

void TKyxDatasetModel::SetDataSource(kyx::db::DataSource* source)
{
    // SetSource cuts the connections to the former source first, so its notices no longer reach
    // this model and setting the same source twice does not double them.
    SetSource(source);
    if (source) {
        connect(source, &kyx::db::DataSource::dataChanged, this, &TKyxDatasetModel::DataChanged);
        connect(source, &kyx::db::DataSource::stateChanged, this, &TKyxDatasetModel::StateChanged);
        connect(source, &kyx::db::DataSource::fieldChanged, this, &TKyxDatasetModel::FieldChanged);
        connect(source, &QObject::destroyed, this, [this] { Reload(); });
    }
    Reload();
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

void TKyxDatasetModel::ReadColumns()
{
    // The list holds the dataset's own field objects, not copies, so it must be emptied when the
    // dataset closes.
    m_columns.clear();
    const Dataset* d = DataSet();
    if (!d || !d->Active())
        return;
    for (kyx::db::Field* f : d->FieldList()) {
        if (f->Visible())
            m_columns << f;
    }
}

QStringList TKyxDatasetModel::ReadTexts(Dataset&) const
{
    QStringList texts;
    texts.reserve(m_columns.size());
    // One text per entry of m_columns, in its order: the column number is the index into the
    // texts, so ReadColumns must have run before any row is read.
    for (const kyx::db::Field* f : m_columns)
        texts << f->DisplayText();
    return texts;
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
    // A closed dataset counts as changed only while rows or columns are still held, so further
    // notices from it do not reset an empty model again.
    if (!d || !d->Active())
        return !Empty() || !m_columns.isEmpty();
    if (d->Filtered() != m_lastFiltered || d->Filter() != m_lastFilter ||
        VisibleFieldCount() != int(m_columns.size()))
        return true;
    // The filter test must stay in front: for a filtered dataset m_lastCount is -1, and any real
    // count would differ from it at each notice.
    return !m_lastFiltered && d->RecordCount() != m_lastCount;
}

void TKyxDatasetModel::Clear()
{
    beginResetModel();
    DropRows();
    m_columns.clear();
    // Marked as at the end so that the view does not ask for more rows.
    SetAtEnd(true);
    endResetModel();
}

void TKyxDatasetModel::Reload()
{
    if (Loading())
        return;
    if (m_held > 0) {
        m_pending = true;
        return;
    }
    Dataset* d = DataSet();
    beginResetModel();
    // The order matters: ReadBatch starts from the first record only when no rows are held, needs
    // the columns for its texts, and reads nothing once the end is marked. Take is used instead of
    // Append because row insertions must not be announced inside a model reset.
    DropRows();
    ReadColumns();
    SetAtEnd(!d || !d->Active() || Editing());
    Take(ReadBatch(kBatchRows));
    m_lastState = d ? int(d->State()) : 0;
    NoteShape();
    endResetModel();
    // Comes after the reset has ended, since it may insert rows and announces them itself.
    ReadOnToCurrent();
    emit currentRowChanged(CurrentRow());
}

void TKyxDatasetModel::BeginUpdate()
{
    ++m_held;
}

void TKyxDatasetModel::EndUpdate()
{
    // Holds nest: after two BeginUpdate calls the first EndUpdate lowers 2 to 1 and returns, the
    // second reaches 0 and reloads if a notice came meanwhile. A call without a matching
    // BeginUpdate does nothing.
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
    // Comparing counts, not testing for zero, lets a Hold made while another exception is already
    // unwinding still end normally. When its own scope is left by an exception, only the hold
    // count is lowered: a reload that threw during unwinding would end the program.
    if (std::uncaught_exceptions() == m_exceptions)
        m_model.EndUpdate();
    else if (m_model.m_held > 0)
        --m_model.m_held;
}

void TKyxDatasetModel::DataChanged()
{
    if (Loading())
        return;
    if (m_held > 0) {
        m_pending = true;
        return;
    }
    // During an edit the shape is not compared, so the rows stay and only the current one is
    // refreshed.
    if (!Editing() && ShapeChanged()) {
        Reload();
        return;
    }
    int row = CurrentRow();
    if (row < 0 && Readable() && !DataSet()->IsEmpty() && !ReadOnToCurrent()) {
        Reload(); // the record is not among the rows as they were read: they changed
        return;
    }
    // Asked again because ReadOnToCurrent may have added the row. It is still -1 for an empty
    // dataset or an insert, and then only the signal is sent.
    row = CurrentRow();
    if (row >= 0)
        ReadCurrentAgain(row);
    emit currentRowChanged(row);
}

void TKyxDatasetModel::StateChanged()
{
    if (Loading())
        return;
    const Dataset* d = DataSet();
    const int state = d ? int(d->State()) : 0;
    const int previous = m_lastState;
    // Stored before the hold is checked, so the next notice is compared with the latest state even
    // if this one was put off.
    m_lastState = state;
    if (m_held > 0) {
        // Closed meanwhile: its fields are gone, so the grid lets go of them at once (and reads at the end).
        if (state == kyx::db::dsInactive && (!Empty() || !m_columns.isEmpty()))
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
    Row* shown = Placed(row);
    // A row that is placed but not yet read has no texts, so writing to its column would go past
    // the end of the list. It gets the new value when it is read.
    if (column < 0 || !shown || !shown->read)
        return;
    shown->texts[column] = field->DisplayText();
    emit dataChanged(index(row, column), index(row, column));
}

int TKyxDatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TKyxDatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    const kyx::db::Field* f = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // RowAt may read a batch of rows from the dataset here. A blank row has no texts, and
        // value() then gives an empty string.
        return RowAt(index.row()).texts.value(index.column());
    case Qt::EditRole:
        // A field holds the value of the current record only, so other rows can offer just the
        // display text read earlier.
        return index.row() == CurrentRow() ? f->Text() : RowAt(index.row()).texts.value(index.column());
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
    // The field writes into the current record, so the cursor has to reach the row first. MoveTo
    // reports no failure, and it does not move while another row is being edited, hence the check
    // after it.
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
