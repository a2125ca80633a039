#pragma once
// What the reports read of the workstation: folders, settings, the current company, the silent-mode codes,
// and where they log. The program's context reads the application object; tests give their own.
#include "reports/ReportRow.h"

#include <QDate>
#include <QString>
#include <memory>

class TCustomKYXApplication;

class IReportContext
{
public:
    virtual ~IReportContext() = default;
    // The data root (printer INI) and the folder for exported files (created when needed).
    virtual QString DataRoot() const = 0;
    virtual QString ExportFolder() const = 0;
    // The first two characters of the program file's name ("XO" of "XOQKYX").
    virtual QString ProgramPrefix() const = 0;
    virtual bool RandDMode() const = 0;
    virtual int RegCertificateAdjTop() const = 0;  // 0.1 mm
    virtual int RegCertificateAdjLeft() const = 0; // 0.1 mm
    virtual bool SingleLineDebitSummary() const = 0;
    // The date the daily pass last processed; invalid when there is none.
    virtual QDate LastDateProcessed() const = 0;
    virtual QString CompanyName() const = 0;
    virtual QString CompanyXoqCode() const = 0;
    // The row prints without dialogs: control "TEST" or a plate tag code of "SILENT.INI".
    virtual bool IsSilentMode(const TReportRow& row) const = 0;
    virtual void LogError(const QString& message, const QString& where) const = 0;
};

// The context of the running program over its application object (harmless defaults without one).
std::unique_ptr<IReportContext> MakeApplicationReportContext(TCustomKYXApplication* app);

// Control "TEST" or a plate tag code in codes (exact, case-sensitive).
bool IsSilentRow(const TReportRow& row, const QStringList& silentCodes);
