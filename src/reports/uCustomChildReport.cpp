#include "reports/uCustomChildReport.h"

#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PreviewHost.h"
#include "platform/report/PrintSpooler.h"
#include "platform/report/XlsxExport.h"
#include "platform/ui/DialogService.h"
#include "reports/cKYXPrinters.h"
#include "reports/udmReports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace
{

[[noreturn]] void FailCustomChildReport(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// A sort entry is a column name, optionally followed by ASC or DESC; anything else could change the statement.
bool IsSortEntry(const QString& entry)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*( +(?i:asc|desc))?$"));
    return pattern.match(entry.trimmed()).hasMatch();
}

// "%s" places of the template, in order: the table name (ours), then the key list (bound parameters).
QString ExpandTemplate(const QString& sqlTemplate, const QString& table, const QString& keyMarks)
{
    QString sql;
    int place = 0;
    for (qsizetype at = 0; at < sqlTemplate.size(); ++at) {
        if (sqlTemplate.at(at) == QLatin1Char('%') && at + 1 < sqlTemplate.size() &&
            sqlTemplate.at(at + 1) == QLatin1Char('s')) {
            sql += place++ == 0 ? table : keyMarks;
            ++at;
        } else {
            sql += sqlTemplate.at(at);
        }
    }
    return sql;
}

} // namespace

TCustomChildReport::TCustomChildReport(TdmReports& reports) : FReports(reports) {}

TCustomChildReport::~TCustomChildReport() = default;

const IReportContext& TCustomChildReport::Context() const
{
    return FReports.Context();
}

void TCustomChildReport::SetKeyList(const QStringList* value)
{
    FKeyList.clear();
    if (value)
        FKeyList = *value;
}

void TCustomChildReport::SetOrderBy(const QStringList* value)
{
    FOrderBy.clear();
    if (value)
        FOrderBy = *value;
}

TReportReturnStatus TCustomChildReport::Process()
{
    try {
        DoPreProcess();
        TReportReturnStatus status = rsSuccessful;
        PrepareQuery();
        if (FDataSet) {
            FDataSet->Open();
            FDataSet->First();
            if (FDataSet->IsEmpty())
                status = rsEOF;
        }
        if (status == rsSuccessful)
            DoProcess();
        return status;
    } catch (const std::exception& e) {
        FReports.ReportError(ClassName(), QString::fromLocal8Bit(e.what()));
        return rsFailed;
    }
}

// The template's key place becomes one bound parameter per key ("0" when there is none, which selects no
// row); the sort entries are checked names.
void TCustomChildReport::PrepareQuery()
{
    auto* query = dynamic_cast<kyx::db::Query*>(FDataSet);
    if (!query)
        return;
    query->Close();
    const QStringList keys = FKeyList.isEmpty() ? QStringList{QStringLiteral("0")} : FKeyList;
    QStringList marks;
    for (int i = 0; i < keys.size(); ++i)
        marks << QStringLiteral(":Key%1").arg(i);
    QString sql =
        ExpandTemplate(FSQL.join(QLatin1Char('\n')), FReportSourceName[FReportSource], marks.join(QLatin1Char(',')));
    if (!FOrderBy.isEmpty() && !sql.toUpper().contains(QLatin1String("ORDER BY "))) {
        for (const QString& entry : FOrderBy)
            if (!IsSortEntry(entry))
                FailCustomChildReport(QStringLiteral("'%1' is not a column to sort by.").arg(entry));
        sql += QStringLiteral("\norder by ") + FOrderBy.join(QLatin1Char(','));
    }
    FExpandedSQL = sql;
    query->SetSQL(sql);
    for (int i = 0; i < keys.size(); ++i)
        if (kyx::db::Param* param = query->FindParam(QStringLiteral("Key%1").arg(i)))
            param->SetAsString(keys[i]);
}

void TCustomChildReport::QuickRepBeforePrint(bool& printReport)
{
    // A cancelled run has nothing to show; this run's preview is made only after the pages exist, so there
    // is no window of this run to close, and no other run's window is touched.
    (void)printReport;
}

void TCustomChildReport::DoProcess()
{
    auto pages = std::make_shared<kyx::report::PreparedReport>(FReport.Prepare());
    if (FReport.Cancelled())
        return;
    FPages = pages;
    for (const QString& warning : pages->warnings)
        FReports.Notify(warning, mtWarning);
    Deliver();
}

void TCustomChildReport::Deliver()
{
    switch (FDestination) {
    case rdsWindow: {
        // The preview outlives this report object: printing from it takes copies of what it needs.
        auto print = [pages = FPages, &reports = FReports, kind = FReportPrinter, copies = FCopies] {
            try {
                PrintPages(reports, *pages, kind, copies);
                return true;
            } catch (const std::exception& e) {
                reports.ReportError(QStringLiteral("Preview"), QString::fromLocal8Bit(e.what()));
                return false;
            }
        };
        if (FReports.Preview().Show({FPages, FPanel, print}) == 0)
            FailCustomChildReport(QStringLiteral("No preview window is available to show the report."));
        break;
    }
    case rdsPrinter:
        PrintPages(FReports, *FPages, FReportPrinter, FCopies);
        break;
    case rdsFile: {
        QDir().mkpath(QFileInfo(FReportPath).absolutePath());
        QFile::remove(FReportPath);
        QString error;
        if (!FPages->Save(FReportPath, &error))
            FailCustomChildReport(error);
        break;
    }
    case rdsPDF:
        DeliverToExport(QStringLiteral(".pdf"));
        break;
    case rdsXLS:
        DeliverToExport(QStringLiteral(".xlsx"));
        break;
    case rdsNone:
    case rdsFromFile:
        break;
    }
}

// A kind-2 printer that is not installed would put the state's forms into whatever the default printer holds:
// the clerk is asked first. A kind-1 printer falls back with a warning.
void TCustomChildReport::PrintPages(TdmReports& reports, const kyx::report::PreparedReport& pages, int kind, int copies)
{
    const TKYXPrinterSetting setting = reports.Printers().KYXPrinter(kind);
    if (setting.GetPrinterName().isEmpty() &&
        kyx::IniFile(setting.IniFileName()).valueExists(setting.SectionName(), u"PrinterName"))
        reports.Notify(QStringLiteral("Printer was not defined.  Selecting default printer."), mtInformation);
    bool fellBack = false;
    const QString printer = setting.ResolvePrinter(&fellBack);
    if (fellBack) {
        const QString message = QStringLiteral("The printer \"%1\" is not installed; \"%2\" would print instead.")
                                    .arg(setting.GetPrinterName(), printer);
        if (kind == 2) {
            if (reports.Unattended() ||
                TDialogService::Instance().MessageBox(
                    {QString(), message + QStringLiteral(" Print there?"), mtConfirmation, mbYesNo, nullptr}) != mrYes)
                FailCustomChildReport(message);
        } else {
            reports.Notify(message, mtWarning);
        }
    }
    const kyx::report::PrintJob job{printer, copies, setting.InputSlot(printer)};
    QString error;
    if (!kyx::report::Spooler().Submit(pages, job, &error))
        FailCustomChildReport(error);
}

// A new file of its own for every export (never one a viewer may still hold open), in the data root's export
// folder.
void TCustomChildReport::DeliverToExport(const QString& extension)
{
    const QString folder = Context().ExportFolder();
    QFile file;
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        QString digits;
        for (int i = 0; i < 8; ++i)
            digits += QChar(u'0' + QRandomGenerator::global()->bounded(9));
        file.setFileName(folder + QStringLiteral("~debit") + digits + extension);
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!file.isOpen())
        FailCustomChildReport(QStringLiteral("No export file could be created in %1.").arg(folder));
    const QString name = file.fileName();
    file.close();
    QString error;
    const bool written = extension == QLatin1String(".pdf") ? kyx::report::WritePdf(*FPages, name, &error)
                                                            : kyx::report::WriteXlsx(*FPages, name, &error);
    if (!written)
        FailCustomChildReport(error);
    FReports.ShowExport(name);
}
