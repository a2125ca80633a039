// The base of the deal-import module: what is there to import, the plug-in call and the buffer step.
#include "integration/udmdImport.h"

#include "framework/cCustomKyxAppl.h"
#include "integration/ImportMapping.h"
#include "integration/ImportPlugin.h"
#include "platform/db/Session.h"
#include "platform/ini/IniFile.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmProcess.h"

#include <QDate>
#include <QDebug>
#include <QDir>

using kyx::db::Session;

namespace
{

// An empty path stays empty: adding a slash would turn "no folder" into the root "/". "/imp" and
// "/imp/" both give "/imp/".
QString withSlashImport(QString path)
{
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

// Files (not folders) of a folder whose name ends in "." + extension, letter case ignored.
QStringList filesWithExtension(const QString& folder, const QString& extension)
{
    QStringList out;
    // An empty folder would make QDir read the working directory, and an empty extension would
    // leave the pattern "*.", so both give an empty list.
    if (folder.isEmpty() || extension.isEmpty())
        return out;
    QDir dir(folder);
    // Without the Hidden flag, a dot file with the right extension would be passed over on Unix.
    // Letter case is ignored because QDir::CaseSensitive is not set.
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setNameFilters({QStringLiteral("*.") + extension});
    // The order is whatever the file system returns; callers must not rely on it.
    dir.setSorting(QDir::Unsorted);
    const QString base = withSlashImport(folder);
    for (const QString& name : dir.entryList())
        out << base + name;
    return out;
}

} // namespace

TdmCustomImport::TdmCustomImport(TdmProcess* process, Session* session, TdmDDV* sharedData, QObject* parent)
    : TDataModule(QStringLiteral("dmdImport"), parent), m_process(process),
      m_session(session), m_sharedData(sharedData)
{
    tblRegt = std::make_unique<TCDVTable>(m_session, Session::dbCompany, QStringLiteral("Regt.db"));
    tblRegt->SetName(QStringLiteral("tblRegt"));
    tblRegt->SetEncryptFields(CDVOwnerEncryptFields());
    tblRegtImport = std::make_unique<kyx::db::Table>(m_session, Session::dbCompany, QStringLiteral("RegtImport.db"));
    tblRegtImport->SetName(QStringLiteral("tblRegtImport"));
    AddDataset(tblRegt.get());
    AddDataset(tblRegtImport.get());
}

TdmdXoqProcess* TdmCustomImport::NumberSource() const
{
    // The upcast to the base class needs the full definition of TdmProcess, which the header only
    // declares.
    return m_process;
}

TCustomKYXApplication* TdmCustomImport::Application() const
{
    return m_process != nullptr ? m_process->Application() : nullptr;
}

TdmCustomImport::~TdmCustomImport()
{
    // Both tables are closed here while the module is still whole, before its members and base
    // class are torn down.
    tblRegt->Close();
    tblRegtImport->Close();
}

void TdmCustomImport::RefreshSettings()
{
    m_settings = SettingsSource ? SettingsSource() : ImportSettingsFromApplication(Application());
    // A new run may show one dialog again. HasData and GetCanProcess also come through here, so
    // they reset this too.
    m_told = false;
}

void TdmCustomImport::Log(const QString& line) const
{
    if (LogLine)
        LogLine(line);
    else if (TCustomKYXApplication* app = Application())
        app->LogError(line, Name());
    else
        qWarning().noquote() << line;
}

void TdmCustomImport::TellOnce(const QString& message)
{
    // The log gets every message, also those whose dialog is suppressed below.
    Log(message);
    if (m_told)
        return;
    m_told = true;
    MessageDlg(message, mtWarning, mbOK);
}

IImportVehicleData& TdmCustomImport::Vehicles()
{
    // Looked up at each call, so a source set later takes over at once. It is not owned here; the
    // table-backed one is, and is made on first use.
    if (VehicleData != nullptr)
        return *VehicleData;
    if (!m_tableVehicles)
        m_tableVehicles = std::make_unique<TTableVehicleData>(*m_session, m_sharedData);
    return *m_tableVehicles;
}

bool TdmCustomImport::HasData()
{
    RefreshSettings();
    return TImportBufferFile(m_settings.CompanyPath).Exists();
}

QString TdmCustomImport::Conv4DigitYear(const QString& year)
{
    // The leading :: picks the free function; without it the member would hide it. Today's year is
    // passed as the reference.
    return ::Conv4DigitYear(year, kyx::Today().year());
}

bool TdmCustomImport::GetCanProcess()
{
    RefreshSettings();
    if (m_settings.ImportExtension.isEmpty())
        return false;
    // This import type counts as ready without any file being looked for.
    if (m_settings.DUQImportType == QLatin1String("D"))
        return true;
    // Lines still in the buffer from an earlier run are reason enough to import, even with an
    // empty import folder.
    return TImportBufferFile(m_settings.CompanyPath).Exists() ||
           !filesWithExtension(m_settings.ImportDir, m_settings.ImportExtension).isEmpty();
}

void TdmCustomImport::PrepareParams()
{
    const TImportSettings& s = m_settings;
    // Replaces the whole list. The CSV path is joined without adding a slash: "/imp/", "TX" and
    // "abc" give "/imp/TX_abc.CSV".
    FImportParam = {
        QStringLiteral("DataPath=") + s.DataPath,
        QStringLiteral("TblsPath=") + s.TblsPath,
        QStringLiteral("CompPath=") + s.CompanyPath,
        QStringLiteral("ImpPath=") + s.ImportPath,
        QStringLiteral("LogPath=") + s.LogPath,
        QStringLiteral("ImportCSVPath=") + s.ImportPath + s.StateCode + QStringLiteral("_") + s.ImportExtension +
            QStringLiteral(".CSV"),
    };
    if (DebuggerAttached())
        FImportParam << QStringLiteral("DebugMode=DEBUG");
}

void TdmCustomImport::CollectFiles()
{
    FImpFileList.clear();
    const TImportSettings& s = m_settings;
    if (!s.ImportFileSelect) {
        FImpFileList = filesWithExtension(s.ImportDir, s.ImportExtension);
        return;
    }
    IImportUi* ui = Ui();
    if (ui == nullptr) {
        Log(QStringLiteral("Deal import: no file dialog is available to pick the files."));
        return;
    }
    // Picks add up over the rounds; cancelling a later dialog ends the loop but keeps the files
    // already chosen.
    for (;;) {
        const QStringList picked = ui->PickFiles(s.ImportDir, s.ImportExtension);
        if (picked.isEmpty())
            break;
        FImpFileList << picked;
        if (MessageDlg(QStringLiteral("Would you like to import more files?"), mtConfirmation, mbYes | mbNo) != mrYes)
            break;
    }
}

void TdmCustomImport::LaunchImport()
{
    // Needs FDLLMaps, which DoImport fills just before this call.
    const QString prefix = ImportPluginPrefix(m_settings.ImportExtension, FDLLMaps);
    PrepareParams();
    const TPluginRun run = RunImportPlugin(m_settings.DataRoot, m_settings.ImportPath, prefix, FImpFileList,
                                           FImportParam, PluginTimeLimitMs);
    ClearParams();
    // A dealer system without a configured plug-in is no error and stays silent. Other failures
    // are told, and DoImport goes on to the buffer either way.
    if (!run.ok() && run.outcome != TPluginRun::NotConfigured)
        TellOnce(run.message);
}

int TdmCustomImport::DoImport()
{
    RefreshSettings();
    LastImported.clear();
    CollectFiles();
    const QString ini = withSlashImport(m_settings.ImportPath) + QStringLiteral("Import.ini");
    const kyx::IniFile importIni(ini);
    FDLLMaps = importIni.readSectionValues(u"DLL MAP");
    LaunchImport();
    FImpFileList.clear();
    FDLLMaps.clear();
    // Checked whatever the plug-in returned, so lines waiting from before are still imported.
    if (TImportBufferFile(m_settings.CompanyPath).Exists()) {
        // The map has to stay filled while the buffer step runs, and is dropped right after it.
        FINIMaps = importIni.readSectionValues(u"IMPORT MAP");
        RunBufferStep();
        FINIMaps.clear();
    }
    return int(LastImported.size());
}

void TdmCustomImport::RunBufferStep()
{
    const TImportBufferFile buffer(m_settings.CompanyPath);
    QString error;
    // When loading fails the step ends before any line is removed, so the buffer file is left as
    // it was.
    if (!buffer.Load(sDataBuffer, &error)) {
        TellOnce(QStringLiteral("Deal import: ") + error);
        return;
    }
    for (const TBufferLine& line : sDataBuffer) {
        if (!line.Readable)
            Log(QStringLiteral("Deal import: line %1 of %2 is skipped and kept: %3")
                    .arg(line.Id + 1)
                    .arg(buffer.FileName(), line.Problem));
    }
    // Must be empty before the selection starts: texts left from an earlier run would be removed
    // from the file as well.
    m_consumed.clear();
    try {
        GetSelectionList(sDataBuffer);
    } catch (...) {
        // What was stored stays stored: its lines leave the buffer before the error goes on.
        buffer.RemoveLines(m_consumed, &error);
        sDataBuffer.clear();
        throw;
    }
    // The file is rewritten only after the selection returns, since only then is it known which
    // lines were imported or deleted. A failure here does not undo the deals stored.
    if (!buffer.RemoveLines(m_consumed, &error))
        TellOnce(QStringLiteral("Deal import: ") + error);
    sDataBuffer.clear();
    m_consumed.clear();
}
