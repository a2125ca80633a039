#pragma once
// The printer destination. Jobs go to CUPS by printer name, as a PDF of the prepared pages, with the copy
// count and, when one is asked for, the paper tray (the printer's "InputSlot" choice). The spooler sits behind
// an interface so that reports can be tested without a print system; the process-wide one is the CUPS
// command-line client, started without a shell; each of its commands runs on a worker thread while the caller
// waits through the exchange waiter (platform/wait/WorkerWait.h), since the print system may take its time.
#include "platform/report/PageModel.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kyx::report
{

struct PrintJob {
    QString printer; // empty: the print system's default printer
    int copies = 1;
    QString inputSlot; // empty: the printer chooses the tray
};

class PrintSpooler
{
public:
    virtual ~PrintSpooler() = default;
    // Installed printers, in the print system's order.
    virtual QStringList Printers() const = 0;
    // The default printer; empty when there is none.
    virtual QString DefaultPrinter() const = 0;
    // The printer's paper trays (InputSlot choices), in the order the driver lists them.
    virtual QStringList InputSlots(const QString& printer) const = 0;
    // Queues the pages; false with a reason when the job was not accepted.
    virtual bool Submit(const PreparedReport& report, const PrintJob& job, QString* error) = 0;
};

// The spooler reports print through; the CUPS client unless a test or the program set another.
PrintSpooler& Spooler();
void SetSpooler(std::shared_ptr<PrintSpooler> spooler); // nullptr: back to the CUPS client

} // namespace kyx::report
