/*
 * Lets the clerk edit a list of deal numbers, sends it for recovery and shows each row's outcome.
 * DoAWSRecover checks the company and the key, then opens the window over a TdmdAWS that lives as
 * long as the window does. The grid is the working copy: Fill writes rows into it, Rows reads them
 * back, and SendBtnClick passes that copy to TAWSRecovery and stores it afterwards. The shared
 * flag m_filling separates the program's own cell changes from the clerk's, and the state of
 * NewBtn tells whether editing is open.
 */
#include "integration/gui/udlgAWSRecover.h"

#include "Lib/dictionary/uDMDataDictionary.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Session.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace
{
QTableWidgetItem* StatusItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without the editable flag the clerk can select a status but not type over it.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
} // namespace

TdlgAWSRecover::TdlgAWSRecover(TdmdAWS& dmd, IDmsSocket& socket, std::function<TAWSRecoverySetup()> makeSetup,
                               QWidget* parent)
    : TCustomDialogForm(parent), m_data(dmd), m_socket(socket), m_makeSetup(std::move(makeSetup))
{
    setObjectName(QStringLiteral("dlgAWSRecover"));
    setWindowTitle(QStringLiteral("ADP Recover Deal Records"));
    AdpGetDealGrid = new QTableWidget(0, 2, this);
    AdpGetDealGrid->setObjectName(QStringLiteral("AdpGetDealGrid"));
    AdpGetDealGrid->setHorizontalHeaderLabels({QStringLiteral("Deal Number"), QStringLiteral("Recover Status")});
    AdpGetDealGrid->horizontalHeader()->setStretchLastSection(true);
    AdpGetDealGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SendBtn = new QPushButton(QStringLiteral("&Send"), this);
    NewBtn = new QPushButton(QStringLiteral("&New"), this);
    DeleteBtn = new QPushButton(QStringLiteral("&Delete"), this);
    ExitBtn = new QPushButton(QStringLiteral("E&xit"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    CommPanel = new QLabel(this);
    CommPanel->setObjectName(QStringLiteral("CommPanel"));
    CommPanel->hide();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {SendBtn, NewBtn, DeleteBtn, ExitBtn})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AdpGetDealGrid);
    layout->addWidget(CommPanel);
    layout->addLayout(buttons);
    connect(SendBtn, &QPushButton::clicked, this, [this] { SendBtnClick(); });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdpGetDealGrid, &QTableWidget::cellChanged, this, [this](int r, int c) { CellChanged(r, c); });
    // The slot takes only the new row and column. Its own setCurrentCell raises the signal again,
    // this time with column 0, so the nested call ends at the test.
    connect(AdpGetDealGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (column == 1 && row >= 0)
            AdpGetDealGrid->setCurrentCell(row, 0); // entering any column moves to the deal number
    });
    // The list starts with the deals already stored for the company, so this comes after the grid
    // and the buttons exist.
    Fill(m_data.Deals());
}

void TdlgAWSRecover::Fill(const QList<TAWSDealRow>& rows)
{
    // Each setItem raises cellChanged. The flag makes CellChanged return at once, so stored
    // numbers are shown as they are and the buttons are worked out once, at the end.
    m_filling = true;
    AdpGetDealGrid->setRowCount(0);
    for (const TAWSDealRow& row : rows) {
        const int at = AdpGetDealGrid->rowCount();
        AdpGetDealGrid->insertRow(at);
        AdpGetDealGrid->setItem(at, 0, new QTableWidgetItem(row.DealNumber));
        AdpGetDealGrid->setItem(at, 1, StatusItem(row.Status));
    }
    m_filling = false;
    UpdateButtons();
}

QList<TAWSDealRow> TdlgAWSRecover::Rows() const
{
    QList<TAWSDealRow> rows;
    for (int r = 0; r < AdpGetDealGrid->rowCount(); ++r) {
        const QTableWidgetItem* deal = AdpGetDealGrid->item(r, 0);
        const QTableWidgetItem* status = AdpGetDealGrid->item(r, 1);
        // A cell without an item is read as an empty number or as "Unsent", so the list has one
        // entry per grid row and its indexes match the grid's rows.
        rows << TAWSDealRow{deal ? deal->text() : QString(), status ? status->text() : QStringLiteral("Unsent")};
    }
    return rows;
}

void TdlgAWSRecover::CellChanged(int row, int column)
{
    if (m_filling || column != 0)
        return;
    QTableWidgetItem* item = AdpGetDealGrid->item(row, 0);
    const QString clean = CleanDealNumber(item->text());
    if (clean != item->text()) {
        // setText raises cellChanged before it returns. Without the flag this method would be
        // entered again for its own correction.
        m_filling = true;
        item->setText(clean); // typed characters a deal number cannot hold are dropped
        m_filling = false;
    }
    UpdateButtons();
}

void TdlgAWSRecover::UpdateButtons()
{
    const bool rows = AdpGetDealGrid->rowCount() > 0;
    // NewBtn stands for "editing is open", so its state must be set before this runs. With three
    // rows and NewBtn enabled, Delete and Send are both enabled; with no rows, or while a send has
    // NewBtn disabled, both are off.
    DeleteBtn->setEnabled(NewBtn->isEnabled() && rows);
    SendBtn->setEnabled(DeleteBtn->isEnabled());
}

void TdlgAWSRecover::SetControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{AdpGetDealGrid, NewBtn, ExitBtn})
        w->setEnabled(enabled);
    // Enabling goes through UpdateButtons because an empty grid must keep Delete and Send off.
    // Disabling needs no such test.
    if (enabled)
        UpdateButtons();
    else
        DeleteBtn->setEnabled(false), SendBtn->setEnabled(false);
}

void TdlgAWSRecover::NewBtnClick()
{
    m_filling = true;
    const int at = AdpGetDealGrid->rowCount();
    AdpGetDealGrid->insertRow(at);
    // Both cells get an item at once, since CellChanged reads the item in column 0 without testing
    // it. The status is the default of a fresh TAWSDealRow, the same one SetRecoverList gives its
    // rows.
    AdpGetDealGrid->setItem(at, 0, new QTableWidgetItem());
    AdpGetDealGrid->setItem(at, 1, StatusItem(TAWSDealRow().Status));
    m_filling = false;
    AdpGetDealGrid->setCurrentCell(at, 0);
    AdpGetDealGrid->setFocus();
    UpdateButtons();
}

void TdlgAWSRecover::DeleteBtnClick()
{
    const int row = AdpGetDealGrid->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem* deal = AdpGetDealGrid->item(row, 0);
    // Only a row with a number needs confirmation; a blank row goes without a question.
    if (deal && !deal->text().isEmpty() &&
        MessageDlg(QStringLiteral("Delete selected deal number?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    AdpGetDealGrid->removeRow(row);
    UpdateButtons();
}

void TdlgAWSRecover::SetRecoverList(const QStringList& dealNumbers)
{
    // The rows now in the grid are kept, with their statuses, and the new ones follow. Entries
    // that clean to nothing are dropped: two rows and a list of three with one such entry make
    // four rows. Repeated numbers are not merged.
    QList<TAWSDealRow> rows = Rows();
    for (const QString& typed : dealNumbers)
        if (const QString deal = CleanDealNumber(typed); !deal.isEmpty())
            rows << TAWSDealRow{deal};
    Fill(rows);
}

void TdlgAWSRecover::SendBtnClick()
{
    QList<TAWSDealRow> rows = Rows();
    // Only the first row decides: if it is blank nothing is sent, whatever follows it.
    if (rows.isEmpty() || rows.first().DealNumber.isEmpty())
        return;
    // Rows must not be added, deleted or edited from here on, because the progress callback
    // addresses the grid by index into the copy taken above.
    SetControlsEnabled(false);
    CommPanel->setText(QStringLiteral("Recovering ADP Deals"));
    CommPanel->show();
    // The guard reopens the window on every way out of the method, also when the recovery throws.
    const auto done = qScopeGuard([this] {
        CommPanel->hide();
        SetControlsEnabled(true);
        ExitBtn->setFocus();
    });
    try {
        // The setup is built inside the try, so an error while reading the settings is reported
        // like one from the recovery itself.
        TAWSRecovery recovery(m_makeSetup(), m_socket);
        // The callback gets a row index and reads the status from the same list that Send works
        // on, so the grid shows each outcome as it comes.
        recovery.Send(rows, [this, &rows](int row) {
            m_filling = true;
            AdpGetDealGrid->setItem(row, 1, StatusItem(rows.at(row).Status));
            m_filling = false;
        });
        // Reached only when Send has returned normally; an exception skips the saving.
        m_data.SaveDeals(rows);
    } catch (const std::exception& e) {
        // While the window is shown, a database error is the clerk's to see; the grid keeps the focus.
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        AdpGetDealGrid->setFocus();
    }
}

// ---- the entry of the list screen

namespace
{
void AppendErrorLog(const QString& logPath, const QString& line)
{
    // The folder is made first, since opening a file does not create it. If the log still cannot
    // be opened, the line is dropped without a message.
    QDir().mkpath(logPath);
    QFile log(QDir(logPath).filePath(QStringLiteral("Error.log")));
    if (log.open(QIODevice::Append))
        log.write((QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') +
                   QString(line).replace(QLatin1Char('\r'), QLatin1Char(' ')) + QLatin1Char('\n'))
                      .toUtf8());
}

// Called through the dialog's makeSetup at each Send, so settings changed between two sends take
// effect without reopening the window.
TAWSRecoverySetup ProgramSetup(TCustomKYXApplication& app, TdmdAWS& data)
{
    const TAWSSettingsRow s = data.Settings();
    TAWSRecoverySetup setup;
    setup.Product = {s.ProductName, s.ProductServerName, s.ProductServerPassword, app.GetAdpWebSuiteNamespace()};
    setup.Host = s.HostDmsIpAddress;
    // Text that is not a number gives port 0.
    setup.Port = s.PortNumber.toInt();
    // A timeout of zero or less counts as not set and becomes 30 seconds; a stored 45 stays 45.
    setup.TimeOutSeconds = s.TimeOut > 0 ? s.TimeOut : 30;
    for (const TAWSGroup& g : data.Groups())
        setup.Groups << g.GroupName;
    setup.ExchangeDir = app.WSXMLPath();
    QDir().mkpath(setup.ExchangeDir);
    setup.ImportDir = app.GetImportDir();
    // The name is joined straight onto ImportPath, which therefore has to end with a separator.
    // State code TX and extension ABC would give TX_ABC.CSV.
    setup.TemplatePath = app.ImportPath() + app.StateCode() + QLatin1Char('_') + app.GetImportExtension() +
                         QStringLiteral(".CSV");
    setup.Key = AdpKeyFromSetting(app.GetAdpFileKey()).value_or(QByteArray());
    setup.Today = kyx::Today();
    // An empty format leaves the default of the setup in place.
    if (!app.ShortDateFormat().isEmpty())
        setup.ShortDateFormat = app.ShortDateFormat();
    // The path is copied into the function, so logging does not go back to the application object.
    setup.Log = [logPath = app.LogPath()](const QString& line) { AppendErrorLog(logPath, line); };
    setup.Show = [](const QString& text) { MessageDlg(text, mtError, mbOK); };
    return setup;
}
} // namespace

TdmdAWS::Environment ProgramWebSuiteEnvironment(TCustomKYXApplication* app, const TdmDataDictionary* dictionary)
{
    if (app == nullptr)
        throw std::runtime_error("The application object is not available.");
    TdmdAWS::Environment env;
    env.Session = app->DatabaseSession();
    env.Database = kyx::db::Session::dbCompany;
    // Without a dictionary the environment carries a null encryptor rather than failing.
    env.Encryptor = dictionary != nullptr ? dictionary->cebDMD : nullptr;
    env.DefaultServerName = app->GetAdpProductServerName();
    env.DefaultServerPassword = app->GetAdpProductServerPassword();
    return env;
}

void DoAWSRecover(TCustomKYXApplication* app, const TdmDataDictionary* dictionary)
{
    // Tested here so that a program without application object or session simply shows nothing;
    // ProgramWebSuiteEnvironment would throw on a null app.
    if (app == nullptr || app->DatabaseSession() == nullptr)
        return;
    TdmdAWS data(ProgramWebSuiteEnvironment(app, dictionary));
    // The workstation chose the web suite for every company it serves: a company without its web-suite tables
    // gets them, and the window's statuses tell the clerk what the company still lacks (its groups).
    data.VerifyTableExists();
    if (!data.GetEnabled())
        return;
    if (!AdpKeyFromSetting(app->GetAdpFileKey())) {
        MessageDlg(QStringLiteral("The setting AdpFileKey holds no 17-byte key (34 hex digits); no deal can be recovered."),
                   mtError, mbOK);
        return;
    }
    // Placed after the early returns, so the stored list is emptied only once the window is about
    // to open. Locals go in reverse order: the dialog and the socket first, then this guard, and
    // data last, so the clearing still has its tables.
    const auto empty = qScopeGuard([&data] { data.ClearDeals(); });
    TVantrelDmsSocket socket;
    TdlgAWSRecover dialog(data, socket, [app, &data] { return ProgramSetup(*app, data); });
    TDialogService::Instance().ExecModal(dialog);
}
