#pragma once
// Every exception that no code handled ends here: a dialog with the message and, on request, the full report,
// which is also appended to "Verbose_error.log". While one report shows, a second exception gets a plain box.
#include "framework/gui/ExceptionReport.h"

#include <QApplication>
#include <QDialog>
#include <exception>
#include <functional>

class QFrame;
class QPlainTextEdit;
class QLabel;
class QPushButton;

class TExceptionDialog : public QDialog
{
public:
    TExceptionDialog(const kyx::exreport::TReport& report, QWidget* parent = nullptr);
    QString ReportText() const { return m_report.AsText(); }
    bool DetailsVisible() const;
    void SetDetailsVisible(bool visible);
    void CopyReportToClipboard();
    QPushButton* DetailsButton() const { return m_details; }
    // The height with the details hidden (the bottom of the line under the message).
    int ShortHeight() const { return m_shortHeight; }
    static constexpr int kFullHeight = 520;

    // The file the reports go to: "Verbose_error.log" in the log folder of the application object the windows
    // reach; while none does, the file the crash reports go to (FatalReport.h), else the temporary folder's.
    static QString LogFileName();
    // "Verbose_error.log" in logFolder; in the temporary folder when logFolder is empty.
    static QString LogFileName(const QString& logFolder);
    // Shows the report of the exception being handled (call inside a catch block) and writes it to the log.
    static void ExceptionHandler(const QString& thread = {});
    // An exception of another thread, called on that thread inside its catch block (the stack is taken there):
    // reported on the main thread, under the thread's name, once the main thread's event loop gets to it.
    static void ReportThreadException(std::exception_ptr error, const QString& thread);
    static bool ExceptionShowing();
    // Tests answer the dialog instead of a clerk (nullptr: run modally through the dialog service).
    static void SetPresenter(std::function<void(TExceptionDialog&)> presenter);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* BuildErrorIcon();
    void StyleReportViews();
    QPushButton* BuildReportButtons();
    void LayExceptionDialog(QLabel* icon, QPushButton* ok);
    static void Show(const kyx::exreport::TReport& report);

    kyx::exreport::TReport m_report;
    QPlainTextEdit* m_text;
    QPlainTextEdit* m_detailsMemo;
    QPushButton* m_details;
    QFrame* m_bevel;
    bool m_detailsShown = false;
    int m_shortHeight = 0;
    int m_fullHeight = 0;
};

// The program's application object: an exception that leaves an event handler is reported, not fatal. Its style
// is the platform's, with the bars' extension arrows read when first drawn (DeferredIconStyle.h).
class TKyxApplication : public QApplication
{
public:
    TKyxApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
