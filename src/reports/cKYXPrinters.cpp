#include "reports/cKYXPrinters.h"

#include "platform/ini/IniFile.h"
#include "platform/report/PrintSpooler.h"

#include <memory>

namespace
{

const QString kPrinterName = QStringLiteral("PrinterName");
const QString kPaperIndex = QStringLiteral("PaperIndex");
const QString kPaperBinName = QStringLiteral("PaperBinName");
const QString kCopies = QStringLiteral("Copies");
const QString kLeftMargin = QStringLiteral("LeftMargin");
const QString kTopMargin = QStringLiteral("TopMargin");
const QString kPaperLength = QStringLiteral("PaperLength");
const QString kCustomerCopy = QStringLiteral("CustomerCopy");

QString& CurrentPrinter()
{
    static QString name;
    return name;
}

QString& SharedIniName()
{
    static QString name;
    return name;
}

std::unique_ptr<TKYXPrinterSetting>& Shared()
{
    static std::unique_ptr<TKYXPrinterSetting> setting;
    return setting;
}

} // namespace

TKYXPrinterSetting::TKYXPrinterSetting(const QString& iniFileName, int printerKind) : FIniFileName(iniFileName)
{
    SetPrinterIndex(printerKind);
}

void TKYXPrinterSetting::SetPrinterIndex(int kind)
{
    FPrinterIndx = kind;
    FIniSecName = QStringLiteral("PrinterSetting") + QString::number(kind);
}

// Every access opens the file anew: nothing is cached between reports.
QString TKYXPrinterSetting::GetPrinterName() const
{
    return kyx::IniFile(FIniFileName).readString(FIniSecName, kPrinterName, CurrentPrinterName());
}
void TKYXPrinterSetting::SetPrinterName(const QString& value)
{
    kyx::IniFile(FIniFileName).writeString(FIniSecName, kPrinterName, value);
}
int TKYXPrinterSetting::GetPaperIndex() const
{
    return kyx::IniFile(FIniFileName).readInteger(FIniSecName, kPaperIndex, 0);
}
void TKYXPrinterSetting::SetPaperIndex(int value)
{
    kyx::IniFile(FIniFileName).writeInteger(FIniSecName, kPaperIndex, value);
}
QString TKYXPrinterSetting::GetPaperBinName() const
{
    return kyx::IniFile(FIniFileName).readString(FIniSecName, kPaperBinName, QStringLiteral("Automatically Select"));
}
void TKYXPrinterSetting::SetPaperBinName(const QString& value)
{
    kyx::IniFile(FIniFileName).writeString(FIniSecName, kPaperBinName, value);
}
int TKYXPrinterSetting::GetCopies() const
{
    return kyx::IniFile(FIniFileName).readInteger(FIniSecName, kCopies, 1);
}
void TKYXPrinterSetting::SetCopies(int value)
{
    kyx::IniFile(FIniFileName).writeInteger(FIniSecName, kCopies, value);
}
int TKYXPrinterSetting::GetLeftMargin() const
{
    return kyx::IniFile(FIniFileName).readInteger(FIniSecName, kLeftMargin, 0);
}
void TKYXPrinterSetting::SetLeftMargin(int value)
{
    kyx::IniFile(FIniFileName).writeInteger(FIniSecName, kLeftMargin, value);
}
int TKYXPrinterSetting::GetTopMargin() const
{
    return kyx::IniFile(FIniFileName).readInteger(FIniSecName, kTopMargin, 0);
}
void TKYXPrinterSetting::SetTopMargin(int value)
{
    kyx::IniFile(FIniFileName).writeInteger(FIniSecName, kTopMargin, value);
}
int TKYXPrinterSetting::GetPaperLength() const
{
    return kyx::IniFile(FIniFileName).readInteger(FIniSecName, kPaperLength, 0);
}
void TKYXPrinterSetting::SetPaperLength(int value)
{
    kyx::IniFile(FIniFileName).writeInteger(FIniSecName, kPaperLength, value);
}
bool TKYXPrinterSetting::GetCustomerCopy() const
{
    return kyx::IniFile(FIniFileName).readBool(FIniSecName, kCustomerCopy, false);
}
void TKYXPrinterSetting::SetCustomerCopy(bool value)
{
    kyx::IniFile(FIniFileName).writeBool(FIniSecName, kCustomerCopy, value);
}

int TKYXPrinterSetting::IndexOfPrinter(const std::function<void(const QString&)>& notify) const
{
    const QStringList installed = kyx::report::Spooler().Printers();
    const QString name = GetPrinterName();
    if (!name.isEmpty())
        return int(installed.indexOf(name));
    if (notify)
        notify(QStringLiteral("Printer was not defined.  Selecting default printer."));
    return int(installed.indexOf(CurrentPrinterName()));
}

QString TKYXPrinterSetting::ResolvePrinter(bool* fellBack) const
{
    const QStringList installed = kyx::report::Spooler().Printers();
    const QString name = GetPrinterName();
    const bool installedName = !name.isEmpty() && installed.contains(name);
    if (fellBack)
        *fellBack = !name.isEmpty() && !installedName;
    return installedName ? name : CurrentPrinterName();
}

QString TKYXPrinterSetting::InputSlot(const QString& printer) const
{
    const int index = GetPaperIndex();
    if (index <= 0 || printer.isEmpty())
        return {};
    const QStringList trays = kyx::report::Spooler().InputSlots(printer);
    return index <= trays.size() ? trays.at(index - 1) : QString();
}

QString PrinterIniFileName(const QString& dataRoot, const QString& programPrefix)
{
    QString root = dataRoot;
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + programPrefix.left(2) + QStringLiteral("Printer.INI");
}

TKYXPrinterSetting& KYXPrinter(int printerKind)
{
    auto& shared = Shared();
    if (!shared || shared->IniFileName() != SharedIniName())
        shared = std::make_unique<TKYXPrinterSetting>(SharedIniName(), printerKind);
    shared->SetPrinterIndex(printerKind);
    return *shared;
}

void SetPrinterIniFileName(const QString& fileName)
{
    SharedIniName() = fileName;
}

QString CurrentPrinterName()
{
    QString& current = CurrentPrinter();
    if (current.isEmpty())
        current = kyx::report::Spooler().DefaultPrinter();
    return current;
}

void SetCurrentPrinterName(const QString& name)
{
    CurrentPrinter() = name;
}
