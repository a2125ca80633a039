#pragma once
// The modal dialog "Options": the options frame above OK and Cancel. OK writes the frame's settings (and stays
// open when the frame refuses them); Cancel writes nothing more than what the frame wrote at once. "Test Printer"
// saves the settings and prints a certificate from the test row.
#include "admin/gui/ufraOptions.h"

#include <QDialog>

class IReportService;
class QPushButton;

class TfrmOptions : public QDialog
{
public:
    // reports: what prints the test certificate (nullptr: it cannot be printed).
    TfrmOptions(TOptionsHost host, IReportService* reports = nullptr, QWidget* parent = nullptr);

    TfraOptions* fraOptions = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

private:
    void TestPrinter();

    IReportService* m_reports;
    kyx::db::Session* m_session; // the host's: the test row is read there
};
