/*
 * Builds the text of an error report and appends it to a log file. BuildReport puts the message
 * first, then blocks for the exception, stack, host, loaded modules and focused controls, parted
 * by delimiter lines. The class and message come from an exception_ptr, the stack from the calling
 * thread, and the host and module data partly from /proc. AppendToLog flattens the finished report
 * with AsText, puts a time stamp from StampLines above it and writes everything in one go.
 */
#include "ExceptionReport.h"

#include "framework/gui/FrameNames.h"

#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <cxxabi.h>
#include <memory>

namespace kyx::exreport
{

namespace
{

QString Demangle(const char* name)
{
    if (name == nullptr)
        return QStringLiteral("unknown");
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. When it
    // fails, the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return QString::fromLocal8Bit(status == 0 && out ? out.get() : name);
}

// "module(mangled+0x12) [0xaddr]" with the mangled name made readable.
QString FrameLine(const char* symbol)
{
    QString line = QString::fromLocal8Bit(symbol);
    const qsizetype open = line.indexOf(QLatin1Char('('));
    const qsizetype plus = line.indexOf(QLatin1Char('+'), open);
    // Needs at least one character between "(" and "+": "prog(+0x1f)" names no function and stays
    // as it is.
    if (open >= 0 && plus > open + 1) {
        const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
        line = line.left(open + 1) + Demangle(mangled.constData()) + line.mid(plus);
    }
    return line;
}

QString ProcessorLine()
{
    QString vendor, model, mhz;
    bool mmx = false;
    QFile cpu(QStringLiteral("/proc/cpuinfo"));
    if (cpu.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : cpu.readAll().split('\n')) {
            // Every value comes from the first processor's block: the others repeat them.
            if (raw.trimmed().isEmpty() && !vendor.isEmpty())
                break;
            const QString line = QString::fromLatin1(raw);
            const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
            // Takes everything after the first colon, so a value that contains colons itself stays
            // whole.
            const QString value = line.section(QLatin1Char(':'), 1).trimmed();
            if (key == QLatin1String("vendor_id") && vendor.isEmpty())
                vendor = value;
            else if (key == QLatin1String("model name") && model.isEmpty())
                model = value;
            else if (key == QLatin1String("cpu MHz") && mhz.isEmpty())
                mhz = value;
            else if (key == QLatin1String("flags") && !mmx)
                mmx = value.split(QLatin1Char(' ')).contains(QLatin1String("mmx"));
        }
    }
    // A value that was not found stays empty, and a missing clock speed prints as 0 MHz.
    return QStringLiteral("Processor: %1, %2, %3 MHz %4")
        .arg(vendor, model, QString::number(qRound(mhz.toDouble())), mmx ? QStringLiteral("MMX") : QString());
}

} // namespace

QString MessageText(const QString& message)
{
    QString text = message;
    // Line ends are first reduced to a bare line feed; otherwise an existing "\r\n" would turn
    // into "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString CurrentExceptionClass()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    // A foreign exception (not raised by C++) carries no type the runtime can name.
    return type != nullptr ? Demangle(type->name()) : QStringLiteral("unknown exception");
}

// Rethrowing makes the error the current exception, which is where CurrentExceptionClass reads the
// type. The pointer must not be null, as rethrowing a null one is undefined.
QString ExceptionClass(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return CurrentExceptionClass();
    }
}

// Needs a non-null pointer as well. A thrown value not derived from std::exception, such as an
// int, gets the fixed text.
QString ExceptionMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred");
    }
}

QStringList StackLines(int skip)
{
    void* frames[64];
    const int count = StackFrames(frames, 64);
    QStringList lines;
    // Starts past the innermost frames: with skip 1 the first line comes from frames[2]. At most
    // 64 frames are captured, so the outermost ones of a deep recursion are lost.
    for (int i = skip + 1; i < count; ++i) {
        TFrameName frame;
        NameFrame(frames[i], frame);
        char line[1024];
        FormatFrame(frames[i], frame, line, sizeof line);
        lines.append(FrameLine(line));
    }
    return lines;
}

QStringList ModuleLines()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QMap<quint64, QString> modules; // lowest mapping of each file
    QStringList seen;
    for (const QByteArray& raw : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = raw.simplified().split(' ');
        // Anonymous mappings have only five fields, and entries such as "[stack]" do not start
        // with a slash; neither is a module.
        if (fields.size() < 6 || !fields.at(5).startsWith('/'))
            continue;
        const QString path = QString::fromLocal8Bit(fields.at(5));
        // A file is usually mapped in several pieces. The kernel lists them by rising address, so
        // the first one seen is the lowest.
        if (seen.contains(path))
            continue;
        seen.append(path);
        // "7f12a000-7f12b000" is stored under 0x7f12a000; the map's key order then sorts the list
        // by address.
        modules.insert(fields.at(0).split('-').value(0).toULongLong(nullptr, 16), path);
    }
    QStringList lines;
    for (auto it = modules.cbegin(); it != modules.cend(); ++it) {
        lines.append(QStringLiteral("[%1] %2").arg(it.key(), 8, 16, QLatin1Char('0')).arg(it.value()));
        lines.append(QString(11, QLatin1Char(' ')) + QStringLiteral("(no version info)"));
    }
    return lines;
}

QStringList HostLines()
{
    QStringList lines;
    const QString version = QSysInfo::kernelVersion();
    lines.append(QStringLiteral("System   : %1 %2, Version: %3, Build: %4, \"%5\"")
                     .arg(QSysInfo::prettyProductName(), QSysInfo::productType(), QSysInfo::productVersion(),
                          version, QSysInfo::currentCpuArchitecture()));
    lines.append(ProcessorLine());
    return lines;
}

QString DisplayLine()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    return QStringLiteral("Display  : %1x%2 pixels, %3 bpp")
        .arg(screen->size().width())
        .arg(screen->size().height())
        .arg(screen->depth());
}

QStringList SystemLines()
{
    QStringList lines = HostLines();
    // Without a screen the display line is left out rather than added empty.
    if (const QString display = DisplayLine(); !display.isEmpty())
        lines.append(display);
    return lines;
}

QString BlockDelimiter()
{
    return QString(kReportMaxColumns, kBlockDelimiterChar);
}

QString TReport::AsText() const
{
    return message + QStringLiteral("\r\n\r\n") + details.join(QStringLiteral("\r\n"));
}

TReport BuildReport(const QString& className, const QString& message, const QString& thread,
                    const QStringList& stack, const QStringList& activeControls)
{
    TReport report;
    report.message = MessageText(message);
    report.details.append(QStringLiteral("Exception class: %1").arg(className));
    report.details.append(thread.isEmpty() ? QStringLiteral("Thread: main") : QStringLiteral("Thread: %1").arg(thread));
    report.details.append(BlockDelimiter());
    // An empty stack, module or control list drops its heading and its delimiter too, so two
    // delimiters never stand next to each other.
    if (!stack.isEmpty()) {
        report.details.append(QStringLiteral("Stack list, generated %1")
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"))));
        report.details.append(stack);
        report.details.append(BlockDelimiter());
    }
    report.details.append(SystemLines());
    report.details.append(BlockDelimiter());
    const QStringList modules = ModuleLines();
    if (!modules.isEmpty()) {
        report.details.append(QStringLiteral("List of loaded modules:"));
        report.details.append(modules);
        report.details.append(BlockDelimiter());
    }
    if (!activeControls.isEmpty()) {
        report.details.append(QStringLiteral("Active Controls hierarchy:"));
        report.details.append(activeControls);
        report.details.append(BlockDelimiter());
    }
    return report;
}

QStringList StampLines(const QDateTime& when, bool fileWasEmpty, int separatorLen)
{
    int len = separatorLen == 0 ? kReportMaxColumns : separatorLen;
    // A length of 0 means the report's full width. The floor of 20 leaves 16 columns for the
    // 19-character stamp, which then loses its seconds: "12/31/2024 23:59".
    len = std::max(len, 20);
    QStringList lines;
    if (!fileWasEmpty)
        lines.append(QString());
    lines.append(QString(len, QLatin1Char('=')));
    const QString stamp = when.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    lines.append(QStringLiteral("= ") + stamp.leftJustified(len - 4, QLatin1Char(' '), true) + QStringLiteral(" ="));
    lines.append(QString(len, QLatin1Char('=')));
    return lines;
}

// Appended, not rewritten: the log only grows, and a long one costs a report no more than a short one.
bool AppendToLog(const QString& logFile, const TReport& report, const QDateTime& when)
{
    // Append mode creates a missing file but not a missing folder; that case returns false.
    QFile file(logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The size has to be read before anything is written, since it decides whether a blank line
    // parts this entry from the previous one.
    QStringList lines = StampLines(when, file.size() == 0);
    for (const QString& line : report.AsText().split(QStringLiteral("\r\n")))
        lines.append(line);
    QByteArray bytes;
    for (QString& line : lines) {
        // Trailing blanks do occur: the processor line ends in one when MMX is not reported.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        bytes += line.toLocal8Bit() + "\r\n";
    }
    // The write may only fill QFile's buffer, so the flush is what brings out an error such as a
    // full disk.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace kyx::exreport
