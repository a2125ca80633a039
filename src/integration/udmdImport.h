#pragma once
// The deal-import data module (dmdImport): brings deals from the dealer's management system into the
// registration table of the current company.
//
// The buffer road: the dealer-system files of the import folder (or files the clerk picks) are handed to the
// plug-in of that dealer system (ImportPlugin.h), which appends one line per deal to the buffer "FBuffer.txt"
// of the company folder (ImportBuffer.h); the clerk picks deals in the import dialog, or every deal is taken
// when the product INI says not to show it; each picked line becomes a registration row (ImportMapping.h) and
// leaves the buffer only once its row is stored. The staged roads copy rows of the staging table RegtImport
// (SaveXMLRecord). Every road stores rows through tblRegt, whose new-row and before-post events set the
// defaults and the derived columns; each row's id is drawn under the lock the registrations keyed at any
// workstation are drawn under, from the highest id stored, and drawn again should another workstation take it;
// the control number is checked against the registrations and the archive under the same lock, so two
// workstations importing at once never share either. A staged deal whose copy fails keeps its staged row on the
// XML road, for a later pick, and leaves the staging table on the direct road, to be requested again; the clerk is
// told which deals were not stored and why, and which ones another workstation stored from the same staged rows
// meanwhile (both pick from the one staging table).
//
// Imported rows keep the status text "Imported" until the validation pass (IImportedDeals::ValidateImported)
// has run over them.
#include "Lib/encryption/CDVValidatedDataSet.h"
#include "framework/cDataModule.h"
#include "integration/ImportBuffer.h"
#include "integration/ImportPlugin.h"
#include "integration/ImportResult.h"
#include "integration/ImportServices.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "processing/lookups/udmProcessImported.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class TdmProcess;
class TdmdXoqProcess;
class TCDVEncBase;
class TdmDataDictionary;
class TdmDDV;
class TWebServiceGateway;
class TDirectImportRequest;
class TOverwriteAnswers;
class IStagedImportUi;
namespace kyx::import
{
class TDUQImportParser;
}

class TdmCustomImport : public TDataModule
{
public:
    // process: the transaction module that draws the new deals' ids and control numbers and names and validates
    // them (nullptr: none drawn, names and plate descriptions left empty, nothing validated); session: the
    // databases whose company database takes the deals; sharedData: the shared data module whose VIN explosion
    // decodes the deals' vehicles (nullptr: none decoded).
    explicit TdmCustomImport(TdmProcess* process, kyx::db::Session* session, TdmDDV* sharedData = nullptr,
                             QObject* parent = nullptr);
    ~TdmCustomImport() override;

    // Asked by the list screens' timer: is there anything to import?
    bool GetCanProcess();
    // The buffer road. Returns the number of deals imported (their controls in LastImported).
    int DoImport();
    // The buffer file exists in the company folder.
    bool HasData();
    static QString Conv4DigitYear(const QString& year);

    // ---- settings and services (tests set them; by default the application object that the transaction module
    // was handed, the program's, gives the settings and takes the log lines)
    std::function<TImportSettings()> SettingsSource;
    // Where log lines go (the error log by default).
    std::function<void(const QString&)> LogLine;
    IImportVehicleData* VehicleData = nullptr; // nullptr: the reference tables and the shared VIN explosion
    IImportedDeals* ImportedDeals = nullptr;   // nullptr: the transaction module's support

    // The transaction module the new deals' numbers are drawn from, as handed over.
    TdmdXoqProcess* NumberSource() const;
    // The application object of the transaction module (nullptr without either).
    TCustomKYXApplication* Application() const;
    TdmProcess* Process() const { return m_process; }

    // ---- what the clerk sees: the program hands its windows over when it makes the module, tests their own;
    // without them the import shows nothing
    // The file picker, the import dialog and the progress window "Importing...".
    void SetUi(std::shared_ptr<IImportUi> ui) { m_ui = std::move(ui); }
    IImportUi* Ui() const { return m_ui.get(); }
    // The progress window of the validation pass over the imported deals.
    TImportProgress ValidationProgress;
    // How long one plug-in call may take before its process is stopped.
    int PluginTimeLimitMs = kImportPluginTimeLimitMs;

    // ---- components
    std::unique_ptr<TCDVTable> tblRegt;
    std::unique_ptr<kyx::db::Table> tblRegtImport;

    // ---- state of one import
    QStringList FImpFileList;
    QStringList FImportParam;
    QStringList FDLLMaps;
    QStringList FINIMaps;
    QList<TBufferLine> sDataBuffer;
    QStringList LastImported;
    // What the last import left out of its deals or kept although it looks wrong, per deal.
    TImportResult ImportResult;

protected:
    virtual void DoBeforePost() {}
    virtual void DoAfterAppend() {}
    virtual void PrepareParams();
    virtual void ClearParams() { FImportParam.clear(); }
    virtual void GetSelectionList(QList<TBufferLine>& Buffer) = 0;

public:
    // Imports the buffer lines of the controls; on return ControlList holds only the imported ones.
    virtual void ImportRecords(QStringList& ControlList) = 0;

    // The imported-deal support in use (the list screens run its validation pass after an import).
    IImportedDeals* Deals();
    // Reads the settings again (every import, check and staged row does).
    void RefreshSettings();

protected:
    const TImportSettings& Settings() const { return m_settings; }
    void Log(const QString& line) const;
    // Tells the clerk once per import (further problems of the same run go only to the log).
    void TellOnce(const QString& message);
    kyx::db::Session& DbSession() const { return *m_session; }
    IImportVehicleData& Vehicles();

    QStringList m_consumed; // texts of the buffer lines imported or deleted in this run

private:
    void CollectFiles();
    void LaunchImport();
    void RunBufferStep();

    TdmProcess* m_process;
    kyx::db::Session* m_session;
    std::shared_ptr<IImportUi> m_ui;
    TdmDDV* m_sharedData;
    TImportSettings m_settings;
    bool m_told = false;
    std::unique_ptr<IImportVehicleData> m_tableVehicles;
    std::unique_ptr<IImportedDeals> m_processDeals;
};

class TdmdImport : public TdmCustomImport
{
public:
    // dictionary: the one whose field encryptor the imported registrations' owner fields are stored through.
    explicit TdmdImport(TdmProcess* process, kyx::db::Session* session,
                        const TdmDataDictionary* dictionary = nullptr, TdmDDV* sharedData = nullptr,
                        QObject* parent = nullptr);
    ~TdmdImport() override;

    // Set by the list screen before an import: the XML road is in use.
    bool bXMLImport = false;
    // control=flag lines of the direct road.
    QStringList SelectedList;
    // The web-service gateway of the direct road's call, which outlives the module (nullptr: none, and the direct
    // road imports nothing).
    TWebServiceGateway* WebServices = nullptr;
    // The pick list of the staged roads, "Direct Import Request" and the copy progress.
    void SetStagedUi(std::shared_ptr<IStagedImportUi> ui) { m_stagedUi = std::move(ui); }
    IStagedImportUi* StagedUi() const { return m_stagedUi.get(); }

    void ImportRecords(QStringList& ControlList) override;
    // Imports the buffer lines of these ids (TBufferLine::Id); returns the ids whose rows were stored.
    QList<int> ImportLines(const QList<int>& lineIds);
    // Removes buffer lines from this run's buffer for good (the dialog's Delete).
    void DeleteLines(const QList<int>& lineIds);

    // One buffer line into the registration table; true when the row was stored.
    bool GetRecord(const QString& Line);
    // The staged row of that control into the registration table; true when stored or when none is staged. A
    // deal whose copy fails is noted for the clerk, who is told at the end of the run; so is one that another
    // workstation stored from the same staged row meanwhile.
    bool SaveXMLRecord(const QString& Control);

    // The XML road (XmlImport.h): stages the DMS files of the import folder (or those the clerk picks), lets the
    // clerk pick among the staged deals and copies the picks into the registrations. Returns the number stored
    // (their controls in LastImported). A file is deleted only when all its deals were staged; any other is
    // moved, as it was, into the folder "Failed" of the import folder.
    int ImportXML();
    // Copies the staged rows of these controls (comma list) into the registrations, asking before it overwrites
    // one; returns the controls stored.
    QStringList ImportXMLRecords(const QString& Controls);
    // The direct road (DUQDirectImport.h): "Direct Import Request", the gateway, the staging and the copy of the
    // rows staged by this request. Returns the number stored; each stored control is added to SelectedList as
    // control=FALSE.
    int ImportDUQ();
    // Copies this run's staged rows of these controls into the registrations; a row that is not stored (the
    // clerk does not let it replace a registration, or its copy failed) leaves the staging table, and the clerk
    // is told which deals must be requested again.
    QStringList ImportDUQRecords(const QStringList& controls);

    // Events of tblRegt.
    void tblRegtNewRecord(kyx::db::Dataset& DataSet);
    void tblRegtBeforePost(kyx::db::Dataset& DataSet);

    // Helpers.
    QString GetDealType(const QString& plateTagCode) const;
    QString GetDefaultDealType() const;
    QString GetRoyaltyCalcFlag() const;
    QString GetDirectImportExtension() const;
    QString GetRegtType() const;

protected:
    void DoBeforePost() override;
    void GetSelectionList(QList<TBufferLine>& Buffer) override;

private:
    // Opens the table for a run and, when the run opened it, closes it at the run's end.
    static auto OpenForTheRun(kyx::db::Table& table)
    {
        const bool wasOpen = table.Active();
        if (!wasOpen)
            table.Open();
        return qScopeGuard([&table, wasOpen] {
            if (!wasOpen && table.Active())
                table.Close();
        });
    }
    enum class Road { Buffer, XML, Direct };
    bool LocateForImport(const QString& control, bool& found);
    void NoteValue(const QString& control, const TImportNote& note);
    void NoteVin(const QString& control, const QString& vin);
    // Stores the row under the write lock (then runs alsoInside in the same transaction).
    bool PostImported(const QString& control, bool inserting, const std::function<void()>& alsoInside = {});
    void EncipherOwnerFields(kyx::db::Dataset& DataSet) const;
    void ExplodeZipState(const QString& zipColumn, const QString& stateColumn);
    void ExplodeVehicle(const QString& vinColumn, const QStringList& columns, bool fourDigitYear);
    void ExplodeStagedZip(const QString& zip, const QString& state, const QString& city, const QString& county);
    void SetNameCounts();
    bool CheckForOverWrite(const QString& control);
    QStringList CollectXmlFiles();
    void KeepFailedFile(const QString& file, const QString& reason);
    QStringList PickStagedControls();
    bool ControlIn(const QString& table, const QString& control);
    // Removes the rows this run staged and did not copy (a copied row left the staging table as it was stored),
    // but for those whose copy failed.
    void FlushStaged(const QStringList& copied);
    // Gives an XML-staged row its id and this run's key, and notes it as this run's; false when no numbering is
    // at hand.
    bool NumberStagedRow(kyx::db::Dataset& row);
    void CopyStagedRow();
    // Edits the registration of a staged control, or inserts one; false when the clerk keeps the stored row.
    bool PositionForStagedRow(const QString& control, bool& found);
    void ExplodeStagedRow();
    void FillStagedTagCode();
    bool StoreStagedRow(const QString& control, bool inserting);
    // SaveXMLRecord of the control's row that the import run with that key staged (empty: the first row of the
    // control); m_copy tells what became of it.
    bool SaveStagedRow(const QString& Control, const QString& importRun);
    bool LocateStaged(const QString& control, const QString& importRun);
    // Notes why the copy of the deal failed, or that another workstation stored it from the same staged row.
    void NoteFailedCopy(const QString& control, const QString& why);
    // The staged row the copy started from is gone and the registrations hold the deal: another workstation
    // copied that row meanwhile.
    bool CopiedElsewhere(const QString& control);
    // A deal of the run that another workstation stored from a row the run was to copy.
    void NoteStoredElsewhere(const QString& control);
    static QString CopiedRowCondition();
    QVariantList CopiedRowParams(const QString& control) const;
    // Removes the staged row the copy started from; a removal that fails is logged.
    void DropCopiedRow(const QString& control);
    void NoteUnstored(const QString& control, const QString& why);
    // Tells the clerk which deals of the run were not stored and why (nothing when all were).
    void TellUnstored();
    kyx::import::TDUQImportParser ReadDUQImportIni();
    // The gateway call of one accepted request; staged receives the controls it staged.
    bool StageDirectRequest(const TDirectImportRequest& request, const kyx::import::TDUQImportParser& parser,
                            std::function<void(int, int)> progress, QStringList& staged);
    int CopyDirectStaged(const QStringList& staged);
    // One staged row of this run into the registrations; true when stored.
    bool CopyDirectRow(const QString& control);
    // One control of an XML pick (asking before an overwrite); true when its row was stored.
    bool ImportStagedControl(const QString& control, TOverwriteAnswers& answers);

    // Rows stored one after another share a transaction for a short while (durable together at its commit);
    // their lines leave the buffer only once it is committed. A question to the clerk commits first, so no
    // lock is held while the clerk reads.
    struct TPendingLine {
        int id;
        QString text, control;
    };
    void BeginBatch();
    void CommitBatch();
    void DropBatch();

    Road m_road = Road::Buffer;
    std::shared_ptr<IStagedImportUi> m_stagedUi;
    std::optional<kyx::db::Transaction> m_batch;
    QElapsedTimer m_batchClock;
    QList<TPendingLine> m_pending;
    QList<int> m_stored;
    // This run's key (NewImportRun), written into every row it stages, and the trimmed controls of those rows:
    // all a flush after the copy ("retain deals" off) removes. On a shared server the staging table also holds
    // what another workstation staged for its clerk's pick, and what a run that ended abruptly left for the next
    // pick.
    QString m_importRun;
    QStringList m_stagedThisRun;
    // The deals the XML pick offered: staged when the run took them up.
    QStringList m_offered;
    // The staged row the last copy started from, by its id and the key of the run that staged it.
    struct TStagedRowKey {
        int id = -1;
        QString importRun;
    };
    TStagedRowKey m_copyFrom;
    // What became of the last staged row SaveStagedRow was asked for.
    enum class StagedCopy { Stored, NoneStaged, Declined, Failed, StoredElsewhere };
    StagedCopy m_copy = StagedCopy::NoneStaged;
    // The staged deals of this run whose copy failed, and why.
    struct TUnstoredDeal {
        QString control, why;
    };
    QList<TUnstoredDeal> m_unstored;
    // The deals of this run that another workstation stored from the same staged rows meanwhile.
    QStringList m_storedElsewhere;
};
