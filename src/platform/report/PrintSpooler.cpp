/*
 * Prints by writing the prepared pages to a temporary PDF and handing it to the CUPS command-line
 * clients, and asks the same clients for printers, the default and trays. Each command goes
 * through one helper that starts it on a worker thread and gives back its output or nothing. A
 * failed question therefore reads as an empty answer, while a failed job returns false. One
 * process-wide spooler is created at first use and can be replaced.
 */
#include "platform/report/PrintSpooler.h"

#include "platform/report/PagePainter.h"
#include "platform/wait/WorkerWait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <optional>

namespace kyx::report
{
namespace
{

// Covers one command from start to end; a command still running after 15 seconds counts as failed.
constexpr int kCommandTimeoutMs = 15000;

// Why a CUPS client program that was started did not do its work.
QString ProcessFailure(const QString& program, QProcess& process)
{
    QString reason;
    // After a normal end the program's own stderr says why. A failed start, a crash or a timeout
    // is described by QProcess instead.
    if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit &&
        process.error() == QProcess::UnknownError) {
        reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (reason.isEmpty())
            reason = QStringLiteral("ended with exit code %1").arg(process.exitCode());
    } else {
        reason = process.errorString();
    }
    return QStringLiteral("%1: %2").arg(program, reason);
}

// Runs a CUPS client program with arguments (no shell) on a worker thread, the window waiting through the
// exchange waiter meanwhile (the print system may take its time); its standard output, or nullopt when it
// failed.
std::optional<QString> Run(const QString& what, const QString& program, const QStringList& arguments,
                           QString* error = nullptr)
{
    // The worker fills these two by reference; they are read once runOffGuiThread has returned.
    std::optional<QString> output;
    QString why;
    const std::exception_ptr failure =
        kyx::runOffGuiThread(QString::fromUtf16(kyx::kPrintSpoolerWorkerName), {what, true}, [&] {
            QProcess process;
            process.start(program, arguments);
            if (process.waitForFinished(kCommandTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
                process.exitCode() == 0)
                output = QString::fromLocal8Bit(process.readAllStandardOutput());
            else
                why = ProcessFailure(program, process);
        });
    // An exception in the worker comes back as a pointer instead of being thrown here, and its
    // text replaces any reason set before.
    if (failure)
        why = QStringLiteral("%1: %2").arg(program, kyx::failureText(failure));
    if (!output && error)
        *error = why;
    return output;
}

class CupsSpooler : public PrintSpooler
{
public:
    QStringList Printers() const override
    {
        const auto out = Run(QStringLiteral("Asking the print system for its printers"), QStringLiteral("lpstat"),
                             {QStringLiteral("-e")});
        // One name per line; the final newline would otherwise add an empty printer.
        return out ? out->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }

    QString DefaultPrinter() const override
    {
        // "system default destination: NAME"
        const auto out = Run(QStringLiteral("Asking the print system for its default printer"),
                             QStringLiteral("lpstat"), {QStringLiteral("-d")});
        // Without a default destination the answer has no colon and gives an empty name; "system
        // default destination: Office" gives "Office".
        if (!out || !out->contains(QLatin1Char(':')))
            return {};
        return out->section(QLatin1Char(':'), 1).trimmed();
    }

    QStringList InputSlots(const QString& printer) const override
    {
        // "InputSlot/Media Source: *Auto Tray1 Tray2"
        const auto out = Run(QStringLiteral("Asking the print system for the paper trays of %1").arg(printer),
                             QStringLiteral("lpoptions"), {QStringLiteral("-p"), printer, QStringLiteral("-l")});
        if (!out)
            return {};
        for (const QString& line : out->split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("InputSlot")))
                continue;
            // The star marks the current choice and is no part of the name: the sample line above
            // gives Auto, Tray1 and Tray2.
            QStringList trays = line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (QString& tray : trays)
                tray.remove(QLatin1Char('*'));
            return trays;
        }
        return {};
    }

    bool Submit(const PreparedReport& report, const PrintJob& job, QString* error) override
    {
        // The file is removed when pdf goes out of scope, so pdf has to live until lp has ended.
        QTemporaryFile pdf(QStringLiteral("kyx-print-XXXXXX.pdf"));
        if (!pdf.open() || !WritePdf(report, pdf.fileName(), error))
            return false;
        QStringList args;
        if (!job.printer.isEmpty())
            args << QStringLiteral("-d") << job.printer;
        // A count of 0 or less still prints one copy.
        args << QStringLiteral("-n") << QString::number(std::max(1, job.copies));
        if (!job.inputSlot.isEmpty())
            args << QStringLiteral("-o") << QStringLiteral("InputSlot=") + job.inputSlot;
        // After "--" nothing is read as an option, whatever the file name begins with.
        args << QStringLiteral("-t") << report.title << QStringLiteral("--") << pdf.fileName();
        const QString what = job.printer.isEmpty()
                                 ? QStringLiteral("Sending %1 to the default printer").arg(report.title)
                                 : QStringLiteral("Sending %1 to the printer %2").arg(report.title, job.printer);
        return Run(what, QStringLiteral("lp"), args, error).has_value();
    }
};

// Returns the pointer by reference so that SetSpooler can replace it in place.
std::shared_ptr<PrintSpooler>& CurrentPrintSpooler()
{
    static std::shared_ptr<PrintSpooler> spooler = std::make_shared<CupsSpooler>();
    return spooler;
}

} // namespace

// The reference is good until SetSpooler puts another spooler in its place, so fetch it anew for
// each use rather than keeping it.
PrintSpooler& Spooler()
{
    return *CurrentPrintSpooler();
}

void SetSpooler(std::shared_ptr<PrintSpooler> spooler)
{
    CurrentPrintSpooler() = spooler ? std::move(spooler) : std::make_shared<CupsSpooler>();
}

} // namespace kyx::report
