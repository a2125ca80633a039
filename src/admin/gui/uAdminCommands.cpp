/*
 * Carries out the clerk's administration commands: backup and restore, rebuilding tables, changing
 * the host password and viewing archives and logs. A command checks that it has what it needs,
 * such as a company or a database session, asks for a file, name or password where one is needed,
 * hands the work to the backup, repair or password code and reports in message boxes. The helpers
 * at the top hold the dialogs and the parts that backup and restore share. The commands that
 * return bool give false for a cancelled dialog or an unmet condition as well as for failed work,
 * so a caller can't tell these apart.
 */
#include "admin/gui/uAdminCommands.h"

#include "admin/backup/BackupListing.h"
#include "admin/backup/uBackupRestore.h"
#include "admin/daily/AdminProgram.h"
#include "admin/gui/udlgLogView.h"
#include "admin/gui/udlgPassword.h"
#include "admin/gui/ufrmRestoreBackupFor.h"
#include "admin/repair/uRebuildAll.h"
#include "admin/session/uHostPassword.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/ExceptionDlg.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QLineEdit>
#include <functional>

namespace
{
const QString kNoCompany = QStringLiteral("Must set active company first.");
const QString kArchiveFilter = QStringLiteral("Backup archive (*.zip)");

// Tied to a scope so that the cursor is restored on an early return or an exception too. Qt stacks
// override cursors, so each one set needs exactly one restore.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Warnings follow the main message one box at a time, and they are shown after a success as well.
void tell(const TAdminResult& result)
{
    MessageDlg(result.Message, result.Ok ? mtInformation : mtError, mbOK);
    for (const QString& warning : result.Warnings)
        MessageDlg(warning, mtWarning, mbOK);
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// An empty result means that the clerk cancelled; the callers stop there without a message.
QString askArchive(QWidget* parent, bool save, const QString& startFolder)
{
    QFileDialog dialog(parent, save ? QStringLiteral("Specify Backup File") : QStringLiteral("Select Archive file"),
                       startFolder, kArchiveFilter);
    dialog.setObjectName(save ? QStringLiteral("BackupDlg") : QStringLiteral("RestoreDlg"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet, while restoring insists on an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets one: "monday" becomes "monday.zip".
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// No value means cancelled. The current password is passed on as typed; only the new one is
// checked here, against its repetition.
std::optional<TPasswordChange> askPasswords(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("UpdatePasswordDlg"));
    dialog.setWindowTitle(QStringLiteral("Change Host Password"));
    auto* oldPw = new QLineEdit(&dialog);
    auto* newPw = new QLineEdit(&dialog);
    auto* again = new QLineEdit(&dialog);
    for (QLineEdit* e : {oldPw, newPw, again})
        e->setEchoMode(QLineEdit::Password);
    oldPw->setObjectName(QStringLiteral("OldPassword"));
    newPw->setObjectName(QStringLiteral("NewPassword"));
    again->setObjectName(QStringLiteral("ConfirmPassword"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Current password"), oldPw);
    form->addRow(QStringLiteral("New password"), newPw);
    form->addRow(QStringLiteral("New password again"), again);
    form->addRow(buttons);
    // OK does not close the dialog directly: it stays open, with its input, until the two entries
    // match. Capturing by reference works because the dialog and the fields live until this
    // function returns.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // Two empty entries would match, so an empty new password is refused separately.
        if (newPw->text().isEmpty() || newPw->text() != again->text()) {
            MessageDlg(QStringLiteral("The new password and its repetition differ."), mtWarning, mbOK);
            return;
        }
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (ExecModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return TPasswordChange{oldPw->text(), newPw->text()};
}

// Gives an empty name rather than failing when there is no program object or no company.
QString CompanyName(TCustomKYXApplication* app)
{
    return app != nullptr && app->HasCompany() ? app->Company()->Name() : QString();
}

// "Backup Report Selection": the archive names in sorted columns; empty when the clerk chose none.
QString askBackupName(const QStringList& names, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("BackupSelectionDlg"));
    dialog.setWindowTitle(QStringLiteral("Backup Report Selection"));
    dialog.setProperty("helpContext", 7091);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstBackups"));
    // Filling from top to bottom with wrapping is what makes columns: a full column continues in
    // the next one to the right.
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setGridSize(QSize(130, 20));
    list->addItems(names);
    list->setMinimumSize(4 * 130 + 24, 220); // four columns
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click on a name does the same as selecting it and pressing OK.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // OK can be pressed with no name current, as in an empty list; that counts as no choice.
    if (ExecModal(dialog) != QDialog::Accepted || list->currentItem() == nullptr)
        return {};
    return list->currentItem()->text();
}

void showMembers(const QString& title, const QList<TArchiveMemberRow>& rows, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("BackupMembersDlg"));
    dialog.setWindowTitle(title);
    auto* tree = new QTreeWidget(&dialog);
    tree->setObjectName(QStringLiteral("lvMembers"));
    tree->setRootIsDecorated(false);
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Size"),
                           QStringLiteral("Packed"), QStringLiteral("Ratio"), QStringLiteral("Path")});
    // The values have to stay in the order of the header labels above, as the tree matches them by
    // position only.
    for (const TArchiveMemberRow& r : rows)
        tree->addTopLevelItem(new QTreeWidgetItem({r.Name, r.Date, r.Time, r.Size, r.Packed, r.Ratio, r.Path}));
    // The widths are taken from the contents, so this has to come after the rows are added.
    tree->header()->resizeSections(QHeaderView::ResizeToContents);
    auto* exit = new QPushButton(QStringLiteral("E&xit"), &dialog);
    exit->setObjectName(QStringLiteral("btnExit"));
    QObject::connect(exit, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(tree);
    layout->addWidget(exit, 0, Qt::AlignRight);
    dialog.resize(720, 360);
    ExecModal(dialog);
}

// The library runs the exchange on its host thread and waits through the program's exchange waiter: the window
// keeps painting, and timer-driven work skips its turn meanwhile.
kyx::TVantrelReturn updateOnHost(const THostPasswordRequest& r, const TPasswordChange& change)
{
    // An exception is shown to the clerk here and turned into vtFailure, so that
    // UpdateHostPassword gets a return code instead of an exception passing through it.
    try {
        // The exchange runs on a library object of its own, made with the shared one's
        // configuration and gone when the call ends.
        kyx::Vantrel library(kyx::vantrel().config());
        return library.VantrelXoqHostUpdatePw(r.Cmf, r.Version, r.UserId, change.OldPassword, change.NewPassword);
    } catch (...) {
        // The change failed, and the report says why.
        TExceptionDialog::ExceptionHandler();
        return kyx::vtFailure;
    }
}

// The company a backup or restore works on; false (and the clerk told) when there is none.
bool HasCompanyToBackUp(const TCustomKYXApplication* app, const TBackupScope& scope)
{
    // Company ids start at 1; anything lower means that no company is active. Backup and restore
    // use app without another null check once this has returned true.
    if (app != nullptr && scope.CompanyId >= 1)
        return true;
    MessageDlg(kNoCompany, mtInformation, mbOK);
    return false;
}

// Runs a backup or a restore (`run`) of the company behind its progress window, with the busy cursor up.
TAdminResult RunBackupWork(TCustomKYXApplication* app, const TAdminEnvironment& env, const TBackupScope& scope,
                           QWidget* parent, const std::function<TAdminResult(TBackupRestore&)>& run)
{
    // The order of these three matters: they are destroyed in reverse, so the work ends before the
    // progress window it points to, and the cursor is restored last. All of them are gone before
    // the caller shows the result.
    BusyCursor busy;
    TfrmRestoreBackup progress(CompanyName(app), parent);
    TBackupRestore work(env, scope, CurrentDatabaseServer(DatabaseSessionOf(app)));
    work.SetProgress(&progress);
    // The work is finished when run returns, which is why the callers' lambdas may capture their
    // local file name by reference.
    return run(work);
}

} // namespace

bool BackupCommand(TCustomKYXApplication* app, const TAdminEnvironment& env, QWidget* parent)
{
    const TBackupScope scope = CurrentBackupScope(app);
    if (!HasCompanyToBackUp(app, scope))
        return false;
    const QString last = app->GetLastBackupDir();
    // The last folder is used only while it still exists; after a removed drive or a deleted
    // folder the dialog starts in the company's own Backup folder.
    const QString start = !last.isEmpty() && QDir(last).exists() ? last : scope.CompanyFolder + QStringLiteral("/Backup/");
    // The Backup folder may not exist before the first backup. For a folder that is already there,
    // mkpath changes nothing.
    QDir().mkpath(start);
    const QString zipName = askArchive(parent, true, start);
    if (zipName.isEmpty())
        return false;
    const TAdminResult result =
        RunBackupWork(app, env, scope, parent, [&](TBackupRestore& work) { return work.DoBackup(zipName); });
    // The folder the clerk chose is where the next backup starts, whether or not this one could be written.
    const QString folder = withSlash(QFileInfo(zipName).absolutePath());
    // The setting is written only when it differs. The comparison includes the trailing slash, so
    // a folder stored without one is stored again with it.
    if (folder != last)
        app->SetLastBackupDir(folder);
    tell(result);
    return result.Ok;
}

bool RestoreCommand(TCustomKYXApplication* app, const TAdminEnvironment& env, QWidget* parent)
{
    const TBackupScope scope = CurrentBackupScope(app);
    if (!HasCompanyToBackUp(app, scope))
        return false;
    // The password is asked for before the file, and only the result 1 lets the restore go on.
    if (OpenPasswordDialog(app->StateCode(), parent) != 1)
        return false;
    // Restoring starts in the company's Backup folder each time; it neither reads nor changes the
    // folder remembered for backups.
    const QString zipName = askArchive(parent, false, scope.CompanyFolder + QStringLiteral("/Backup/"));
    if (zipName.isEmpty())
        return false;
    const TAdminResult result =
        RunBackupWork(app, env, scope, parent, [&](TBackupRestore& work) { return work.DoRestore(zipName); });
    tell(result);
    return result.Ok;
}

bool RebuildAllCommand(TCustomKYXApplication* app, const TAdminEnvironment& env, QWidget*)
{
    kyx::db::Session* session = DatabaseSessionOf(app);
    // The call below uses the company and the session directly, so all three have to be there.
    if (!app || !app->HasCompany() || !session) {
        MessageDlg(kNoCompany, mtInformation, mbOK);
        return false;
    }
    TAdminResult result;
    {
        // The inner block ends the busy cursor before the message boxes open; otherwise the clerk
        // would answer them under a wait cursor.
        BusyCursor busy;
        result = RebuildCompany(env, *session,
                                {app->Company()->CompanyPath(), app->BaseCompanyPath(), CurrentDatabaseServer(session)});
    }
    // A failed rebuild is reported as a warning, not as an error, which is why this doesn't go
    // through tell().
    MessageDlg(result.Message, result.Ok ? mtInformation : mtWarning, mbOK);
    for (const QString& warning : std::as_const(result.Warnings))
        MessageDlg(warning, mtWarning, mbOK);
    return result.Ok;
}

void UpdatePasswordCommand(TCustomKYXApplication* app, QWidget* parent)
{
    THostPasswordRequest request;
    // Without a company the request keeps its initial values and is still passed on; the text to
    // show then comes from UpdateHostPassword, as in the other cases.
    if (app && app->HasCompany()) {
        request.CompanyId = app->Company()->Id();
        request.Cmf = app->Company()->XOQCode();
        request.Version = app->GetProdVer();
        request.UserId = app->GetUserId();
    }
    // The dialog and the host call are handed over as functions, so UpdateHostPassword decides
    // when, and whether, each of them runs.
    const QString message = UpdateHostPassword(request, [parent] { return askPasswords(parent); }, updateOnHost);
    MessageDlg(message, mtInformation, mbOK);
}

void DisplayBackupFileCommand(TCustomKYXApplication* app, QWidget* parent)
{
    const TBackupScope scope = CurrentBackupScope(app);
    // The id is enough here, as app itself is not used after this point.
    if (scope.CompanyId < 1) {
        MessageDlg(kNoCompany, mtInformation, mbOK);
        return;
    }
    const QString folder = scope.CompanyFolder + QStringLiteral("/Backup");
    const QString name = askBackupName(BackupArchiveNames(folder), parent);
    if (name.isEmpty())
        return;
    // The chosen name is shown without its extension, so it is added again to find the file.
    const QString zipName = QDir(folder).filePath(name + QStringLiteral(".zip"));
    try {
        // The rows are read before showMembers opens its window, so an archive that can't be read
        // gives the error message alone.
        showMembers(name, ArchiveMemberRows(zipName), parent);
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
}

bool RebuildTableIDCommand(TCustomKYXApplication* app, const TAdminEnvironment& env, const QString& table,
                           qint64 nextId)
{
    kyx::db::Session* session = DatabaseSessionOf(app);
    // The tests run from left to right: KillAll is called only when there is a session to work on
    // and the function is set. If it returns false the table is left alone, and the command ends
    // without a message.
    if (session == nullptr || !env.KillAll || !env.KillAll())
        return false;
    TAdminResult result;
    try {
        result = RebuildTableID(*session, kyx::db::Session::dbCompany, table, nextId);
    } catch (const std::exception& e) {
        // An exception takes the same way out as an ordinary result: its text becomes the message
        // shown below.
        result.Message = QString::fromUtf8(e.what());
    }
    MessageDlg(result.Message, result.Ok ? mtInformation : mtError, mbOK);
    return result.Ok;
}

void DisplayTextFileCommand(TCustomKYXApplication* app, TLogType logType, bool allowClear, QWidget* parent)
{
    // Without a program object there is no log file to name, and the command does nothing.
    if (app)
        DisplayTextFile(app->LogFile(logType), allowClear, parent);
}
