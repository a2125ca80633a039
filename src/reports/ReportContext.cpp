/*
 * Answers what the reports ask about the workstation from the application object, asked anew at
 * each call. Without an application it gives neutral values: the temp folder, zero adjustments, an
 * invalid date, empty names. Silent mode is decided in two steps: the context reads the codes from
 * an INI file, and IsSilentRow, which touches no file, tests the row against them.
 */
#include "reports/ReportContext.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

class ApplicationContext : public IReportContext
{
public:
    explicit ApplicationContext(TCustomKYXApplication* app) : m_app(app) {}

    QString DataRoot() const override { return App() ? App()->ExePath() : QDir::tempPath() + QLatin1Char('/'); }

    QString ExportFolder() const override
    {
        // Exports hold customers' names and numbers: they stay in the data root, not in the program folder.
        const QString folder = DataRoot() + QStringLiteral("EXPORT/Reports/");
        QDir().mkpath(folder);
        return folder;
    }

    QString ProgramPrefix() const override
    {
        const QString name =
            App() ? App()->ProgramBaseName() : QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        return name.left(2);
    }

    bool RandDMode() const override { return App() && App()->GetRandDMode(); }
    int RegCertificateAdjTop() const override { return App() ? App()->GetRegCertificateAdjTop() : 0; }
    int RegCertificateAdjLeft() const override { return App() ? App()->GetRegCertificateAdjLeft() : 0; }
    bool SingleLineDebitSummary() const override { return App() && App()->GetSingleDidavReport(); }

    QDate LastDateProcessed() const override { return App() ? App()->GetLDP().date() : QDate(); }

    QString CompanyName() const override
    {
        const TCompany* company = App() && App()->HasCompany() ? App()->Company() : nullptr;
        return company ? company->Name() : QString();
    }

    QString CompanyXoqCode() const override
    {
        const TCompany* company = App() && App()->HasCompany() ? App()->Company() : nullptr;
        return company ? company->XOQCode() : QString();
    }

    bool IsSilentMode(const TReportRow& row) const override
    {
        const QString folder = App() ? App()->AppPath() : QCoreApplication::applicationDirPath() + QLatin1Char('/');
        // Opened at each call, so a changed code list counts from the next row tested. The folder
        // is AppPath, not DataRoot.
        const kyx::IniFile ini(folder + QStringLiteral("SILENT.INI"));
        // Skipping empty parts matters: a missing or empty list would otherwise give one empty
        // code, and each row without a PlateTagCode would match it and print silently. Blanks
        // stay, so "A, B" gives "A" and " B".
        const QStringList codes =
            ini.readString(u"PlateTagCodes", u"Codes").split(QLatin1Char(','), Qt::SkipEmptyParts);
        return IsSilentRow(row, codes);
    }

    void LogError(const QString& message, const QString& where) const override
    {
        if (App())
            App()->LogError(message, where);
    }

private:
    TCustomKYXApplication* App() const { return m_app; }

    // Not owned, and may be null. It must outlive the context, since each call goes back to it.
    TCustomKYXApplication* m_app;
};

} // namespace

std::unique_ptr<IReportContext> MakeApplicationReportContext(TCustomKYXApplication* app)
{
    return std::make_unique<ApplicationContext>(app);
}

bool IsSilentRow(const TReportRow& row, const QStringList& silentCodes)
{
    return row.Str(QStringLiteral("Control")) == QLatin1String("TEST") ||
           silentCodes.contains(row.Str(QStringLiteral("PlateTagCode")));
}
