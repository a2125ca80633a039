/*
 * Keeps the printer settings in an INI file, one section per printer kind, and turns them into
 * what a job needs: a queue name and a tray. A setting object holds no values, only the file, the
 * section and a pointer to the TKYXPrinters it came from. Its lookups compare the stored name with
 * the spooler's list of printers and use the current printer where no name is stored.
 */
#include "reports/cKYXPrinters.h"

#include "platform/ini/IniFile.h"
#include "platform/report/PrintSpooler.h"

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

} // namespace

// Keeps a pointer to printers, which must therefore outlive this object and its copies.
TKYXPrinterSetting::TKYXPrinterSetting(const TKYXPrinters& printers, int printerKind)
    : FPrinters(&printers), FIniFileName(printers.IniFileName())
{
    SetPrinterIndex(printerKind);
}

// Changes the section along with the number, so that the getters and setters turn to the new kind
// at once: kind 2 reads and writes "PrinterSetting2".
void TKYXPrinterSetting::SetPrinterIndex(int kind)
{
    FPrinterIndx = kind;
    FIniSecName = QStringLiteral("PrinterSetting") + QString::number(kind);
}

// Every access opens the file anew: nothing is cached between reports.
QString TKYXPrinterSetting::GetPrinterName() const
{
    // The default is worked out before the file is read, so the first call can ask the print
    // system even when the key is there.
    return kyx::IniFile(FIniFileName).readString(FIniSecName, kPrinterName, FPrinters->CurrentPrinterName());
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
    // A missing key has already been replaced by the current printer's name, so an empty name here
    // means a blank key, or that there is no current printer either.
    if (!name.isEmpty())
        return int(installed.indexOf(name));
    if (notify)
        notify(QStringLiteral("Printer was not defined.  Selecting default printer."));
    return int(installed.indexOf(FPrinters->CurrentPrinterName()));
}

QString TKYXPrinterSetting::ResolvePrinter(bool* fellBack) const
{
    const QStringList installed = kyx::report::Spooler().Printers();
    const QString name = GetPrinterName();
    const bool installedName = !name.isEmpty() && installed.contains(name);
    // A blank name is no fallback, because nothing was configured. With "Forms" stored and only
    // "Office" installed, fellBack becomes true and the job goes to the current printer.
    if (fellBack)
        *fellBack = !name.isEmpty() && !installedName;
    return installedName ? name : FPrinters->CurrentPrinterName();
}

QString TKYXPrinterSetting::InputSlot(const QString& printer) const
{
    const int index = GetPaperIndex();
    if (index <= 0 || printer.isEmpty())
        return {};
    const QStringList trays = kyx::report::Spooler().InputSlots(printer);
    // The index counts from 1 and the list from 0: with the trays Upper and Lower, 2 gives Lower
    // and 3 gives an empty text.
    return index <= trays.size() ? trays.at(index - 1) : QString();
}

QString PrinterIniFileName(const QString& dataRoot, const QString& programPrefix)
{
    QString root = dataRoot;
    // An empty root gets no slash, which would turn a relative name into one at the root of the
    // file system. "/data" and "XOQKYX" give "/data/XOPrinter.INI".
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + programPrefix.left(2) + QStringLiteral("Printer.INI");
}

TKYXPrinters::TKYXPrinters(const QString& iniFileName) : FIniFileName(iniFileName) {}

QString TKYXPrinters::CurrentPrinterName() const
{
    if (FCurrentPrinter.isEmpty())
        FCurrentPrinter = kyx::report::Spooler().DefaultPrinter();
    return FCurrentPrinter;
}
