// The XML road of the deal-import module: DMS files through the translator and the style sheet into the staging
// table, the clerk's pick, and the picked rows into the registrations.
#include "integration/StagedImport.h"
#include "integration/XmlImport.h"
#include "integration/AWSDocuments.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmdXoqProcess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

namespace
{

QStringList SortedFiles(const QString& folder, const QString& extension)
{
    if (folder.isEmpty() || extension.isEmpty())
        return {};
    QDir dir(folder);
    QStringList out;
    for (const QString& name : dir.entryList({QStringLiteral("*.") + extension}, QDir::Files | QDir::Hidden, QDir::Name))
        out << dir.filePath(name);
    return out;
}

QStringList SplitControls(const QString& controls)
{
    QStringList out;
    for (const QString& c : controls.split(u',', Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty() && !out.contains(c.trimmed()))
            out << c.trimmed();
    return out;
}

} // namespace

bool TdmdImport::ControlIn(const QString& table, const QString& control)
{
    return DbSession()
               .SelectValue(QStringLiteral("select count(*) from %1 where Control = :c").arg(table), {control},
                            kyx::db::Session::dbCompany)
               .toInt() > 0;
}

void TdmdImport::FlushStaged(const QStringList& copied)
{
    tblRegtImport->Close();
    // Called while a run ends, also after an error: a failure here is logged, and the rows stay for a later pick.
    try {
        kyx::db::Transaction tx(DbSession(), QStringLiteral("Deal import"), kyx::db::Transaction::Lock::ByFirstWrite);
        // By the run's key, never by id: a row of this run's that is gone already (copied by another workstation)
        // may have left its id to a deal staged since.
        QSet<QString> gone(copied.begin(), copied.end());
        // A deal whose copy failed is not lost with its staged row: it stays for the next import.
        for (const TUnstoredDeal& deal : std::as_const(m_unstored))
            gone.insert(deal.control);
        for (const QString& control : std::as_const(m_stagedThisRun))
            if (!gone.contains(control))
                DbSession().ExecSQL(
                    QStringLiteral("delete from RegtImport where %1 = :r and trim(Control) = :c").arg(kImportRunColumn),
                    {m_importRun, control}, kyx::db::Session::dbCompany);
        tx.Commit();
        m_stagedThisRun.clear();
    } catch (const std::exception& e) {
        Log(QStringLiteral("Deal import: the deals this run staged were not removed from the staging table: ") +
            QString::fromUtf8(e.what()));
    }
}

bool TdmdImport::NumberStagedRow(kyx::db::Dataset& row)
{
    TdmdXoqProcess* numbering = NumberSource();
    if (numbering == nullptr)
        return false;
    row.FieldByName(QStringLiteral("Id"))->SetAsInteger(numbering->NextStagedReg());
    row.FieldByName(kImportRunColumn)->SetAsString(m_importRun);
    const QString control = row.FieldByName(QStringLiteral("Control"))->AsString().trimmed();
    if (!m_stagedThisRun.contains(control))
        m_stagedThisRun << control;
    return true;
}

QStringList TdmdImport::CollectXmlFiles()
{
    const TImportSettings& s = Settings();
    if (!s.ImportFileSelect)
        return SortedFiles(s.ImportDir, s.ImportExtension);
    QStringList files;
    IImportUi* ui = Ui();
    while (ui != nullptr) {
        const QStringList picked = ui->PickFiles(s.ImportDir, s.ImportExtension);
        files << picked;
        if (picked.isEmpty() || MessageDlg(QStringLiteral("Select more file(s)?"), mtConfirmation, mbYes | mbNo) != mrYes)
            break;
    }
    return files;
}

void TdmdImport::KeepFailedFile(const QString& file, const QString& reason)
{
    const QString folder = Settings().ImportDir + QStringLiteral("Failed");
    QDir().mkpath(folder);
    QString target = folder + u'/' + QFileInfo(file).fileName();
    if (QFile::exists(target))
        target = folder + u'/' + QFileInfo(file).completeBaseName() +
                 QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_hhmmsszzz.")) + QFileInfo(file).suffix();
    const bool moved = QFile::rename(file, target);
    Log(QStringLiteral("Deal import: %1 was not imported whole (%2); %3").arg(file, reason,
        moved ? QStringLiteral("it was kept as ") + target : QStringLiteral("it stays where it is")));
    MessageDlg(QStringLiteral("Import File Convert Error: ") + file + QStringLiteral("\r") + reason + QStringLiteral("\r") +
                   (moved ? QStringLiteral("The file was kept in ") + folder : QStringLiteral("The file was left in place.")),
               mtError, mbOK);
}

QStringList TdmdImport::PickStagedControls()
{
    QStringList columns;
    for (const QString& c : Settings().ImportDialogSelection.split(u',', Qt::SkipEmptyParts))
        columns << c.trimmed();
    // Without a selection the control column is the staging table's own Control.
    if (columns.isEmpty())
        columns << QStringLiteral("Control");
    const bool wasOpen = tblRegtImport->Active();
    if (!wasOpen)
        tblRegtImport->Open();
    QList<TStagedDeal> deals;
    QStringList all;
    for (tblRegtImport->First(); !tblRegtImport->Eof(); tblRegtImport->Next()) {
        QStringList values;
        for (const QString& c : columns) {
            kyx::db::Field* f = c.compare(QLatin1String("TEMP"), Qt::CaseInsensitive) == 0 ? nullptr
                                                                                         : tblRegtImport->FindField(c);
            values << (f != nullptr ? f->AsString() : QString());
        }
        deals << StagedDealItem(values);
        all << deals.last().control;
        m_offered << deals.last().control;
    }
    if (!wasOpen)
        tblRegtImport->Close();
    if (!Settings().ImportDialogSetting)
        return all;
    IStagedImportUi* ui = StagedUi();
    return ui != nullptr ? ui->PickStaged(deals) : QStringList();
}

int TdmdImport::ImportXML()
{
    RefreshSettings();
    LastImported.clear();
    m_importRun = NewImportRun();
    m_stagedThisRun.clear();
    m_offered.clear();
    const TImportSettings& s = Settings();
    TXmlImportSetup setup{s.ImportXMLFile, s.ImportXSLTFile, s.ImportDir, s.StateCode, s.ImportXMLLogging,
                          s.ImportExtension.compare(QLatin1String("REY"), Qt::CaseInsensitive) == 0 ||
                              (!s.ImportXMLFile.isEmpty() &&
                               s.ImportExtension.compare(QLatin1String("ADP"), Qt::CaseInsensitive) == 0),
                          s.ActiveCompanyId, AdpKeyFromSetting(s.AdpFileKey).value_or(QByteArray()),
                          quint8(s.ReyScrambleConstant)};
    TXMLImport component(*tblRegtImport, setup);
    component.OnBeforePost = [this](kyx::db::Dataset& row) { return NumberStagedRow(row); };
    if (!s.ProgramPath.isEmpty())
        QDir().mkpath(s.ProgramPath + QStringLiteral("Temp"));
    const QStringList files = CollectXmlFiles();
    bool first = true;
    for (const QString& file : files) {
        const TXMLImport::TOutcome outcome = component.Execute(file, first);
        first = false;
        if (outcome.whole)
            QFile::remove(file);
        else if (QFile::exists(file))
            KeepFailedFile(file, outcome.failure);
        QCoreApplication::processEvents();
    }
    if (files.isEmpty())
        MessageDlg(QStringLiteral("No additional file was imported.\rRetrieving records previously imported."),
                   mtInformation, mbOK);
    LastImported = ImportXMLRecords(PickStagedControls().join(u','));
    m_offered.clear();
    return int(LastImported.size());
}

bool TdmdImport::ImportStagedControl(const QString& control, TOverwriteAnswers& answers)
{
    BeginBatch();
    // The registrations are read before the staging table: a deal another workstation copied in between is then
    // found gone from the staging table, and its clerk is not asked to overwrite what that workstation stored.
    const bool exists = ControlIn(QStringLiteral("Regt"), control);
    // A deal the pick offered that is no longer staged while the registrations hold it: the other workstation,
    // picking from the same staging table, stored it.
    const auto goneMeanwhile = [this, &control] {
        if (m_offered.contains(control) && !ControlIn(QStringLiteral("RegtImport"), control) &&
            ControlIn(QStringLiteral("Regt"), control))
            NoteStoredElsewhere(control);
        return false;
    };
    if (!ControlIn(QStringLiteral("RegtImport"), control))
        return goneMeanwhile();
    const bool go = answers.ShouldImport(exists, [this, &control] {
        CommitBatch();
        return MessageDlg(QStringLiteral("Control ") + control +
                              QStringLiteral(" already exists.  Would you like to overwrite this record?"),
                          mtConfirmation, mbYes | mbNo | mbNoToAll | mbYesToAll);
    });
    const bool stored = go && SaveXMLRecord(control);
    if (m_batchClock.elapsed() >= 250)
        CommitBatch();
    if (go && m_copy == StagedCopy::NoneStaged)
        return goneMeanwhile();
    return stored;
}

QStringList TdmdImport::ImportXMLRecords(const QString& Controls)
{
    const QStringList controls = SplitControls(Controls);
    QStringList stored;
    m_unstored.clear();
    m_storedElsewhere.clear();
    IImportUi* ui = Ui();
    const bool progress = ui != nullptr && controls.size() > 4;
    if (progress)
        ui->ProgressShow(int(controls.size()));
    const auto finish = qScopeGuard([&] {
        if (progress)
            ui->ProgressHide();
        if (Settings().ImportFlushAfter)
            FlushStaged(stored);
    });
    // Both tables stay open for the run: a table learns at its first rows which columns are read.
    const auto stagingOpen = OpenForTheRun(*tblRegtImport);
    const auto regtOpen = OpenForTheRun(*tblRegt);
    TOverwriteAnswers answers;
    // Rows stored one after another share a transaction for a short while; a question commits first, so no lock
    // is held while the clerk reads.
    const auto commit = qScopeGuard([this] { DropBatch(); });
    for (int i = 0; i < controls.size(); ++i) {
        if (progress)
            ui->ProgressPosition(i + 1);
        if (ImportStagedControl(controls.at(i), answers))
            stored << controls.at(i);
    }
    CommitBatch();
    TellUnstored();
    return stored;
}
