/*
 * Edits the posting template definitions in a modal window, with a read-only grid above the
 * controls for the current row. Leaving a field or choosing from a list calls Store, which writes
 * one column; ReadRows then reads and sorts the table again, and ShowCurrent and Apply redraw the
 * controls. Leaving the group, adding and OK pass through Checkpoint, which demands the required
 * entries before it stamps a changed table. m_current indexes m_rows, m_filling mutes handlers
 * during redraws, and m_checking mutes focus checks during messages. Esc restores from m_found and
 * m_touched, both kept by row id.
 */
#include "integration/gui/ufrmAIPostTmpltDef.h"

#include "integration/AIOptionsRules.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace kyx::ai;

namespace
{

// These four arrays run in parallel, and their order is also that of m_controls and of the
// TDefControl values Apply casts to. A column added or moved in one has to be added or moved in
// all of them, or captions, names and enabling land on the wrong control.
const char* const kColumns[] = {"ElementType", "DisplayDescription", "RecSourceID", "RecFieldNo", "StartPos",
                                "EndPos", "DataConversion", "ConstantText", "Characteristics"};
const char* const kHeads[] = {"Template Use", "Display Description", "Rec Source", "Field No", "Start Pos",
                              "End Pos", "Data Format", "Output Value", "Characteristics"};
const char* const kControlNames[] = {"cbDefTmpltUse",  "dbeDefDisplayDesc", "dbcDefRecSrc",
                                     "dbeDefFieldNo",  "dbcDefStartPos",    "dbcDefEndPos",
                                     "dbcDefDataFormat", "dbeDefOutputValue", "dbeDefCharacteristics"};
const char* const kCaptions[] = {"Template Use:",      "Display Description:", "Record Source:",
                                 "Field Number:",      "Starting Position:",   "Ending Position:",
                                 "Data Format:",       "Output Value:",        "Characteristics:"};

// The list starts with a blank entry, so "no position" can be chosen, and ends at 30.
// Positions(28) gives blank, 28, 29, 30; a start of 0, which is what blank text converts to, is
// raised to 1; anything above 30 leaves just the blank.
QStringList Positions(int from)
{
    QStringList items{QString()};
    for (int n = std::max(1, from); n <= 30; ++n)
        items << QString::number(n);
    return items;
}

// Translates a table row into the plain structure the template rules work on. Columns and fields
// differ in name: RecSourceID becomes recSource and Protected becomes protectedRow.
TDefinitionRow RowOf(const TAIRow& r)
{
    TDefinitionRow d;
    d.seqNo = r.Value(QStringLiteral("SeqNo")).toInt();
    d.protectedRow = r.Value(QStringLiteral("Protected")).toBool();
    d.elementType = r.Text(QStringLiteral("ElementType"));
    d.displayDescription = r.Text(QStringLiteral("DisplayDescription"));
    d.recSource = r.Text(QStringLiteral("RecSourceID"));
    d.recFieldNo = r.Text(QStringLiteral("RecFieldNo"));
    d.startPos = r.Text(QStringLiteral("StartPos"));
    d.endPos = r.Text(QStringLiteral("EndPos"));
    d.dataConversion = r.Text(QStringLiteral("DataConversion"));
    d.constantText = r.Text(QStringLiteral("ConstantText"));
    d.characteristics = r.Text(QStringLiteral("Characteristics"));
    return d;
}

// The keys of the editor's lists: Down opens the list, Backspace and Delete clear the choice (which then counts as
// the list left with nothing chosen).
class TComboKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key; returning false hands it on to the combo box. Keys held
    // with Ctrl, Alt or Meta are passed on, so shortcuts keep working.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QComboBox*>(watched);
        if (box == nullptr || event->type() != QEvent::KeyPress || !box->isEnabled())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        if (key->key() == Qt::Key_Down) {
            box->showPopup();
            return true;
        }
        if (key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete)
            return false;
        // Clearing means the blank entry where the list starts with one, and no selection (-1)
        // otherwise. The count is tested first because itemText(0) of an empty list is empty too.
        box->setCurrentIndex(box->count() > 0 && box->itemText(0).isEmpty() ? 0 : -1);
        // setCurrentIndex does not emit activated, and the handlers that store a choice listen to
        // activated alone. Without this the box would look cleared while the table kept the old
        // value.
        emit box->activated(box->currentIndex());
        return true;
    }
};

} // namespace

// The order matters: the controls must exist before they are connected and filtered, and the rows
// are read once all of them are in place.
TfrmAIPostTmpltDef::TfrmAIPostTmpltDef(TdmdAI& dmd, QWidget* parent) : TCustomDialogForm(parent), m_data(dmd)
{
    setObjectName(QStringLiteral("frmAIPostTmpltDef"));
    setWindowTitle(QStringLiteral("Define Posting Template Definition"));
    BuildGrid();
    QGroupBox* group = BuildDefinition();
    ConnectDefinition();
    WatchComboKeys();
    QHBoxLayout* buttons = BuildButtons();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgPostTmpltDefLines, 1);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(900, 640);
    SetEnterAsTab(true);
    // A description typed and left with Enter opens the fields after it before Enter chooses where to go.
    KyxCore().SetEnterSettles([this](QWidget* leaving) { Settle(leaving); });
    ReadRows(0);
    // The snapshot is taken once, before the clerk can type, and is not refreshed by later reads.
    // PutBack relies on it holding the values from the opening of the window.
    for (const TAIRow& row : m_rows)
        m_found.insert(row.RowId, row);
    // focusChanged belongs to the application, not to this window, so FocusMoved has to sort out
    // moves in other windows. Qt emits it after both widgets have had their focus events, so a
    // line edit being left has already stored its text when the checkpoint runs.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
}

TfrmAIPostTmpltDef::~TfrmAIPostTmpltDef()
{
    // The children go before this object's connections do: no focus move of theirs may reach a half-gone form.
    disconnect(m_focusWatch);
}

void TfrmAIPostTmpltDef::WatchComboKeys()
{
    auto* keys = new TComboKeys(this);
    for (QComboBox* box : {cbDefTmpltUse, dbcDefRecSrc, dbcDefStartPos, dbcDefEndPos, dbcDefDataFormat})
        box->installEventFilter(keys);
}

// Leaving the definition for another control of this form is a checkpoint. A button is checked when it is
// pressed ("&Add" and "&OK" run the checkpoint themselves): a click enters and presses it at once, and one refusal
// is enough.
void TfrmAIPostTmpltDef::FocusMoved(QWidget* from, QWidget* to)
{
    // A null side means the focus came from or went outside the application. Message boxes and
    // opened lists are windows of their own, so moving into them does not count as leaving the
    // definition.
    if (m_checking || from == nullptr || to == nullptr || to->window() != this || qobject_cast<QAbstractButton*>(to))
        return;
    if (grpDefinition->isAncestorOf(from) && !grpDefinition->isAncestorOf(to))
        Checkpoint();
    else if (to == dbeDefOutputValue)
        OutputEntered();
}

void TfrmAIPostTmpltDef::BuildGrid()
{
    dbgPostTmpltDefLines = new QTableWidget(0, int(std::size(kHeads)));
    dbgPostTmpltDefLines->setObjectName(QStringLiteral("dbgPostTmpltDefLines"));
    QStringList heads;
    for (const char* h : kHeads)
        heads << QLatin1String(h);
    dbgPostTmpltDefLines->setHorizontalHeaderLabels(heads);
    dbgPostTmpltDefLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPostTmpltDefLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPostTmpltDefLines->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are also made current by ReadRows and RowGone, which set m_current themselves and raise
    // m_filling to keep this handler out. A negative row means the grid has no current cell.
    connect(dbgPostTmpltDefLines, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_filling || row < 0)
            return;
        m_current = row;
        ShowCurrent();
    });
}

QGroupBox* TfrmAIPostTmpltDef::BuildDefinition()
{
    auto* group = new QGroupBox(QStringLiteral("Definition"));
    group->setObjectName(QStringLiteral("grpDefinition"));
    grpDefinition = group;
    auto* form = new QFormLayout(group);
    lblVersion = new QLabel;
    lblHostVersion = new QLabel;
    form->addRow(QStringLiteral("Current Version:"), lblVersion);
    form->addRow(QStringLiteral("XOQ Host Version:"), lblHostVersion);
    cbDefTmpltUse = new QComboBox;
    cbDefTmpltUse->addItem(QString());
    cbDefTmpltUse->addItems(TemplateUseWords());
    dbeDefDisplayDesc = new QLineEdit;
    dbcDefRecSrc = new QComboBox;
    dbcDefRecSrc->addItems({QString(), QStringLiteral("1")});
    dbeDefFieldNo = new QLineEdit;
    dbcDefStartPos = new QComboBox;
    dbcDefStartPos->addItems(Positions(1));
    // This list and the data format list stay empty here because their entries depend on the row;
    // ShowCurrent fills them for each definition shown.
    dbcDefEndPos = new QComboBox;
    dbcDefDataFormat = new QComboBox;
    dbeDefOutputValue = new QLineEdit;
    dbeDefCharacteristics = new QLineEdit;
    // Must follow the order of kColumns, since the loop below pairs each control with its name and
    // caption by index.
    m_controls = {cbDefTmpltUse,  dbeDefDisplayDesc, dbcDefRecSrc,      dbeDefFieldNo,        dbcDefStartPos,
                  dbcDefEndPos,   dbcDefDataFormat,  dbeDefOutputValue, dbeDefCharacteristics};
    for (int c = 0; c < dcCount; ++c) {
        m_controls[c]->setObjectName(QLatin1String(kControlNames[c]));
        m_labels[c] = new QLabel(QLatin1String(kCaptions[c]));
        form->addRow(m_labels[c], m_controls[c]);
    }
    return group;
}

// Registers one handler for two ways of leaving: Qt's editingFinished, and Settle, which runs it
// while the focus is still in the field. Both can fire for the same departure; the second finds
// the value already stored and Store does nothing.
void TfrmAIPostTmpltDef::OnLeave(QLineEdit* edit, std::function<void()> left)
{
    // connect gets a copy of the handler, so it has to come before the move on the next line
    // empties it.
    connect(edit, &QLineEdit::editingFinished, this, left);
    m_leave.insert(edit, std::move(left));
}

void TfrmAIPostTmpltDef::Settle(QWidget* leaving)
{
    // A widget without a handler, or no widget at all, yields an empty function, so the call is
    // skipped.
    if (const auto left = m_leave.value(leaving))
        left();
}

// Each field is stored as it is left; some carry their rule to a neighbouring column.
void TfrmAIPostTmpltDef::ConnectDefinition()
{
    connect(cbDefTmpltUse, &QComboBox::activated, this, [this] { UseLeft(); });
    OnLeave(dbeDefDisplayDesc, [this] {
        Store(QStringLiteral("DisplayDescription"), dbeDefDisplayDesc->text());
        // Current() is asked after the store, so the output is derived from the description just
        // typed. An empty optional means the output stays as it is.
        if (const std::optional<QString> out = OutputFromDescription(Current()))
            Store(QStringLiteral("ConstantText"), *out);
    });
    connect(dbcDefRecSrc, &QComboBox::activated, this, [this] { RecordSourceLeft(); });
    OnLeave(dbeDefFieldNo, [this] { Store(QStringLiteral("RecFieldNo"), dbeDefFieldNo->text()); });
    connect(dbcDefStartPos, &QComboBox::activated, this, [this] {
        // The start is copied before the first Store, because that redraws the controls. The end
        // position is read after it, from the refilled list: with start changed to 10 and a stored
        // end of 5, the list is blank, 10 to 30, so 5 is not found and EndPosAfterStart gets "10"
        // and a blank.
        const QString start = dbcDefStartPos->currentText();
        Store(QStringLiteral("StartPos"), start);
        Store(QStringLiteral("EndPos"), EndPosAfterStart(start, dbcDefEndPos->currentText()));
    });
    connect(dbcDefEndPos, &QComboBox::activated, this,
            [this] { Store(QStringLiteral("EndPos"), dbcDefEndPos->currentText()); });
    connect(dbcDefDataFormat, &QComboBox::activated, this,
            [this] { Store(QStringLiteral("DataConversion"), dbcDefDataFormat->currentText()); });
    OnLeave(dbeDefOutputValue, [this] {
        QString text = dbeDefOutputValue->text();
        // Only amounts are normalised, and an empty one is left empty so that the output can be
        // cleared.
        if (Current().elementType == QLatin1String("Amount") && !text.isEmpty())
            text = NormaliseAmount(text);
        Store(QStringLiteral("ConstantText"), text);
    });
    OnLeave(dbeDefCharacteristics, [this] { Store(QStringLiteral("Characteristics"), dbeDefCharacteristics->text()); });
}

// No record source clears where the value came from; a record source clears the constant output.
void TfrmAIPostTmpltDef::RecordSourceLeft()
{
    if (dbcDefRecSrc->currentText().isEmpty()) {
        // Each column is its own update, and one that is blank already costs nothing. If the row
        // turns out to be deleted, RowGone sets m_current to -1 and the remaining calls return at
        // once.
        for (const char* c : {"RecSourceID", "RecFieldNo", "StartPos", "EndPos"})
            Store(QLatin1String(c), QString());
    } else {
        Store(QStringLiteral("RecSourceID"), dbcDefRecSrc->currentText());
        Store(QStringLiteral("ConstantText"), QString());
    }
}

// Called when the focus arrives in the output field, so an output that follows from the
// description is stored even if the description was not edited this time.
void TfrmAIPostTmpltDef::OutputEntered()
{
    if (const std::optional<QString> out = OutputFromDescription(Current()))
        Store(QStringLiteral("ConstantText"), *out);
}

QHBoxLayout* TfrmAIPostTmpltDef::BuildButtons()
{
    btnAdd = new QPushButton(QStringLiteral("&Add"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setToolTip(QStringLiteral("Create a new Definition"));
    btnDelete = new QPushButton(QStringLiteral("&Delete"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setToolTip(QStringLiteral("Remove an existing Definition"));
    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Delete(); });
    // Goes through done, so OK is subject to the same checkpoint as other ways of accepting the
    // window.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // Enter presses a button only once the clerk has moved to it; the fields pass Enter on to the next control.
    for (QPushButton* button : {btnAdd, btnDelete, btnOK})
        KeepEnterIn(button);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    return buttons;
}

// Returns a copy, which stays valid when ReadRows replaces m_rows. With no current row it returns
// a default structure, so callers that test for blank or missing entries check m_current as well.
TDefinitionRow TfrmAIPostTmpltDef::Current() const
{
    return m_current >= 0 && m_current < m_rows.size() ? RowOf(m_rows.at(m_current)) : TDefinitionRow{};
}

// Makes the row with this id current, or the first row if the id is not found; callers pass 0 when
// they have no row to keep. Going by id is needed because a stored element type or description can
// move the row in the sort order.
void TfrmAIPostTmpltDef::ReadRows(qint64 select)
{
    m_rows = m_data.Rows(TdmdAI::AIPostTmpltDef);
    // By element type, then description, as the index the grid shows them in.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const TAIRow& a, const TAIRow& b) {
        // Sorts by the stored element type, although the grid's first column shows the text from
        // ElementTypeCalc. QString compares by character code, so "Zeta" comes before "alpha";
        // rows with equal keys keep the order they were read in.
        const auto key = [](const TAIRow& r) {
            return std::pair(r.Text(QStringLiteral("ElementType")), r.Text(QStringLiteral("DisplayDescription")));
        };
        return key(a) < key(b);
    });
    // Raised until the grid is complete, so that changes of the current cell do not redraw the
    // controls from a half-filled state. ShowCurrent is therefore called explicitly at the end.
    m_filling = true;
    dbgPostTmpltDefLines->setRowCount(int(m_rows.size()));
    m_current = m_rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const QString text = c == 0 ? TdmdAI::ElementTypeCalc(m_rows.at(r)) : m_rows.at(r).Text(QLatin1String(kColumns[c]));
            dbgPostTmpltDefLines->setItem(r, c, new QTableWidgetItem(text));
        }
        if (m_rows.at(r).RowId == select)
            m_current = r;
    }
    if (m_current >= 0)
        dbgPostTmpltDefLines->setCurrentCell(m_current, 0);
    m_filling = false;
    ShowStamp();
    ShowCurrent();
}

// Both labels go blank when the table has no stamp.
void TfrmAIPostTmpltDef::ShowStamp()
{
    const auto stamp = m_data.Stamp(TdmdAI::AIPostTmpltDef);
    lblVersion->setText(stamp ? QString::number(stamp->first) : QString());
    lblHostVersion->setText(stamp ? QString::number(stamp->second) : QString());
}

void TfrmAIPostTmpltDef::ShowCurrent()
{
    const TDefinitionRow d = Current();
    m_filling = true;
    // findText gives -1 for a value the list does not hold, and max turns that into entry 0. The
    // same holds for the other lists; the stored value is not altered by being shown this way.
    cbDefTmpltUse->setCurrentIndex(std::max(0, cbDefTmpltUse->findText(TemplateUseWordsOf(d.elementType))));
    dbeDefDisplayDesc->setText(d.displayDescription);
    dbcDefRecSrc->setCurrentIndex(std::max(0, dbcDefRecSrc->findText(d.recSource)));
    dbeDefFieldNo->setText(d.recFieldNo);
    dbcDefStartPos->setCurrentIndex(std::max(0, dbcDefStartPos->findText(d.startPos)));
    dbcDefEndPos->clear();
    // End positions start at the stored start position, so an end before the start cannot be
    // chosen: start 12 offers blank and 12 to 30.
    dbcDefEndPos->addItems(Positions(d.startPos.toInt()));
    dbcDefEndPos->setCurrentIndex(std::max(0, dbcDefEndPos->findText(d.endPos)));
    dbcDefDataFormat->clear();
    dbcDefDataFormat->addItems(DataFormats(d.elementType));
    dbcDefDataFormat->setCurrentIndex(std::max(0, dbcDefDataFormat->findText(d.dataConversion)));
    dbeDefOutputValue->setText(d.constantText);
    dbeDefCharacteristics->setText(d.characteristics);
    m_filling = false;
    btnDelete->setEnabled(m_current >= 0 && !d.protectedRow);
    Apply();
}

// Shows the rules for the stored row: which controls are open and which still need an entry. A
// required entry gets a bold caption in any case, but yellow only when its control is open.
void TfrmAIPostTmpltDef::Apply()
{
    const TDefinitionRow d = Current();
    const TDefControls on = DefinitionEnabled(d);
    // Without a current row nothing is asked for, as the default structure could otherwise count
    // as incomplete.
    const QList<TDefControl> missing = m_current >= 0 ? DefinitionMissing(d) : QList<TDefControl>{};
    for (int c = 0; c < dcCount; ++c) {
        m_controls[c]->setEnabled(m_current >= 0 && on[c]);
        const bool required = missing.contains(static_cast<TDefControl>(c));
        m_controls[c]->setStyleSheet(required && on[c] ? QStringLiteral("background: yellow;") : QString());
        QFont font = m_labels[c]->font();
        font.setBold(required);
        m_labels[c]->setFont(font);
    }
}

// The one way the controls write to the table. Success rereads the table and redraws all controls,
// so a handler that stores two columns must take what it still needs from the screen with that in
// mind.
void TfrmAIPostTmpltDef::Store(const QString& column, const QString& value)
{
    if (m_filling || m_current < 0)
        return;
    const TAIRow& row = m_rows.at(m_current);
    // An unchanged value is not written, so merely passing through a field neither marks the table
    // as changed nor records the column for PutBack.
    if (row.Text(column) == value)
        return;
    if (!ExchangeTextAllowed(value)) {
        MessageDlg(kExchangeCharsRefused, mtError, mbOK);
        // Puts the stored value back on the screen in place of the refused text.
        ShowCurrent();
        return;
    }
    // Copied because row refers into m_rows, which ReadRows replaces.
    const qint64 id = row.RowId;
    if (!m_data.Update(TdmdAI::AIPostTmpltDef, id, {{column, value}}))
        return RowGone();
    // Recorded only after the update succeeded, so PutBack restores just the columns this window
    // really wrote.
    m_touched[id] << column;
    m_changed = true;
    ReadRows(id);
}

// The definition the clerk was typing in was deleted at another workstation: the clerk is told, and no other
// definition takes its place, so that nothing typed next lands in one the clerk did not choose.
void TfrmAIPostTmpltDef::RowGone()
{
    MessageDlg(kDefinitionDeletedElsewhere, mtWarning, mbOK);
    ReadRows(0);
    // ReadRows has made the first row current, so the selection is taken back; m_filling keeps the
    // grid's signal quiet. With m_current at -1 the redraw closes all the controls.
    m_filling = true;
    dbgPostTmpltDefLines->setCurrentCell(-1, -1);
    m_filling = false;
    m_current = -1;
    ShowCurrent();
}

void TfrmAIPostTmpltDef::UseLeft()
{
    const QString words = cbDefTmpltUse->currentText();
    if (words == QLatin1String("Qualifier")) {
        MessageDlg(kQualifierRefused, mtError, mbOK);
        // Nothing was stored, so redrawing returns the list to the previous use.
        ShowCurrent();
        cbDefTmpltUse->setFocus();
        return;
    }
    const QString code = TemplateUseCode(words);
    Store(QStringLiteral("ElementType"), code);
    // Checked after the element type is stored. A data format that the new type does not offer is
    // cleared; one that both types share stays.
    if (!DataFormats(code).contains(Current().dataConversion))
        Store(QStringLiteral("DataConversion"), QString());
}

bool TfrmAIPostTmpltDef::RequiredGiven()
{
    if (m_current < 0 || DefinitionMissing(Current()).isEmpty())
        return true;
    // Held until return, because the message and the setFocus below move the focus and would
    // otherwise start another checkpoint from within this one.
    const QScopedValueRollback<bool> checking(m_checking, true);
    MessageDlg(kRequiredMissing, mtError, mbOK);
    cbDefTmpltUse->setFocus();
    return false;
}

// Returns true only when the row was deleted. A blank definition that a template uses is kept.
bool TfrmAIPostTmpltDef::DropBlank()
{
    const TDefinitionRow d = Current();
    if (m_current < 0 || !DefinitionBlank(d) || m_data.isDefinitionInUse(d.seqNo))
        return false;
    // The controls the next row shows may close under the focus: no checkpoint of that move.
    const QScopedValueRollback<bool> checking(m_checking, true);
    // Blank as stored, not as this showing read it: what another workstation typed in since keeps the row, and
    // the row is then checked as it stands.
    const qint64 id = m_rows.at(m_current).RowId;
    if (!m_data.DeleteIfBlank(TdmdAI::AIPostTmpltDef, id)) {
        // Shows the row as it is now, so that done goes on to check its present content and not
        // the blank copy.
        ReadRows(id);
        return false;
    }
    m_made.remove(id);
    m_changed = true;
    ReadRows(0);
    return true;
}

// Needs a current row; both callers see to that. Returns false when there was nothing left to
// delete, and the list is reread in either case.
bool TfrmAIPostTmpltDef::DeleteCurrent()
{
    const qint64 id = m_rows.at(m_current).RowId;
    const bool deleted = m_data.Delete(TdmdAI::AIPostTmpltDef, id);
    m_made.remove(id);
    // Keeps an earlier unstamped change marked even if this deletion found no row.
    m_changed = m_changed || deleted;
    ReadRows(0);
    return deleted;
}

// False tells the caller to stop: Add then appends nothing and done leaves the window open. The
// stamp waits until the definition is complete.
bool TfrmAIPostTmpltDef::Checkpoint()
{
    if (!RequiredGiven())
        return false;
    Restamp();
    return true;
}

// Collects changes into one new version: three fields edited before leaving the definition raise
// it once, not three times. Clearing the flag keeps the next checkpoint from stamping again
// without a change.
void TfrmAIPostTmpltDef::Restamp()
{
    if (!m_changed)
        return;
    m_data.UpdateVersion(TdmdAI::AIPostTmpltDef);
    m_changed = false;
    ShowStamp();
}

void TfrmAIPostTmpltDef::Add()
{
    // The definition nobody typed in is the one to fill: another would only be one more blank row.
    if (m_current >= 0 && DefinitionBlank(Current())) {
        cbDefTmpltUse->setFocus();
        return;
    }
    // FocusMoved passes over moves to buttons, so the definition being left is checked here.
    if (!Checkpoint())
        return;
    const qint64 id = m_data.Append(TdmdAI::AIPostTmpltDef, {});
    // Marks the row as made by this window, which is what allows PutBack to delete it on Esc.
    m_made.insert(id);
    m_changed = true;
    ReadRows(id);
    cbDefTmpltUse->setFocus();
}

void TfrmAIPostTmpltDef::Delete()
{
    const TDefinitionRow d = Current();
    if (m_current < 0 || d.protectedRow)
        return;
    // An empty refusal means deletion is allowed; otherwise the text is the message shown, and the
    // clerk is not asked to confirm.
    const QString refusal = DefinitionDeleteRefusal(d.seqNo, m_data.isDefinitionInUse(d.seqNo));
    if (!refusal.isEmpty()) {
        MessageDlg(refusal, mtError, mbOK);
        return;
    }
    if (MessageDlg(QStringLiteral("Delete selected Definition item?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    if (!DeleteCurrent())
        MessageDlg(kDefinitionAlreadyDeleted, mtWarning, mbOK);
}

// Returns true when the window may close. A complete definition passes without a question and its
// stored entries stay; only an incomplete one leads to the choice between going on and PutBack.
bool TfrmAIPostTmpltDef::EscapeAllowed()
{
    if (m_current < 0 || DefinitionMissing(Current()).isEmpty())
        return true;
    const QScopedValueRollback<bool> checking(m_checking, true);
    if (MessageDlg(kContinueEntering, mtConfirmation, mbYesNo) == mrYes) {
        cbDefTmpltUse->setFocus();
        return false;
    }
    PutBack();
    return true;
}

// Puts back the entries this showing made in the definition as it found it; a definition this showing made goes.
// What another workstation typed in the meantime, or a definition it made, stays as it is.
void TfrmAIPostTmpltDef::PutBack()
{
    const TAIRow& row = m_rows.at(m_current);
    const auto found = m_found.constFind(row.RowId);
    if (found == m_found.cend()) {
        if (m_made.contains(row.RowId))
            DeleteCurrent();
        return;
    }
    // Only touched columns are written back. If this window changed StartPos from 3 to 5 while
    // another workstation entered Characteristics, StartPos returns to 3 and the new
    // Characteristics remain.
    QHash<QString, QVariant> values;
    for (const QString& column : m_touched.value(row.RowId))
        values.insert(column, found->Value(column));
    if (values.isEmpty())
        return;
    m_data.Update(TdmdAI::AIPostTmpltDef, row.RowId, values);
    m_changed = true;
    ReadRows(row.RowId);
}

// Every way of closing by result ends here, and the base class is called only if closing is
// allowed; otherwise the window stays open.
void TfrmAIPostTmpltDef::done(int result)
{
    // Esc leaves the field the clerk is typing in without the focus moving: what it holds counts.
    Settle(QApplication::focusWidget());
    // Esc on a definition nobody typed in (an "&Add" pressed once too often) takes it away without a word; no
    // other row is checked in its place.
    if (result == QDialog::Rejected && (DropBlank() || EscapeAllowed())) {
        // Stamps without Checkpoint, since entries may still be missing here and must not hold up
        // an Esc already allowed.
        Restamp();
        TCustomDialogForm::done(result);
        return;
    }
    if (result != QDialog::Rejected && Checkpoint())
        TCustomDialogForm::done(result);
}

// Does nothing when the data module reports definitions as not enabled; otherwise it returns after
// the window has closed.
void EditPostingTemplateDefinitions(TdmdAI& data, QWidget* parent)
{
    if (!data.GetAIPostTmpltDefEnabled())
        return;
    TfrmAIPostTmpltDef dialog(data, parent);
    ExecModal(dialog);
}
