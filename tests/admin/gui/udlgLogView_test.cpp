/*
 * Checks the log window through DisplayTextFile: the dialog shows the log's text and closes with a
 * button result, and the call then clears, prints or just leaves according to that result. The
 * tests hand in the button through the queued dialog action and look at the log file afterwards.
 */
#include "admin/gui/udlgLogView.h"
#include "framework/LogFile.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

class LogViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogService::Instance().Reset();
        log.SetLogFileRoot(dir.path() + QStringLiteral("/"));
        log.SetLogFileName(QStringLiteral("Backup.log"));
        // The caption becomes part of the question asked before clearing, "Delete the Backup
        // Log?".
        log.SetLogFileCaption(QStringLiteral("Backup Log"));
    }
    void TearDown() override { TDialogService::Instance().Reset(); }
    // Runs the view; the action sees the dialog and returns the button's result.
    void show(bool allowClear, int button, QString* text = nullptr, bool* clearEnabled = nullptr,
              QPrinter* printer = nullptr, int confirm = mrNone)
    {
        // The lambda copies the pointers and reads the controls before it returns the button,
        // while the dialog still exists. Callers pass null for what they do not want to know.
        TDialogService::Instance().QueueDialog([=](QDialog& d) {
            auto& view = dynamic_cast<TdlgLogView&>(d);
            if (text)
                *text = view.LogArea()->toPlainText();
            if (clearEnabled)
                *clearEnabled = view.ClearButton()->isEnabled();
            return button;
        });
        if (confirm != mrNone)
            TDialogService::Instance().QueueAnswer(confirm, QStringLiteral("Delete the Backup Log?"));
        DisplayTextFile(log, allowClear, nullptr, printer);
    }
    kyxtest::ScratchDir dir;
    TLogFile log;
};

TEST_F(LogViewTest, AMissingLogOpensEmptyAndClearFollowsTheCaller)
{
    // Both start with the opposite of what is expected, so the checks fail if the action never
    // ran.
    QString text = QStringLiteral("x");
    bool clear = true;
    show(false, TdlgLogView::mrExit, &text, &clear);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(clear);
    show(true, TdlgLogView::mrExit, &text, &clear);
    EXPECT_TRUE(clear);
}

TEST_F(LogViewTest, ClearAsksFirst)
{
    log.Write(QStringLiteral("Backup started"), ltBackup, false);
    // Records are flushed before the view opens, so that it finds them in the file.
    log.FlushTempRecords();
    const QString file = log.GetFullLogPath();
    QString text;
    show(true, TdlgLogView::mrClear, &text, nullptr, nullptr, mrNo);
    EXPECT_TRUE(text.contains(QStringLiteral("Backup started")));
    EXPECT_TRUE(QFileInfo::exists(file));
    show(true, TdlgLogView::mrClear, nullptr, nullptr, nullptr, mrYes);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(LogViewTest, PrintWritesThePages)
{
    for (int i = 0; i < 150; ++i)
        log.Write(QStringLiteral("line %1").arg(i), ltBackup, false);
    log.FlushTempRecords();
    // Printing to a PDF file lets the pages be counted without a printer.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file(QStringLiteral("log.pdf")));
    show(true, TdlgLogView::mrPrint, nullptr, nullptr, &printer);
    const QByteArray pdf = dir.read(QStringLiteral("log.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The character after "/Page" is part of the search so that the "/Pages" tree node is not
    // counted as a page.
    EXPECT_GE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 2); // 150 lines take more than one page
    EXPECT_TRUE(QFileInfo::exists(log.GetFullLogPath())); // printing keeps the log
}

} // namespace
