// The options frame's direct-import settings and its Station page.
#include "admin/gui/udlgFilters.h"
#include "admin/gui/ufraOptions.h"
#include "admin/options/OptionsRules.h"
#include "admin/session/uStations.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "Lib/gui/CDVUpperCase.h"
#include "framework/gui/KyxDatasetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace kyx::options;

namespace
{

// The station grid's cells take what is typed in capitals.
class TUpperCaseDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class makes the editor, and only a line edit gets the validator; an editor of
    // another kind is returned unchanged. The validator is the editor's child and goes with it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setValidator(new TCDVUpperCaseValidator(edit));
        return editor;
    }
};

// The station table as the grid shows it: the stored rows, and while a station is being added one more row
// below them that shows and takes the new row's values.
class TStationGridModel : public TKyxDatasetModel
{
public:
    using TKyxDatasetModel::TKyxDatasetModel;

    // Follows the source's state and field changes (after SetDataSource).
    void WatchInsert()
    {
        // The state signal also comes for changes that have nothing to do with adding, such as
        // browse to edit. Comparing with the remembered flag lets those pass without a reset,
        // which would cost the grid its current cell and any open editor.
        connect(DataSource(), &kyx::db::DataSource::stateChanged, this, [this] {
            if (Inserting() == m_showsInsert)
                return;
            // rowCount depends on m_showsInsert, so the flag may change only between the begin and
            // end of the reset. Otherwise the view would hold a row count that the model no longer
            // reports.
            beginResetModel();
            m_showsInsert = Inserting();
            endResetModel();
        });
        // The whole new row is announced, whichever field changed. This is also how a value
        // written by setData reaches the screen, since setData itself emits nothing.
        connect(DataSource(), &kyx::db::DataSource::fieldChanged, this, [this] {
            if (m_showsInsert)
                emit dataChanged(index(InsertRow(), 0), index(InsertRow(), columnCount() - 1));
        });
    }
    // The grid and the table stand on the same row: a row chosen in the grid becomes the table's current one,
    // the table's current row or a station being added is the grid's current row (in the name column).
    void BindGrid(QTableView* grid)
    {
        // The row being added is not a stored record, so there is nothing for MoveTo to go to.
        // Without this test, making that row current would move the table away from the row the
        // clerk is filling in.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& at) {
            if (at.isValid() && !(Inserting() && at.row() == InsertRow()))
                MoveTo(at.row());
        });
        // The comparison with the grid's current row stops this connection and the one above from
        // calling each other in circles. Column 0 is hidden in the grid, so a column of -1
        // (nothing current) or 0 becomes 1, while column 3 stays 3.
        connect(this, &TKyxDatasetModel::currentRowChanged, grid, [this, grid](int row) {
            if (row >= 0 && row != grid->currentIndex().row())
                grid->setCurrentIndex(index(row, std::max(1, grid->currentIndex().column())));
        });
        // A reset clears the view's current cell, so it is put back here. When an insert begins
        // the new row becomes current; when it ends, the table's own current row does. Must be
        // connected after the grid has its model, like the selection connection above.
        connect(this, &QAbstractItemModel::modelReset, grid, [this, grid] {
            const int row = Inserting() ? InsertRow() : CurrentRow();
            if (row >= 0)
                grid->setCurrentIndex(index(row, 1));
        });
    }
    bool Inserting() const { return DataSet() != nullptr && DataSet()->State() == kyx::db::dsInsert; }
    // Asks the base class's count on purpose, because this class's rowCount already includes the
    // extra row. With five stored rows, 0 to 4, the new station is row 5 and rowCount gives 6.
    int InsertRow() const { return TKyxDatasetModel::rowCount(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Uses the remembered flag and not Inserting(): the table can already be in insert state
        // before the reset has run, and until then the view must still get the old count.
        return parent.isValid() ? 0 : TKyxDatasetModel::rowCount() + (m_showsInsert ? 1 : 0);
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        // Stored rows, and columns without a field, are answered by the base class. For the new
        // row the values come straight from the table's fields, which hold the pending record
        // while it is being added.
        if (!m_showsInsert || index.row() != InsertRow() || FieldAt(index.column()) == nullptr)
            return TKyxDatasetModel::data(index, role);
        if (role == Qt::DisplayRole)
            return FieldAt(index.column())->DisplayText();
        if (role == Qt::EditRole)
            return FieldAt(index.column())->Text();
        // The remaining roles, such as alignment, are borrowed from the same column in row 0, so
        // the new row looks like the others. The parameter hides the index method, hence
        // this->index.
        return TKyxDatasetModel::data(this->index(0, index.column()), role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override
    {
        if (!m_showsInsert || index.row() != InsertRow())
            return TKyxDatasetModel::setData(index, value, role);
        // The text goes into the pending record's field and is not stored yet; PostPendingStation
        // posts or cancels the record when the focus leaves the grid.
        kyx::db::Field* field = FieldAt(index.column());
        if (role != Qt::EditRole || field == nullptr || !(flags(index) & Qt::ItemIsEditable))
            return false;
        try {
            field->SetText(value.toString());
        } catch (const kyx::db::DbError&) {
            return false; // the field refused the text
        }
        return true;
    }

private:
    bool m_showsInsert = false;
};

const QString kSaved = QStringLiteral("Direct Import Configuration is Saved!");
const QString kDeleted = QStringLiteral("Direct Import Configuration is Deleted!");

// The DMS list: each line of the extension file as comma text of name=value pairs.
QList<std::pair<QString, QString>> DirectImportDmsList(const QString& tblsPath)
{
    // A file that cannot be opened gives an empty list, and the DMS box then offers its blank
    // entry alone.
    QList<std::pair<QString, QString>> out;
    QFile file(QDir(tblsPath).filePath(QStringLiteral("DUQDirectImportExtn.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // The line "DUQDealImportType=A1, DUQDealImportDesc=X=Y" gives type A1 and description X=Y:
    // the name ends at the first equals sign and the value keeps any later ones. A comma always
    // ends a pair, so a value cannot contain one. Trimming also removes the carriage return of a
    // Windows line end.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        QString type, desc;
        for (const QString& pair : QString::fromLatin1(raw).trimmed().split(QLatin1Char(','))) {
            const QString name = pair.section(QLatin1Char('='), 0, 0).trimmed();
            const QString value = pair.section(QLatin1Char('='), 1).trimmed();
            if (name.compare(QLatin1String("DUQDealImportType"), Qt::CaseInsensitive) == 0)
                type = value;
            else if (name.compare(QLatin1String("DUQDealImportDesc"), Qt::CaseInsensitive) == 0)
                desc = value;
        }
        // The type is the key that is stored and searched for, so a line without one, a blank line
        // included, is dropped. A missing description is let through and shows as an empty entry.
        if (!type.isEmpty())
            out.append({type, desc});
    }
    // Sorted by the text the clerk sees, not by the type; the comparison is case-sensitive, so
    // capitals come before small letters.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

// Hands the widget back with its own type, so that it can be created, named and assigned in one
// expression.
template <class W> W* NamedOptionsPages(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

QWidget* TfraOptions::BuildDirectImport()
{
    auto* page = NamedOptionsPages(new QWidget, "tsDirectImport");
    auto* form = new QFormLayout(page);
    BuildDirectImportFields(*form);
    BuildPurchasePriceFlags(*form);
    auto* buttons = new QHBoxLayout;
    btnAddDUQConfgData = NamedOptionsPages(new QPushButton(QStringLiteral("Save")), "btnAddDUQConfgData");
    btnDelDUQConfgData = NamedOptionsPages(new QPushButton(QStringLiteral("Delete")), "btnDelDUQConfgData");
    buttons->addStretch(1);
    buttons->addWidget(btnAddDUQConfgData);
    buttons->addWidget(btnDelDUQConfgData);
    form->addRow(buttons);
    // The activated signal comes only from a choice by the user. LoadDirectImport can therefore
    // set cbDMS from code without DmsChanged writing the configuration back.
    connect(cbCompany, &QComboBox::activated, this, [this] { LoadDirectImport(); });
    connect(cbDMS, &QComboBox::activated, this, [this] { DmsChanged(); });
    connect(btnAddDUQConfgData, &QPushButton::clicked, this, [this] { SaveDirectImport(); });
    connect(btnDelDUQConfgData, &QPushButton::clicked, this, [this] { DeleteDirectImport(); });
    return page;
}

// Which company's deals come from which dealer system, and how they are picked.
void TfraOptions::BuildDirectImportFields(QFormLayout& form)
{
    cbCompany = NamedOptionsPages(new QComboBox, "cbCompany");
    cbDMS = NamedOptionsPages(new QComboBox, "cbDMS");
    edEntpriseID = NamedOptionsPages(new QLineEdit, "edEntpriseID");
    edStoreID = NamedOptionsPages(new QLineEdit, "edStoreID");
    mcbDirectImpDefaultTransType = NamedOptionsPages(new QComboBox, "mcbDirectImpDefaultTransType");
    mcbImportBy = NamedOptionsPages(new QComboBox, "mcbImportBy");
    // Each item is value=caption: "1=Abc" shows Abc and keeps "1" as the item's data. The data is
    // what LoadDirectImport looks up and SaveDirectImport stores.
    for (const QString& item : ImportByItems())
        mcbImportBy->addItem(item.section(QLatin1Char('='), 1), item.section(QLatin1Char('='), 0, 0));
    form.addRow(QStringLiteral("Company :"), cbCompany);
    form.addRow(QStringLiteral("DMS :"), cbDMS);
    form.addRow(QStringLiteral("Enterprise ID :"), edEntpriseID);
    form.addRow(QStringLiteral("Store ID:"), edStoreID);
    form.addRow(QStringLiteral("Default Import Type:"), mcbDirectImpDefaultTransType);
    form.addRow(QStringLiteral("Import By:"), mcbImportBy);
}

// What the purchase price is made of, and whether the odometer comes along.
void TfraOptions::BuildPurchasePriceFlags(QFormLayout& form)
{
    grbPurchasePrice = NamedOptionsPages(new QGroupBox(QStringLiteral("Purchase Price")), "grbPurchasePrice");
    auto* flags = new QHBoxLayout(grbPurchasePrice);
    CashPrice = NamedOptionsPages(new QCheckBox(QStringLiteral("Cash Price")), "CashPrice");
    TotalTaxableFees = NamedOptionsPages(new QCheckBox(QStringLiteral("Total Taxable Fees")), "TotalTaxableFees");
    Tax1Base = NamedOptionsPages(new QCheckBox(QStringLiteral("Tax 1 Base")), "Tax1Base");
    TotalTrades = NamedOptionsPages(new QCheckBox(QStringLiteral("Total Trades")), "TotalTrades");
    for (QCheckBox* box : {CashPrice, TotalTaxableFees, Tax1Base, TotalTrades})
        flags->addWidget(box);
    // Stands outside the purchase price group, so hiding the group does not hide it; ShowQelFlags
    // switches both.
    Odometer = NamedOptionsPages(new QCheckBox(QStringLiteral("Odometer Value")), "Odometer");
    Odometer->setToolTip(QStringLiteral("Pull odometer value from QEL direct import"));
    form.addRow(grbPurchasePrice);
    form.addRow(Odometer);
}

void TfraOptions::LoadCompanies()
{
    TCustomKYXApplication* app = App();
    cbCompany->clear();
    cbDMS->clear();
    // The blank entry must stay at index 0. LoadDirectImport falls back to it when the stored DMS
    // is not in the list, and clearing the fields in the wizard selects it.
    cbDMS->addItem(QString(), QString());
    if (app == nullptr)
        return;
    for (const auto& [type, desc] : DirectImportDmsList(app->TblsPath()))
        cbDMS->addItem(desc, type);
    if (app->HasCompany()) {
        for (const auto& [name, id] : app->Company()->GetCompanyNames())
            cbCompany->addItem(name, id);
        // findData gives -1 for a company that is not in the list, which the max turns into the
        // first entry.
        cbCompany->setCurrentIndex(std::max(0, cbCompany->findData(app->CurrentCompanyId())));
    }
    // With no company there is nothing to save for. The wizard gets the two buttons back through
    // SetWelcomeCompany, once it knows the company being set up.
    const bool any = cbCompany->count() > 0;
    btnAddDUQConfgData->setEnabled(any);
    btnDelDUQConfgData->setEnabled(any);
    if (any)
        LoadDirectImport();
    else
        ShowQelFlags(false);
}

// The code under which the direct-import settings are kept: that of the chosen company, trimmed,
// or the wizard's host code when there is no stored company or its code is blank. It can be empty,
// and callers that read or write by it have to expect that.
QString TfraOptions::CurrentCmf() const
{
    TCustomKYXApplication* app = App();
    QString cmf;
    if (app != nullptr && cbCompany->currentData().isValid() && app->HasCompany())
        cmf = app->Company()->GetCompanyValue(cbCompany->currentData().toInt(), QStringLiteral("XOQCODE")).toString();
    return cmf.trimmed().isEmpty() ? m_welcomeHostCode : cmf.trimmed();
}

void TfraOptions::LoadDirectImport()
{
    TCustomKYXApplication* app = App();
    const QString cmf = CurrentCmf();
    if (app == nullptr || cmf.isEmpty())
        return;
    // In the dialog the copy is done before the reads below, which then see its result. In the
    // wizard it waits for SaveSettings, so the code and the application pointer are captured by
    // value.
    WriteNow([cmf, app] { CopyStoredDirectImportIds(*app, cmf); });
    const QString dms = app->GetDUQDMS(cmf);
    const TDirectImportIds ids = DirectImportIds(*app, cmf, dms);
    // An unknown or empty DMS gives -1 from findData and so selects the blank entry at index 0.
    // The two boxes below fall back to their first entry in the same way.
    cbDMS->setCurrentIndex(std::max(0, cbDMS->findData(dms)));
    edEntpriseID->setText(ids.enterpriseId);
    edStoreID->setText(ids.storeId);
    mcbImportBy->setCurrentIndex(std::max(0, mcbImportBy->findData(app->GetDirectImpDefaultImportBy(cmf))));
    mcbDirectImpDefaultTransType->setCurrentIndex(
        std::max(0, mcbDirectImpDefaultTransType->findData(app->GetDirectImpDefaultImportTransType(cmf))));
    const bool qel = dms == kQelDms;
    ShowQelFlags(qel);
    // For another DMS the boxes are hidden and keep whatever they last showed. SaveDirectImport
    // therefore does not trust a box's state without checking the DMS as well.
    if (qel) {
        Odometer->setChecked(app->GetOdometer(cmf));
        CashPrice->setChecked(app->GetCashPrice(cmf));
        TotalTrades->setChecked(app->GetTotalTrades(cmf));
        Tax1Base->setChecked(app->GetTax1Base(cmf));
        TotalTaxableFees->setChecked(app->GetTotalTaxableFees(cmf));
    }
}

void TfraOptions::ShowQelFlags(bool qel)
{
    grbPurchasePrice->setVisible(qel);
    Odometer->setVisible(qel);
}

void TfraOptions::DmsChanged()
{
    const QString dms = cbDMS->currentData().toString();
    const QString cmf = CurrentCmf();
    const QString ent = edEntpriseID->text(), store = edStoreID->text();
    // The order odometer, cash price, total trades, tax 1 base, total taxable fees is the argument
    // order of SaveDUQConfigValues. SaveDirectImport builds its array in the same order; a change
    // to one needs the same change in the other and in both calls.
    const bool flags[] = {Odometer->isChecked(), CashPrice->isChecked(), TotalTrades->isChecked(),
                          Tax1Base->isChecked(), TotalTaxableFees->isChecked()};
    // Everything is captured by value because in the wizard the write runs later, when the boxes
    // may show something else. Without a company code nothing is written, but the flags below
    // still follow the chosen DMS.
    if (!cmf.isEmpty())
        WriteNow([cmf, dms, ent, store, flags, app = App()] {
            if (app != nullptr)
                app->SaveDUQConfigValues(cmf, dms, ent, store, flags[0], flags[1], flags[2], flags[3], flags[4]);
        });
    const bool qel = dms == kQelDms;
    ShowQelFlags(qel);
    if (qel)
        for (QCheckBox* box : {CashPrice, TotalTaxableFees, Tax1Base, TotalTrades, Odometer})
            box->setChecked(false);
}

void TfraOptions::SaveDirectImport()
{
    const QString dms = cbDMS->currentData().toString();
    const QString ent = edEntpriseID->text().trimmed(), store = edStoreID->text().trimmed();
    // Checked at the click and outside WriteNow, so that in the wizard too the clerk hears of a
    // missing entry while still on this page, and no incomplete write is put in the queue.
    if (!DirectImportComplete(dms, ent, store)) {
        MessageDlg(kDirectImportIncomplete, mtError, mbOK);
        return;
    }
    const QString cmf = CurrentCmf();
    // Hidden flag boxes may still be checked from an earlier QEL company, so each flag is stored
    // as false unless the chosen DMS is QEL.
    const bool qel = dms == kQelDms;
    const bool flags[] = {qel && Odometer->isChecked(), qel && CashPrice->isChecked(), qel && TotalTrades->isChecked(),
                          qel && Tax1Base->isChecked(), qel && TotalTaxableFees->isChecked()};
    const QString importBy = mcbImportBy->currentData().toString();
    const QString transType = mcbDirectImpDefaultTransType->currentData().toString();
    const bool inWelcome = m_inWelcome;
    WriteNow([=, app = App()] {
        if (app == nullptr)
            return;
        app->SetDirectImpDefaultImportBy(importBy);
        app->SetDirectImpDefaultImportTransType(cmf, transType);
        // The save has to stay the first operand. With the wizard test in front, the short circuit
        // would skip the save itself there, not just the message.
        if (app->SaveDUQConfigValues(cmf, dms, ent, store, flags[0], flags[1], flags[2], flags[3], flags[4]) &&
            !inWelcome)
            MessageDlg(kSaved, mtInformation, mbOK);
    });
}

// Deleting means saving an empty DMS, empty ids and cleared flags under the company's code. The
// default transaction type and the import-by choice are not touched.
void TfraOptions::DeleteDirectImport()
{
    const QString cmf = CurrentCmf();
    const bool inWelcome = m_inWelcome;
    WriteNow([this, cmf, inWelcome] {
        TCustomKYXApplication* app = App();
        if (app == nullptr || !app->SaveDUQConfigValues(cmf, QString(), QString(), QString(), false, false, false,
                                                        false, false))
            return;
        if (!inWelcome) {
            MessageDlg(kDeleted, mtInformation, mbOK);
            // Reads the settings back, so that the page shows what is stored after the delete and
            // hides the QEL flags if they no longer apply.
            LoadDirectImport();
        }
    });
    // The delete is still waiting here, and a reload would bring the old values back. The fields
    // are emptied by hand instead.
    if (m_inWelcome) {
        cbDMS->setCurrentIndex(0);
        edEntpriseID->clear();
        edStoreID->clear();
    }
}

// The placeholder company carries the id 0. A second call, after the clerk has corrected the name,
// finds that 0 and replaces the entry, while a list of stored companies with other ids is left
// alone. The host code is taken in either case and serves CurrentCmf as its fallback.
void TfraOptions::SetWelcomeCompany(const QString& name, const QString& hostCode)
{
    m_welcomeHostCode = hostCode.trimmed().toUpper();
    if (cbCompany->count() == 0 || cbCompany->itemData(0).toInt() == 0) {
        cbCompany->clear();
        cbCompany->addItem(name, 0);
        btnAddDUQConfgData->setEnabled(true);
        btnDelDUQConfgData->setEnabled(true);
    }
}

QWidget* TfraOptions::BuildStation()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // The captions depend on m_regtSteps, and the button ids are positions in that list.
    // IndexForStationType and StationTypeForIndex have to be given the same step count, or an id
    // would be read as a different type.
    rgStationType = RadioGroup(QStringLiteral("Station Type"), "rgStationType", StationTypeCaptions(m_regtSteps),
                               QStringLiteral("rbStationType%1"), bgStationType);
    top->addWidget(rgStationType);
    top->addLayout(BuildStationSide());
    layout->addLayout(top);
    layout->addWidget(BuildStationGrid(), 1);
    // Comes last, since it connects buttons and groups that the calls above create.
    ConnectStation();
    return page;
}

// Each button's id is its position in captions, counted from 0, and the same number replaces %1 in
// its object name: three captions with "rbProcType%1" give rbProcType0 to rbProcType2. The button
// group is handed back through the reference and belongs to the frame.
QGroupBox* TfraOptions::RadioGroup(const QString& caption, const char* name, const QStringList& captions,
                                   const QString& radioName, QButtonGroup*& buttons)
{
    auto* group = NamedOptionsPages(new QGroupBox(caption), name);
    auto* column = new QVBoxLayout(group);
    buttons = new QButtonGroup(this);
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions.at(i));
        radio->setObjectName(radioName.arg(i));
        buttons->addButton(radio, i);
        column->addWidget(radio);
    }
    return group;
}

QVBoxLayout* TfraOptions::BuildStationSide()
{
    auto* side = new QVBoxLayout;
    btnPassword = NamedOptionsPages(new QPushButton(QStringLiteral("&Password")), "btnPassword");
    // The order of the captions is fixed by their use as ids: LoadStation picks the button by the
    // stored processing type, and StationTypeChosen picks one by ptTwoStep.
    grbProcType = RadioGroup(QStringLiteral("Processing Type"), "grbProcType",
                             {QStringLiteral("&One Step"), QStringLiteral("T&wo Step"), QStringLiteral("&Both")},
                             QStringLiteral("rbProcType%1"), bgProcType);
    cbxCustomerCheck = NamedOptionsPages(new QCheckBox(QStringLiteral("Customer Check")), "cbxCustomerCheck");
    btnFilters = NamedOptionsPages(new QPushButton(QStringLiteral("&Filters")), "btnFilters");
    side->addWidget(btnPassword);
    side->addWidget(grbProcType);
    side->addWidget(cbxCustomerCheck);
    side->addWidget(btnFilters);
    side->addStretch(1);
    return side;
}

QGroupBox* TfraOptions::BuildStationGrid()
{
    grbStations = NamedOptionsPages(new QGroupBox(QStringLiteral("Station Definition")), "grbStations");
    auto* stations = new QVBoxLayout(grbStations);
    dbgStations = NamedOptionsPages(new QTableView, "dbgStations");
    dbgStations->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgStations->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgStations->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    // A view does not take ownership of its delegate, so the grid is also given as its parent.
    dbgStations->setItemDelegate(new TUpperCaseDelegate(dbgStations));
    stations->addWidget(dbgStations);
    auto* buttons = new QHBoxLayout;
    btnAddStation = NamedOptionsPages(new QPushButton(QStringLiteral("&Add")), "btnAddStation");
    btnDeleteStation = NamedOptionsPages(new QPushButton(QStringLiteral("&Delete")), "btnDeleteStation");
    buttons->addStretch(1);
    buttons->addWidget(btnAddStation);
    buttons->addWidget(btnDeleteStation);
    stations->addLayout(buttons);
    return grbStations;
}

void TfraOptions::ConnectStation()
{
    connect(btnPassword, &QPushButton::clicked, this, [this] { btnPasswordClick(); });
    // idClicked comes from clicks and not from setChecked, so the choices LoadStation restores do
    // not count as a change by the clerk.
    connect(bgStationType, &QButtonGroup::idClicked, this, [this] {
        m_stationChanged = true;
        StationTypeChosen();
    });
    connect(bgProcType, &QButtonGroup::idClicked, this, [this] { m_stationChanged = true; });
    connect(btnFilters, &QPushButton::clicked, this, [this] { OpenFilters(); });
    connect(btnAddStation, &QPushButton::clicked, this, [this] {
        if (m_stations) {
            PostPendingStation();
            m_stations->tblStation().Append();
        }
    });
    connect(btnDeleteStation, &QPushButton::clicked, this, [this] { DeleteStation(); });
}

// Without a station table there is nothing to delete. A failed delete is reported and the frame
// carries on; no exception leaves the click handler.
void TfraOptions::DeleteStation()
{
    if (!m_stations)
        return;
    try {
        m_stations->DeleteCurrent();
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("There was an error deleting this station.%1%2")
                       .arg(QStringLiteral("\r\n"), QString::fromLocal8Bit(e.what())),
                   mtError, mbOK);
    }
}

void TfraOptions::LoadStation()
{
    m_passwordPassed = false;
    m_stationChanged = false;
    // A stored type that has no button for this number of steps gives no index, and then no button
    // is checked here.
    if (const std::optional<int> index = IndexForStationType(m_regtSteps, m_loaded.stationType))
        bgStationType->button(*index)->setChecked(true);
    if (QAbstractButton* radio = bgProcType->button(m_loaded.regProcType))
        radio->setChecked(true);
    cbxCustomerCheck->setChecked(m_loaded.customerCheck);
    // A registration of one step leaves no processing type to choose, so that group and the
    // filters are hidden and not merely disabled.
    const bool manySteps = m_regtSteps > 1;
    grbProcType->setVisible(manySteps);
    btnFilters->setVisible(manySteps);
    // The page starts locked. btnPasswordClick opens the station type group, and StationTypeChosen
    // then opens what suits the chosen type.
    for (QWidget* w : {static_cast<QWidget*>(rgStationType), static_cast<QWidget*>(grbProcType),
                       static_cast<QWidget*>(btnFilters), static_cast<QWidget*>(cbxCustomerCheck),
                       static_cast<QWidget*>(grbStations)})
        w->setEnabled(false);
    TCustomKYXApplication* app = App();
    kyx::db::Session* session = m_host.session;
    // The wizard sets up a company that is not stored yet: it has no station table to show.
    if (m_inWelcome || app == nullptr || !app->HasCompany() || session == nullptr ||
        !session->IsOpen(kyx::db::Session::dbCompany) ||
        !session->TableExists(kyx::db::Session::dbCompany, QStringLiteral("STATIONS.DB")))
        return;
    try {
        // The terminal id is handed over as a function, so it is worked out when the table object
        // asks for it.
        m_stations = std::make_unique<TStationTable>(session, [] { return StationTerminalId(kyx::vantrel().VantrelPCID()); });
        OpenStationGrid();
    } catch (const std::exception& e) {
        // An empty m_stations is the sign for "no grid" that StationTypeChosen, DeleteStation and
        // PostPendingStation test. The rest of the page stays usable after the message.
        m_stations.reset();
        MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOK);
    }
}

void TfraOptions::OpenStationGrid()
{
    // The condition is evaluated each time it is asked: true only while the Station page is the
    // current one and its grid has been unlocked.
    m_stations->SetRowChecks([this] { return pcOptions->currentWidget() == tsStation && grbStations->isEnabled(); });
    m_stations->tblStation().Open();
    m_stations->tblStation().First();
    m_stationSource = new kyx::db::DataSource(&m_stations->tblStation(), this);
    auto* model = new TStationGridModel(this);
    // The source has to be set before WatchInsert, which connects to the signals of whatever
    // DataSource() returns.
    model->SetDataSource(m_stationSource);
    model->WatchInsert();
    m_stationModel = model;
    // setModel gives the view a new selection model, and BindGrid connects to that one, so
    // BindGrid must come afterwards. Hiding column 0 also needs the model's columns to exist; it
    // makes column 1, the name, the first visible one.
    dbgStations->setModel(model);
    dbgStations->hideColumn(0);
    model->BindGrid(dbgStations);
    dbgStations->horizontalHeader()->setStretchLastSection(true);
    // A row being added or edited while the page is shown: the clerk types into the grid.
    connect(m_stationSource, &kyx::db::DataSource::stateChanged, this, [this] {
        // The focus is taken only if it is not already in the grid. An open cell editor is a child
        // of the grid and counts as inside; pulling the focus from it would end the typing.
        if (m_stations->tblStation().State() != kyx::db::dsBrowse && pcOptions->currentWidget() == tsStation &&
            !dbgStations->hasFocus() && !dbgStations->isAncestorOf(QApplication::focusWidget()))
            dbgStations->setFocus(Qt::OtherFocusReason);
    });
    // Focus is watched for the whole application, because a cell editor is a widget of its own and
    // the grid alone does not show whether the clerk has really left. The connection is kept so
    // that it can be cut.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget* old, QWidget* now) { StationGridFocus(old, now); });
}

void TfraOptions::StationGridFocus(QWidget* old, QWidget* now)
{
    // The grid and its cell editors count as one place. Moving between them changes nothing; only
    // a real entry or exit goes on.
    const auto inGrid = [this](QWidget* w) { return w != nullptr && (w == dbgStations || dbgStations->isAncestorOf(w)); };
    if (inGrid(old) == inGrid(now) || m_stations == nullptr)
        return;
    if (inGrid(now)) {
        // Entering the grid starts in its first column (the station name).
        const int row = std::max(0, dbgStations->currentIndex().row());
        // With no current cell the row is -1 and becomes 0; an empty table has no cell to select.
        // Column 1 is used because column 0 is hidden.
        if (m_stationModel->rowCount() > 0)
            dbgStations->setCurrentIndex(m_stationModel->index(row, 1));
        return;
    }
    if (PostPendingStation())
        return;
    // The refused row keeps the focus; the click that took it away (OK among them) is not run on top of the
    // refusal the clerk has just read.
    m_stationJustRefused = true;
    // The flag lasts until the event loop comes round again. Handlers of the same click still see
    // it, and the clerk's next click finds it cleared.
    QTimer::singleShot(0, this, [this] { m_stationJustRefused = false; });
    // This runs the function again as an entry into the grid, which selects the name column and
    // posts nothing, so the refusal does not repeat itself.
    dbgStations->setFocus(Qt::OtherFocusReason);
}

// One correct code unlocks the page. m_passwordPassed and the station type group must be set
// before StationTypeChosen runs, since it reads both to decide what else to enable.
void TfraOptions::btnPasswordClick()
{
    if (!m_host.askAccessCode || !m_host.askAccessCode())
        return;
    m_passwordPassed = true;
    rgStationType->setEnabled(true);
    StationTypeChosen();
    btnPassword->setEnabled(false);
    // Customer Check is open to company type D alone, and only after the access code.
    cbxCustomerCheck->setEnabled(rgStationType->isEnabled() && CompanyTypeCode() == QLatin1String("D"));
}

// The host's function has precedence and its answer is taken as it is. Otherwise a stored company
// with a blank type counts as D, while having no company gives an empty code, which matches no
// type.
QString TfraOptions::CompanyTypeCode() const
{
    if (m_host.companyTypeCode)
        return m_host.companyTypeCode();
    TCustomKYXApplication* app = App();
    if (app == nullptr || !app->HasCompany())
        return {};
    const QString code = app->Company()->GetCompanyType(app->CurrentCompanyId());
    return code.isEmpty() ? QStringLiteral("D") : code;
}

void TfraOptions::StationTypeChosen()
{
    const TStationType type = StationTypeForIndex(m_regtSteps, bgStationType->checkedId());
    // An stFnI station is fixed to two steps: the choice is set for the clerk and locked. Going
    // back to another type unlocks the group but leaves two steps checked.
    if (type == stFnI) {
        grbProcType->setEnabled(false);
        bgProcType->button(ptTwoStep)->setChecked(true);
    } else {
        grbProcType->setEnabled(m_passwordPassed);
    }
    btnFilters->setEnabled(m_passwordPassed && type == stRemoteTC);
    // The wizard leaves the main window's menu alone, even where the host supplies the function.
    if (type != stDLDV && m_host.enableMaintenanceMenu && !m_inWelcome)
        m_host.enableMaintenanceMenu();
    // The group's state is read here in place of m_passwordPassed; it is enabled only by the
    // password. The two buttons below lie inside the grid's group, so they work only when the
    // group is enabled and the type is stTitleClerk.
    grbStations->setEnabled(rgStationType->isEnabled() && m_stations != nullptr);
    btnAddStation->setEnabled(type == stTitleClerk);
    btnDeleteStation->setEnabled(type == stTitleClerk);
}

void TfraOptions::OpenFilters()
{
    TdlgFilters dialog(m_host.codeLists, App(), this);
    dialog.Execute();
}

bool TfraOptions::PostPendingStation()
{
    // A refusal's message takes the focus from the grid, which would post again.
    if (!m_stations || m_postingStation)
        return true;
    kyx::db::Table& t = m_stations->tblStation();
    // In any other state no row is pending, which counts as success, so the focus may leave the
    // grid.
    if (t.State() != kyx::db::dsEdit && t.State() != kyx::db::dsInsert)
        return true;
    // A row left without a name, spaces included, is taken as abandoned. Cancelling it returns
    // true, so a clerk who pressed Add by mistake can simply click elsewhere. For an edited row
    // the cancel brings the stored values back.
    if (t.FieldByName(QStringLiteral("Name"))->AsString().trimmed().isEmpty()) {
        t.Cancel();
        return true;
    }
    m_postingStation = true;
    bool posted = true;
    try {
        // TStationRefused is caught first and without a message, because the clerk has already
        // been told the reason; other errors are shown here. Either way the result is false, and
        // StationGridFocus brings the focus back to the row.
        t.Post();
    } catch (const TStationRefused&) {
        posted = false;
    } catch (const std::exception& e) {
        MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOK);
        posted = false;
    }
    // Reached after success and after both kinds of failure. If the flag stayed set, later pending
    // rows would be reported as posted without being stored.
    m_postingStation = false;
    return posted;
}
