#pragma once
// Printer settings per printer kind: kind 1 the report printer, kind 2 the certificate printer (the state's
// forms, often in a tray of their own). Each kind is a section "PrinterSetting" + kind of the printer INI in
// the data root, read key by key at every use, so that a change takes effect at the next report.
//
// On this platform a printer is a CUPS queue name and the paper source is the position (1-based) of a tray in
// the printer's InputSlot list; 0 lets the printer choose.
#include "platform/ui/MsgDlgTypes.h"

#include <QString>
#include <functional>

namespace kyx::report
{
class PrintSpooler;
}

class TKYXPrinters;

// One kind's section of the printer INI. A value: it reads and writes the file, and asks the printer settings it
// came from for the current printer.
class TKYXPrinterSetting
{
public:
    TKYXPrinterSetting(const TKYXPrinters& printers, int printerKind);

    int PrinterIndex() const { return FPrinterIndx; }
    void SetPrinterIndex(int kind);
    QString IniFileName() const { return FIniFileName; }
    QString SectionName() const { return FIniSecName; }

    // Default: the application's current printer at the moment of reading.
    QString GetPrinterName() const;
    void SetPrinterName(const QString& value);
    int GetPaperIndex() const;
    void SetPaperIndex(int value);
    QString GetPaperBinName() const;
    void SetPaperBinName(const QString& value);
    int GetCopies() const;
    void SetCopies(int value);
    int GetLeftMargin() const;
    void SetLeftMargin(int value);
    int GetTopMargin() const;
    void SetTopMargin(int value);
    int GetPaperLength() const;
    void SetPaperLength(int value);
    bool GetCustomerCopy() const;
    void SetCustomerCopy(bool value);

    // The position of the configured printer among the installed ones; -1 when it is not installed (the
    // default printer prints). A key present but empty says "Printer was not defined.  Selecting default
    // printer." through notify and gives the current printer's position.
    int IndexOfPrinter(const std::function<void(const QString&)>& notify) const;
    // The queue name a job goes to: the configured printer when installed, else the current printer (empty
    // when there is none). fellBack tells whether a configured printer was not installed.
    QString ResolvePrinter(bool* fellBack = nullptr) const;
    // The tray keyword of the paper index on the resolved printer; empty for 0 or an unknown index.
    QString InputSlot(const QString& printer) const;

private:
    const TKYXPrinters* FPrinters;
    QString FIniFileName;
    QString FIniSecName;
    int FPrinterIndx = 1;
};

// The workstation's printer settings: the printer INI each kind's section is read from, and the application's
// current printer. The report module owns them and hands them to the Options screen.
class TKYXPrinters
{
public:
    explicit TKYXPrinters(const QString& iniFileName);

    const QString& IniFileName() const { return FIniFileName; }
    // The settings of a kind: 1 the report printer, 2 the certificate printer.
    TKYXPrinterSetting KYXPrinter(int printerKind) const { return TKYXPrinterSetting(*this, printerKind); }
    // The application's current printer: the print system's default printer, asked the first time it is needed
    // (asking starts a process) and kept; asked again while the print system names none.
    QString CurrentPrinterName() const;

private:
    QString FIniFileName;
    mutable QString FCurrentPrinter;
};

// The printer INI of the data root: the program's two-letter prefix + "Printer.INI".
QString PrinterIniFileName(const QString& dataRoot, const QString& programPrefix);
