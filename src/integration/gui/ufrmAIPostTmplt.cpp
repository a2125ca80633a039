#include "integration/gui/ufrmAIPostTmplt.h"

#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace kyx::ai;

namespace
{

struct TControl {
    const char* column;
    const char* adp; // the ADP label; nullptr: the ADP template has no such control
    const char* rr;  // the R&R label; nullptr: the R&R template has none
};

const TControl kHeader[] = {
    {"SourceCo", "Company:", "Store Number:"},
    {"JournalNo", "Journal Number:", "P.O. Number:"},
    {"AcctgDate", "Accounting Date:", "Accounting Date:"},
    {"DocType", "Document Type:", nullptr},
    {"BankCode", nullptr, "Bank Code:"},
    {"VendorNo", nullptr, "Vendor Number:"},
    {"ReferNo", "Reference:", "Reference Number:"},
    {"JrnlDesc", "Description:", nullptr},
    {"M13Flag", "Month-13:", nullptr},
};

const TControl kDetail[] = {
    {"TargetCo", "Company:", nullptr},
    {"AccountNo", "Account Number:", "Account Number:"},
    {"AllocID", nullptr, "Inter-Company Primary Cash Account:"},
    {"Accrual", "Accrual:", "Accrual:"},
    {"Sign1", "Amount Sign:", "Amount Sign:"},
    {"ControlNo", "Control No:", "Control Number:"},
    {"ControlNo2", "Control No 2:", nullptr},
    {"Productivity", "Productivity:", nullptr},
    {"StatCount", "Stat Count:", nullptr},
    {"PostDesc", "Description:", "Description:"},
    {"QualifierField1", "Qualifying Field:", "Qualifying Field:"},
    {"QualifierNot1", "Qualifier:", "Qualifier:"},
    {"QualifierValue1", "Qualifying Value:", "Qualifying Value:"},
};

// A line's additional amounts: the columns of rows 2 to 5 and their labels.
const char* const kAmountColumns[] = {"Sign", "Amount", "QualifierField", "QualifierNot", "QualifierValue"};
const char* const kAmountLabels[] = {"Amount Sign:", "Amount:", "Qualifying Field:", "Qualifier:", "Qualifying Value:"};

// The columns shown with a prefix and a suffix beside them.
bool Framed(const QString& column)
{
    return column == QLatin1String("ReferNo") || column == QLatin1String("JrnlDesc") ||
           column == QLatin1String("PostDesc");
}

QString Col(const QString& name, int n)
{
    return name + QString::number(n + 1);
}

// Label-and-choice pairs side by side in a group.
constexpr int kPlacesInARow = 3;

// Lays a group's label-and-choice pairs left to right, a given number to a row, in the order they are made (which
// is the order Enter and Tab take); a framed choice (prefix, choice, suffix) takes two places and starts a new row
// when fewer are left.
class TChoiceFlow
{
public:
    TChoiceFlow(QGridLayout* grid, int places) : m_grid(grid), m_places(places)
    {
        // The choices take the room the labels leave.
        for (int p = 0; p < places; ++p)
            grid->setColumnStretch(2 * p + 1, 1);
    }
    void Add(QLabel* label, QWidget* field, int span)
    {
        if (m_place + span > m_places) {
            ++m_row;
            m_place = 0;
        }
        m_grid->addWidget(label, m_row, 2 * m_place);
        m_grid->addWidget(field, m_row, 2 * m_place + 1, 1, 2 * span - 1);
        m_place += span;
    }

private:
    QGridLayout* m_grid;
    int m_places;
    int m_row = 0;
    int m_place = 0;
};

} // namespace

TfrmAIPostTmplt::TfrmAIPostTmplt(TdmdAI& dmd, TDms dms, QWidget* parent)
    : TCustomDialogForm(parent), m_data(dmd), m_dms(dms)
{
    const bool adp = dms == TDms::Adp;
    setObjectName(adp ? QStringLiteral("frmAdpAIPostTmplt") : QStringLiteral("frmRrAIPostTmplt"));
    setWindowTitle(adp ? QStringLiteral("Define ADP Posting Template") : QStringLiteral("Define R&R Posting Template"));
    BuildLinesGrid(adp);
    auto* headerGroup = new QGroupBox(QStringLiteral("Header"));
    auto* headerGrid = new QGridLayout(headerGroup);
    auto* detailGroup = new QGroupBox(QStringLiteral("Detail Line"));
    auto* detailGrid = new QGridLayout;
    auto* amountsGroup = new QGroupBox(QStringLiteral("Additional Posting Amounts"));
    auto* amountsGrid = new QGridLayout(amountsGroup);
    ckbAmount1 = new QListWidget;
    ckbAmount1->setObjectName(QStringLiteral("ckbAmount1"));
    ckbAmount1->setToolTip(QStringLiteral("Select all amounts that apply to this posting line."));
    connect(ckbAmount1, &QListWidget::itemChanged, this, [this] { StoreAmount1(); });
    BuildControls(headerGrid, detailGrid, amountsGrid);
    BuildButtons();
    LayDetail(detailGroup, detailGrid, amountsGroup);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgDetailLines, 1);
    layout->addWidget(headerGroup);
    layout->addWidget(detailGroup);
    layout->addLayout(bottom);
    // Small enough for a 1024 x 768 screen, its title bar and a panel.
    resize(1000, 700);
    SetEnterAsTab(true);

    m_definitions = m_data.Rows(TdmdAI::AIPostTmpltDef);
    FillChoices();
    ReadRows(0);
    RememberFound();
}

// The rows as this showing found them: what a "No" to the closing question puts back.
void TfrmAIPostTmplt::RememberFound()
{
    if (m_header.RowId != 0)
        m_foundHeader = m_header;
    for (const TAIRow& line : m_lines)
        m_foundLines.insert(line.RowId, line);
}

// The template's detail lines, in the columns of the dealer system's journal.
void TfrmAIPostTmplt::BuildLinesGrid(bool adp)
{
    const QStringList heads =
        adp ? QStringList{QStringLiteral("Company"),     QStringLiteral("Account"),  QStringLiteral("Accrual"),
                          QStringLiteral("Sign"),        QStringLiteral("Amount"),   QStringLiteral("Control No."),
                          QStringLiteral("Control2"),    QStringLiteral("Description")}
            : QStringList{QStringLiteral("Account"),     QStringLiteral("Accrual"),  QStringLiteral("Sign"),
                          QStringLiteral("Amount"),      QStringLiteral("Control No."), QStringLiteral("Inter-Co."),
                          QStringLiteral("Description")};
    dbgDetailLines = new QTableWidget(0, int(heads.size()));
    dbgDetailLines->setObjectName(QStringLiteral("dbgDetailLines"));
    dbgDetailLines->setHorizontalHeaderLabels(heads);
    dbgDetailLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgDetailLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgDetailLines->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(dbgDetailLines, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            SelectLine(row);
    });
}

void TfrmAIPostTmplt::BuildButtons()
{
    btnAdd = new QPushButton(QStringLiteral("&Add"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("&Delete"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // Enter presses a button only once the clerk has moved to it; the choices pass Enter on to the next control.
    for (QPushButton* button : {btnAdd, btnDelete, btnOK})
        KeepEnterIn(button);
}

// The detail line's fields beside its amounts, the additional amounts below, then Add and Delete.
void TfrmAIPostTmplt::LayDetail(QGroupBox* group, QGridLayout* fields, QGroupBox* amounts)
{
    // The list is as tall as the fields beside it (it scrolls when longer): the room left goes to the lines' grid.
    ckbAmount1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* columns = new QHBoxLayout;
    columns->addLayout(fields, 3);
    columns->addWidget(ckbAmount1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(columns);
    layout->addWidget(amounts);
    layout->addLayout(buttons);
}

QComboBox* TfrmAIPostTmplt::MakeCombo(const QString& column, const QString& label)
{
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("dbc") + column);
    // The box may be narrower than its longest description: the open list is as wide as that (FillChoices).
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    m_boxes.insert(column, box);
    m_labels.insert(column, new QLabel(label));
    connect(box, &QComboBox::activated, this, [this, column] { Store(column); });
    return box;
}

// The choice between its prefix and its suffix, each with its label.
QWidget* TfrmAIPostTmplt::FramedChoice(const QString& column, QComboBox* box, bool isHeader)
{
    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    for (const char* side : {"Prefix", "Suffix"}) {
        const QString sideColumn = column + QLatin1String(side);
        QComboBox* sideBox = MakeCombo(sideColumn, QLatin1String(side));
        if (isHeader)
            m_headerColumns << sideColumn;
        row->addWidget(m_labels.value(sideColumn));
        row->addWidget(sideBox, 1);
        if (QLatin1String(side) == QLatin1String("Prefix"))
            row->addWidget(box, 1);
    }
    return frame;
}

void TfrmAIPostTmplt::BuildControls(QGridLayout* header, QGridLayout* detail, QGridLayout* amounts)
{
    const bool adp = m_dms == TDms::Adp;
    const auto addRows = [this, adp](QGridLayout* grid, const auto& controls, bool isHeader) {
        TChoiceFlow flow(grid, kPlacesInARow);
        for (const TControl& c : controls) {
            const char* label = adp ? c.adp : c.rr;
            if (label == nullptr)
                continue;
            const QString column = QLatin1String(c.column);
            QComboBox* box = MakeCombo(column, QLatin1String(label));
            if (isHeader)
                m_headerColumns << column;
            if (!Framed(column)) {
                flow.Add(m_labels.value(column), box, 1);
                continue;
            }
            flow.Add(m_labels.value(column), FramedChoice(column, box, isHeader), 2);
        }
    };
    addRows(header, kHeader, true);
    addRows(detail, kDetail, false);
    for (int n = 1; n < 5; ++n)
        for (int c = 0; c < int(std::size(kAmountColumns)); ++c) {
            QComboBox* box = MakeCombo(Col(QLatin1String(kAmountColumns[c]), n), QLatin1String(kAmountLabels[c]));
            amounts->addWidget(m_labels.value(Col(QLatin1String(kAmountColumns[c]), n)), n - 1, 2 * c);
            amounts->addWidget(box, n - 1, 2 * c + 1);
            amounts->setColumnStretch(2 * c + 1, 1);
        }
}

// Every choice lists the definitions its column takes, sorted by description; the first item is no choice.
void TfrmAIPostTmplt::FillChoices()
{
    QList<TAIRow> sorted = m_definitions;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TAIRow& a, const TAIRow& b) {
        return a.Text(QStringLiteral("DisplayDescription")) < b.Text(QStringLiteral("DisplayDescription"));
    });
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        QComboBox* box = it.value();
        box->addItem(QString());
        qsizetype longest = 0;
        for (const TAIRow& d : sorted) {
            if (!DefinitionListed(m_dms, it.key(), d.Text(QStringLiteral("ElementType")), d.Text(QStringLiteral("RecFieldNo"))))
                continue;
            const QString text = d.Text(QStringLiteral("DisplayDescription"));
            box->addItem(text, d.Value(QStringLiteral("SeqNo")).toInt());
            longest = std::max(longest, text.size());
        }
        box->view()->setMinimumWidth(int(6 * longest));
    }
    for (const TAIRow& d : sorted)
        if (d.Text(QStringLiteral("ElementType")) == QLatin1String("Amount")) {
            auto* item = new QListWidgetItem(d.Text(QStringLiteral("DisplayDescription")), ckbAmount1);
            item->setData(Qt::UserRole, d.Value(QStringLiteral("SeqNo")).toInt());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    for (const TAIRow& d : m_definitions)
        if (d.Text(QStringLiteral("ElementType")) == QLatin1String("M13Flag") &&
            d.Text(QStringLiteral("DisplayDescription")) == QLatin1String("Yes")) {
            m_yesSeqNo = d.Text(QStringLiteral("SeqNo"));
            break;
        }
}

void TfrmAIPostTmplt::ReadRows(qint64 selectLine)
{
    const QList<TAIRow> headers = m_data.Rows(TdmdAI::AIPostTmpltHdr);
    m_header = headers.isEmpty() ? TAIRow{} : headers.first();
    m_lines = m_data.Rows(TdmdAI::AIPostTmpltDtl);
    m_cdj = m_dms == TDms::Rr && m_data.IsCashDisbJrnlEntry();
    static const char* const adpCalc[] = {"TargetCoCalc", "AccountNoCalc", "AccrualCalc", "Sign1Calc",
                                          "Amount1Calc",  "ControlNoCalc", "ControlNo2Calc", "PostDescCalc"};
    m_filling = true;
    dbgDetailLines->setRowCount(int(m_lines.size()));
    m_line = std::min<int>(std::max(m_line, 0), int(m_lines.size()) - 1);
    const int skip = m_dms == TDms::Adp ? 0 : 1; // R&R lines have no company column
    for (int r = 0; r < m_lines.size(); ++r) {
        const QHash<QString, QString> calc = m_data.DetailCalc(m_lines.at(r));
        for (int c = skip; c < int(std::size(adpCalc)); ++c)
            dbgDetailLines->setItem(r, c - skip, new QTableWidgetItem(calc.value(QLatin1String(adpCalc[c]))));
        if (selectLine != 0 && m_lines.at(r).RowId == selectLine)
            m_line = r;
    }
    if (m_line >= 0)
        dbgDetailLines->setCurrentCell(m_line, 0);
    m_filling = false;
    ShowRows();
}

void TfrmAIPostTmplt::SelectLine(int line)
{
    if (line < 0 || line >= m_lines.size())
        return;
    m_line = line;
    m_filling = true;
    dbgDetailLines->setCurrentCell(line, 0);
    m_filling = false;
    ShowRows();
}

void TfrmAIPostTmplt::ShowRows()
{
    m_filling = true;
    const TAIRow line = m_line >= 0 ? m_lines.at(m_line) : TAIRow{};
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const bool header = m_headerColumns.contains(it.key());
        QString value = (header ? m_header : line).Text(it.key());
        // R&R: the P.O. number belongs to cash-disbursement entries only; elsewhere its box shows empty.
        if (header && m_dms == TDms::Rr && !m_cdj && it.key() == QLatin1String("JournalNo"))
            value.clear();
        const int index = value.isEmpty() ? 0 : it.value()->findData(value.toInt());
        it.value()->setCurrentIndex(std::max(0, index));
    }
    const QList<int> checked = Amount1SeqNos(line.Text(QStringLiteral("Amount1")));
    for (int i = 0; i < ckbAmount1->count(); ++i) {
        QListWidgetItem* item = ckbAmount1->item(i);
        item->setCheckState(checked.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    Apply();
}

THeaderRow TfrmAIPostTmplt::HeaderRow() const
{
    const auto t = [this](const char* c) { return m_header.Text(QLatin1String(c)); };
    return {t("SourceCo"), t("JournalNo"), t("AcctgDate"), t("DocType"), t("ReferNo"), t("ReferNoPrefix"),
            t("ReferNoSuffix")};
}

TDetailRow TfrmAIPostTmplt::DetailRow() const
{
    TDetailRow r;
    if (m_line < 0)
        return r;
    const TAIRow& line = m_lines.at(m_line);
    r.targetCo = line.Text(QStringLiteral("TargetCo"));
    r.accountNo = line.Text(QStringLiteral("AccountNo"));
    r.amount1 = line.Text(QStringLiteral("Amount1"));
    r.allocId = line.Text(QStringLiteral("AllocID"));
    for (int n = 0; n < 5; ++n) {
        r.sign[n] = line.Text(Col(QStringLiteral("Sign"), n));
        r.amount[n] = n == 0 ? QString() : line.Text(Col(QStringLiteral("Amount"), n));
        r.qualField[n] = line.Text(Col(QStringLiteral("QualifierField"), n));
        r.qualNot[n] = line.Text(Col(QStringLiteral("QualifierNot"), n));
        r.qualValue[n] = line.Text(Col(QStringLiteral("QualifierValue"), n));
    }
    return r;
}

QStringList TfrmAIPostTmplt::Missing() const
{
    QStringList missing = HeaderMissing(m_dms, HeaderRow());
    if (m_line >= 0)
        missing << DetailMissing(m_dms, DetailRow());
    return missing;
}

void TfrmAIPostTmplt::Apply()
{
    const bool lineShown = m_line >= 0;
    const TDetailEnabled on = DetailEnabled(DetailRow());
    QHash<QString, bool> enabled;
    for (int n = 0; n < 5; ++n) {
        if (n > 0)
            enabled.insert(Col(QStringLiteral("Amount"), n), on.amount[n]);
        enabled.insert(Col(QStringLiteral("QualifierField"), n), on.qualField[n]);
        enabled.insert(Col(QStringLiteral("QualifierNot"), n), on.qualNot[n]);
        enabled.insert(Col(QStringLiteral("QualifierValue"), n), on.qualValue[n]);
    }
    if (m_dms == TDms::Rr) {
        for (const char* c : {"JournalNo", "BankCode", "VendorNo"})
            enabled.insert(QLatin1String(c), m_cdj);
        QStringList allocIds;
        for (const TAIRow& line : m_lines)
            allocIds << line.Text(QStringLiteral("AllocID"));
        enabled.insert(QStringLiteral("AllocID"), AllocIdEnabled(allocIds, m_line, m_yesSeqNo));
    }
    const QStringList missing = Missing();
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const bool header = m_headerColumns.contains(it.key());
        const bool open = (header || lineShown) && enabled.value(it.key(), true);
        it.value()->setEnabled(open);
        const bool required = open && missing.contains(it.key());
        it.value()->setStyleSheet(required ? QStringLiteral("background: yellow;") : QString());
        QLabel* label = m_labels.value(it.key());
        QFont font = label->font();
        font.setBold(required);
        label->setFont(font);
    }
    ckbAmount1->setEnabled(lineShown);
    btnDelete->setEnabled(lineShown);
}

void TfrmAIPostTmplt::Store(const QString& column)
{
    if (m_filling)
        return;
    QComboBox* box = m_boxes.value(column);
    const QVariant value = box->currentData().isValid() ? box->currentData() : QVariant();
    if (m_headerColumns.contains(column))
        return StoreHeader(column, value);
    if (m_line < 0)
        return;
    const qint64 id = m_lines.at(m_line).RowId;
    if (!m_data.Update(TdmdAI::AIPostTmpltDtl, id, {{column, value}}))
        return DeletedElsewhere(kLineDeletedElsewhere);
    m_touched[{TdmdAI::AIPostTmpltDtl, id}] << column;
    m_detailChanged = true;
    ReadRows(id);
    // What leaving a sign, amount or qualifying field clears goes with the choice.
    const TDetailRow before = DetailRow();
    const TDetailRow after = DetailAfterLeave(before);
    QHash<QString, QVariant> cleared;
    for (int n = 0; n < 5; ++n) {
        const std::pair<const char*, const std::array<QString, 5> TDetailRow::*> parts[] = {
            {"Amount", &TDetailRow::amount}, {"QualifierField", &TDetailRow::qualField},
            {"QualifierNot", &TDetailRow::qualNot}, {"QualifierValue", &TDetailRow::qualValue}};
        for (const auto& [name, member] : parts)
            if ((before.*member)[n] != (after.*member)[n])
                cleared.insert(Col(QLatin1String(name), n), QVariant());
    }
    if (!cleared.isEmpty()) {
        if (!m_data.Update(TdmdAI::AIPostTmpltDtl, id, cleared))
            return DeletedElsewhere(kLineDeletedElsewhere);
        for (auto it = cleared.cbegin(); it != cleared.cend(); ++it)
            m_touched[{TdmdAI::AIPostTmpltDtl, id}] << it.key();
        ReadRows(id);
    }
}

void TfrmAIPostTmplt::StoreHeader(const QString& column, const QVariant& value)
{
    if (m_header.RowId == 0) {
        m_header.RowId = m_data.Append(TdmdAI::AIPostTmpltHdr, {});
        m_headerMade = m_header.RowId;
    }
    if (!m_data.Update(TdmdAI::AIPostTmpltHdr, m_header.RowId, {{column, value}}))
        return DeletedElsewhere(kHeaderDeletedElsewhere);
    m_touched[{TdmdAI::AIPostTmpltHdr, m_header.RowId}] << column;
    m_headerChanged = true;
    ReadRows(0);
}

// A choice found its row gone: the clerk is told, and the editor shows the template as it is stored now.
void TfrmAIPostTmplt::DeletedElsewhere(const QString& message)
{
    MessageDlg(message, mtWarning, mbOK);
    ReadRows(0);
}

void TfrmAIPostTmplt::StoreAmount1()
{
    if (m_filling || m_line < 0)
        return;
    QList<int> checked;
    for (int i = 0; i < ckbAmount1->count(); ++i)
        if (ckbAmount1->item(i)->checkState() == Qt::Checked)
            checked << ckbAmount1->item(i)->data(Qt::UserRole).toInt();
    const qint64 id = m_lines.at(m_line).RowId;
    if (!m_data.Update(TdmdAI::AIPostTmpltDtl, id, {{QStringLiteral("Amount1"), Amount1Text(checked)}}))
        return DeletedElsewhere(kLineDeletedElsewhere);
    m_touched[{TdmdAI::AIPostTmpltDtl, id}] << QStringLiteral("Amount1");
    m_detailChanged = true;
    ReadRows(id);
}

void TfrmAIPostTmplt::Restamp()
{
    if (m_headerChanged && m_header.RowId != 0)
        m_data.UpdateVersion(TdmdAI::AIPostTmpltHdr);
    // Re-stamping an empty detail table would make a line of it: the stamp waits for the next line.
    if (m_detailChanged && !m_data.Rows(TdmdAI::AIPostTmpltDtl).isEmpty())
        m_data.UpdateVersion(TdmdAI::AIPostTmpltDtl);
    m_headerChanged = m_detailChanged = false;
}

QComboBox* TfrmAIPostTmplt::FirstLineChoice() const
{
    return m_boxes.value(m_dms == TDms::Adp ? QStringLiteral("TargetCo") : QStringLiteral("AccountNo"));
}

void TfrmAIPostTmplt::Add()
{
    if (!Missing().isEmpty()) {
        MessageDlg(kRequiredMissing, mtError, mbOK);
        return;
    }
    Restamp();
    const qint64 id = m_data.Append(TdmdAI::AIPostTmpltDtl, {});
    m_linesMade.insert(id);
    m_detailChanged = true;
    m_line = -1;
    ReadRows(id);
    FirstLineChoice()->setFocus();
}

void TfrmAIPostTmplt::Delete()
{
    if (m_line < 0)
        return;
    if (MessageDlg(QStringLiteral("Delete selected Detail Line?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    if (!DeleteRow(TdmdAI::AIPostTmpltDtl, m_lines.at(m_line).RowId))
        MessageDlg(kLineAlreadyDeleted, mtWarning, mbOK);
    Restamp();
    ReadRows(0);
}

bool TfrmAIPostTmplt::DeleteRow(const QString& table, qint64 rowId)
{
    if (!m_data.Delete(table, rowId))
        return false;
    Forget(table, rowId);
    return true;
}

// A row this editor deleted: a deleted header leaves nothing to carry the stamp (re-stamping would make a blank one).
void TfrmAIPostTmplt::Forget(const QString& table, qint64 rowId)
{
    if (table != TdmdAI::AIPostTmpltHdr) {
        m_linesMade.remove(rowId);
        m_detailChanged = true;
        return;
    }
    m_header = TAIRow{};
    m_headerMade = 0;
    m_headerChanged = false;
}

// Whether the line is blank is asked of the row as stored, not of this editor's copy: another workstation may
// have chosen something for a line this editor still shows blank, and that line stays.
void TfrmAIPostTmplt::DropBlankLines()
{
    const qint64 current = m_line >= 0 ? m_lines.at(m_line).RowId : 0;
    bool currentGone = false;
    for (const TAIRow& line : m_data.Rows(TdmdAI::AIPostTmpltDtl))
        if (m_data.DeleteIfBlank(TdmdAI::AIPostTmpltDtl, line.RowId)) {
            Forget(TdmdAI::AIPostTmpltDtl, line.RowId);
            currentGone = currentGone || line.RowId == current;
        }
    // The line the clerk was on is gone: no other line is asked about in its place.
    m_lines = m_data.Rows(TdmdAI::AIPostTmpltDtl);
    m_line = -1;
    for (int i = 0; !currentGone && i < m_lines.size(); ++i)
        if (m_lines.at(i).RowId == current)
            m_line = i;
}

// Puts back the choices this showing made in a row as it found them; a row this showing made goes. What another
// workstation chose in the meantime, or a row it made, is that workstation's: it stays as it is.
void TfrmAIPostTmplt::PutBack(const QString& table, const TAIRow& row)
{
    const bool header = table == TdmdAI::AIPostTmpltHdr;
    std::optional<TAIRow> found = header ? m_foundHeader : std::optional<TAIRow>();
    if (!header && m_foundLines.contains(row.RowId))
        found = m_foundLines.value(row.RowId);
    if (!found || found->RowId != row.RowId) {
        if (header ? m_headerMade == row.RowId : m_linesMade.contains(row.RowId))
            DeleteRow(table, row.RowId);
        return;
    }
    QHash<QString, QVariant> values;
    for (const QString& column : m_touched.value({table, row.RowId}))
        values.insert(column, found->Value(column));
    if (values.isEmpty())
        return;
    m_data.Update(table, row.RowId, values);
    (header ? m_headerChanged : m_detailChanged) = true;
}

// "No" to the closing question: the header or line that misses a required choice is not kept as it stands.
void TfrmAIPostTmplt::CancelIncomplete()
{
    if (m_header.RowId != 0 && !HeaderMissing(m_dms, HeaderRow()).isEmpty())
        PutBack(TdmdAI::AIPostTmpltHdr, m_header);
    if (m_line >= 0 && !DetailMissing(m_dms, DetailRow()).isEmpty())
        PutBack(TdmdAI::AIPostTmpltDtl, m_lines.at(m_line));
}

void TfrmAIPostTmplt::done(int result)
{
    // A line nobody chose anything for is no line: it goes without a word.
    DropBlankLines();
    if (!Missing().isEmpty()) {
        if (MessageDlg(kContinueEntering, mtConfirmation, mbYesNo) == mrYes) {
            ReadRows(0);
            return;
        }
        CancelIncomplete();
    }
    Restamp();
    TCustomDialogForm::done(result);
}

void EditPostingTemplates(TdmdAI& data, TDms dms, QWidget* parent)
{
    if (!data.GetAIPostTmpltEnabled())
        return;
    TfrmAIPostTmplt dialog(data, dms, parent);
    ExecModal(dialog);
}
