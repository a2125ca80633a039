// The CUPS client spooler against stand-in lp, lpstat and lpoptions programs found first on the PATH: what a
// job hands to lp, what the print system's answers are read as, why a refused job failed, and that every
// command runs on a worker of its own while the caller waits through the exchange waiter.
#include "platform/report/PrintSpooler.h"
#include "platform/report/Report.h"
#include "platform/wait/ExchangeWaiter.h"
#include "support/LoopingWaiter.h"
#include "support/TestSupport.h"

#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kyx::report;

namespace
{

// Puts stand-in print-system programs first on the PATH for the test's lifetime.
class FakePrintSystem
{
public:
    FakePrintSystem() : m_path(qgetenv("PATH"))
    {
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_path);
        SetSpooler(nullptr);
    }
    ~FakePrintSystem() { qputenv("PATH", m_path); }

    // A program that notes its arguments (one a line, in <name>.args), prints `out`, then `err` to standard
    // error, and ends with `exitCode` after `sleep` (seconds, as sleep(1) takes it).
    void program(const QString& name, const QByteArray& out, int exitCode = 0, const QByteArray& err = {},
                 const QByteArray& sleep = "0")
    {
        const QString args = m_dir.file(name + QStringLiteral(".args"));
        const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toLocal8Bit() + "'\nsleep " + sleep +
                                  "\nprintf '%s' '" + out + "'\nprintf '%s' '" + err + "' >&2\nexit " +
                                  QByteArray::number(exitCode) + "\n";
        QFile file(m_dir.write(name, script));
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    QStringList arguments(const QString& name) const
    {
        return QString::fromLocal8Bit(m_dir.read(name + QStringLiteral(".args"))).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    kyxtest::ScratchDir m_dir;
    QByteArray m_path;
};

PreparedReport OnePage(const QString& title)
{
    PreparedReport report;
    report.title = title;
    PageItem text;
    text.rect = QRectF(10, 10, 60, 5);
    text.text = QStringLiteral("Registration certificate");
    report.pages = {PreparedPage{QSizeF(Inch(8.5), Inch(11)), {text}}};
    return report;
}

using kyxtest::LoopingWaiter;

} // namespace

TEST(PrintSpoolerTest, AJobReachesLpWithItsPrinterCopiesTrayAndTitle)
{
    const struct {
        const char* name;
        PrintJob job;
        QStringList expected; // before the PDF file's name
    } cases[] = {
        {"named printer and tray",
         {QStringLiteral("Front desk"), 2, QStringLiteral("Tray2")},
         {QStringLiteral("-d"), QStringLiteral("Front desk"), QStringLiteral("-n"), QStringLiteral("2"),
          QStringLiteral("-o"), QStringLiteral("InputSlot=Tray2"), QStringLiteral("-t"), QStringLiteral("Title"),
          QStringLiteral("--")}},
        {"default printer, no copies asked",
         {QString(), 0, QString()},
         {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-t"), QStringLiteral("Title"),
          QStringLiteral("--")}},
    };
    FakePrintSystem cups;
    cups.program(QStringLiteral("lp"), "request id is Front_desk-7 (1 file(s))\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        ASSERT_TRUE(Spooler().Submit(OnePage(QStringLiteral("Title")), c.job, &error)) << error.toStdString();
        QStringList args = cups.arguments(QStringLiteral("lp"));
        ASSERT_EQ(args.size(), c.expected.size() + 1);
        EXPECT_TRUE(args.takeLast().endsWith(QLatin1String(".pdf")));
        EXPECT_EQ(args, c.expected);
    }
}

TEST(PrintSpoolerTest, AJobThePrintSystemRefusesFailsWithItsReason)
{
    const struct {
        const char* name;
        int exitCode;
        QByteArray err;
        QString reason;
    } cases[] = {
        {"reason on standard error", 1, "lp: The printer or class does not exist.",
         QStringLiteral("lp: lp: The printer or class does not exist.")},
        {"silent refusal", 2, {}, QStringLiteral("lp: ended with exit code 2")},
    };
    FakePrintSystem cups;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cups.program(QStringLiteral("lp"), {}, c.exitCode, c.err);
        QString error;
        EXPECT_FALSE(Spooler().Submit(OnePage(QStringLiteral("Title")), {QStringLiteral("Gone"), 1, {}}, &error));
        EXPECT_EQ(error, c.reason);
    }
}

TEST(PrintSpoolerTest, ThePrintSystemsAnswersAreReadAsPrintersDefaultAndTrays)
{
    FakePrintSystem cups;
    cups.program(QStringLiteral("lpstat"), "Front_desk\nBack_office\n");
    EXPECT_EQ(Spooler().Printers(), (QStringList{QStringLiteral("Front_desk"), QStringLiteral("Back_office")}));
    cups.program(QStringLiteral("lpstat"), "system default destination: Back_office\n");
    EXPECT_EQ(Spooler().DefaultPrinter(), QStringLiteral("Back_office"));
    cups.program(QStringLiteral("lpstat"), "no system default destination\n");
    EXPECT_EQ(Spooler().DefaultPrinter(), QString());
    cups.program(QStringLiteral("lpoptions"),
                 "PageSize/Media Size: *Letter Legal\nInputSlot/Media Source: *Auto Tray1 Tray2\n");
    EXPECT_EQ(Spooler().InputSlots(QStringLiteral("Front_desk")),
              (QStringList{QStringLiteral("Auto"), QStringLiteral("Tray1"), QStringLiteral("Tray2")}));
    EXPECT_EQ(cups.arguments(QStringLiteral("lpoptions")),
              (QStringList{QStringLiteral("-p"), QStringLiteral("Front_desk"), QStringLiteral("-l")}));
    // A print system that does not answer gives no printers, rather than a made-up list.
    cups.program(QStringLiteral("lpstat"), "Front_desk\n", 1, "lpstat: No destinations added.");
    EXPECT_TRUE(Spooler().Printers().isEmpty());
}

// A slow print system holds the exchange open: the caller's timers still run but find it open and skip their
// turn, and the waiter says what is being sent.
TEST(PrintSpoolerTest, ASlowPrintSystemIsWaitedForThroughTheExchangeWaiter)
{
    FakePrintSystem cups;
    cups.program(QStringLiteral("lp"), {}, 0, {}, "0.6");
    LoopingWaiter waiter;
    QList<bool> openAtTimer;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&openAtTimer] { openAtTimer << kyx::ExchangeOpen(); });
    ticker.start(50);
    QString error;
    EXPECT_TRUE(
        Spooler().Submit(OnePage(QStringLiteral("Title receipt")), {QStringLiteral("Front desk"), 1, {}}, &error))
        << error.toStdString();
    ticker.stop();
    EXPECT_EQ(waiter.asked, QStringList{QStringLiteral("Sending Title receipt to the printer Front desk")});
    EXPECT_GE(openAtTimer.size(), 5);
    EXPECT_FALSE(openAtTimer.contains(false));
    EXPECT_FALSE(kyx::ExchangeOpen());
}
