// The report of an unhandled exception and the enhanced error log it is appended to.
#include "framework/gui/ExceptionDlg.h"
#include "framework/gui/ExceptionReport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace kyx::exreport;

namespace
{

// A type of its own in the unnamed namespace, so the report has to give the qualified, readable
// class name and not just std::runtime_error.
struct DeepFault : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[gnu::noinline]] void ThrowDeep()
{
    throw DeepFault("The record is damaged");
}

[[gnu::noinline]] QStringList StackSeenFromHere(int skip)
{
    QStringList lines = StackLines(skip);
    lines.append(QString()); // keeps the call from becoming a jump: this frame stays on the stack
    return lines;
}

// A file that cannot be opened reads as empty, so a missing log shows up as a failed content
// check.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ExceptionReport, MessageGetsOneFinalPoint)
{
    EXPECT_EQ(MessageText("Disk full"), "Disk full.");
    EXPECT_EQ(MessageText("Disk full."), "Disk full.");
    // A bare line feed becomes a carriage return and line feed, and the point goes after the last
    // line.
    EXPECT_EQ(MessageText("a\nb"), "a\r\nb.");
}

TEST(ExceptionReport, NamesTheClassAndListsStackAndModules)
{
    // Holds the exception beyond the catch block, so its class and message can be read after the
    // handler has ended.
    std::exception_ptr error;
    try {
        ThrowDeep();
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(ExceptionClass(error), "(anonymous namespace)::DeepFault");
    EXPECT_EQ(ExceptionMessage(error), "The record is damaged");
    // The stack is taken here, after the catch, when the frame of ThrowDeep is already gone. That
    // is why the check below looks for the test's own name among the frames.
    const TReport report = BuildReport(ExceptionClass(error), ExceptionMessage(error), {}, StackLines());
    EXPECT_EQ(report.message, "The record is damaged.");
    EXPECT_EQ(report.details.at(0), "Exception class: (anonymous namespace)::DeepFault");
    EXPECT_TRUE(report.details.contains(QString(100, '-')));
    const QString all = report.details.join('\n');
    // With the program linked -rdynamic, the frames name the functions.
    EXPECT_TRUE(all.contains("ExceptionReport_NamesTheClassAndListsStackAndModules")) << all.left(2000).toStdString();
    EXPECT_TRUE(all.contains("List of loaded modules:"));
    EXPECT_TRUE(all.contains("libQt6Core")) << "modules by path";
    EXPECT_TRUE(all.contains("Processor: "));
    EXPECT_TRUE(report.AsText().startsWith("The record is damaged.\r\n\r\nException class: "));
}

// The stack begins at the function that asked for it; a skip drops that many frames from the inside.
TEST(ExceptionReport, TheStackBeginsAtItsCallerAndSkipsFromTheInside)
{
    const QStringList whole = StackSeenFromHere(0);
    ASSERT_GE(whole.size(), 3);
    EXPECT_TRUE(whole.first().contains(QStringLiteral("StackSeenFromHere"))) << whole.join('\n').toStdString();
    EXPECT_TRUE(whole.at(1).contains(QStringLiteral("TheStackBeginsAtItsCallerAndSkipsFromTheInside")))
        << whole.join('\n').toStdString();
    // Skipping one frame drops the helper itself, so the list now starts at this test, which was
    // the second line before.
    const QStringList skipped = StackSeenFromHere(1);
    ASSERT_FALSE(skipped.isEmpty());
    EXPECT_TRUE(skipped.first().contains(QStringLiteral("TheStackBeginsAtItsCallerAndSkipsFromTheInside")))
        << skipped.join('\n').toStdString();
    // The walk reaches the program's entry, not just a few frames.
    EXPECT_TRUE(whole.join('\n').contains(QStringLiteral("main"))) << whole.join('\n').toStdString();
}

TEST(ExceptionReport, LogStampsEachReportAndSeparatesThem)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("Verbose_error.log");
    const TReport report = BuildReport("E", "first", {}, {});
    // A fixed time with single-digit parts shows the padding and the order: 1 March 2026 is
    // written 03/01/2026, month first, and the time 09:05:07.
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 5, 7));
    ASSERT_TRUE(AppendToLog(log, report, when));
    const QByteArray once = ReadAll(log);
    // The stamp line is as wide as the separators: "= " and " =" take 4 of the 100 characters,
    // leaving 96. The date and time fill 19 of these, so 77 blanks follow.
    const QByteArray stamp = "= 03/01/2026 09:05:07" + QByteArray(96 - 19, ' ') + " =\r\n";
    EXPECT_TRUE(once.startsWith(QByteArray(100, '=') + "\r\n" + stamp + QByteArray(100, '=') + "\r\nfirst.\r\n\r\n"))
        << once.left(300).toStdString();
    EXPECT_TRUE(once.endsWith("\r\n"));
    ASSERT_TRUE(AppendToLog(log, BuildReport("E", "second", {}, {}), when));
    const QByteArray twice = ReadAll(log);
    EXPECT_TRUE(twice.startsWith(once));
    // The second report is added after the first, which stays unchanged, and an empty line parts
    // the two.
    EXPECT_TRUE(twice.mid(once.size()).startsWith("\r\n" + QByteArray(100, '=')));
    EXPECT_FALSE(twice.contains(" \r\n")); // trailing blanks are dropped
    EXPECT_EQ(StampLines(when, true, 10).at(0).size(), 20); // short separators are raised to 20
}

// Takes one exception through the handler, the dialog and the log. The presenter receives the
// dialog and does the clerk's part: it opens the details, copies the report with Ctrl+C and reads
// the clipboard.
TEST(ExceptionReport, AnEventHandlerThatThrowsIsReportedOnceAndLogged)
{
    int shown = 0;
    QString copied;
    TExceptionDialog::SetPresenter([&](TExceptionDialog& dialog) {
        ++shown;
        EXPECT_TRUE(TExceptionDialog::ExceptionShowing());
        EXPECT_FALSE(dialog.DetailsVisible());
        dialog.DetailsButton()->click();
        EXPECT_TRUE(dialog.DetailsVisible());
        QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->text();
    });
    const QString log = TExceptionDialog::LogFileName();
    // Removed beforehand, so the text found in the log at the end can only come from this run.
    QFile::remove(log);
    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    // The test main's application is a plain one: the handler is what TKyxApplication::notify calls.
    try {
        ThrowDeep();
    } catch (...) {
        // The handler is given no argument, so it is called inside the catch block, where the
        // exception is still the current one.
        TExceptionDialog::ExceptionHandler();
    }
    (void)app;
    // The presenter refers to this test's local variables, so it must be taken out before they go
    // out of scope.
    TExceptionDialog::SetPresenter(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(TExceptionDialog::ExceptionShowing());
    EXPECT_TRUE(copied.startsWith("The record is damaged.\r\n\r\nException class:")) << copied.left(200).toStdString();
    EXPECT_TRUE(ReadAll(log).contains("The record is damaged."));
    QFile::remove(log);
}
