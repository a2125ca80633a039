/*
 * Builds the options dialog around a TfraOptions frame and wires up the buttons. The frame does
 * the saving: OK closes the dialog only when SaveSettings returns true, and a test print starts
 * only after the same call succeeds.
 */
#include "admin/gui/ufrmOptions.h"

#include "admin/options/TestCertificate.h"
#include "framework/cServices.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The session pointer is copied out of host here because the body then moves host into the frame.
TfrmOptions::TfrmOptions(TOptionsHost host, IReportService* reports, QWidget* parent)
    : QDialog(parent), m_reports(reports), m_session(host.session)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    fraOptions = new TfraOptions(std::move(host), false, this);
    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Save options settings"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Discard options changes"));
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (fraOptions->SaveSettings())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fraOptions->btnTest, &QPushButton::clicked, this, [this] { TestPrinter(); });
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(btnOK);
    bar->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraOptions, 1);
    layout->addLayout(bar);
    resize(720, 600);
}

// What this saves stays saved, even when the clerk presses Cancel afterwards.
void TfrmOptions::TestPrinter()
{
    if (!fraOptions->SaveSettings())
        return;
    // The null checks must come first, since the call dereferences both pointers. A null session
    // or report service gives the same message as rsFailed.
    if (m_session == nullptr || m_reports == nullptr ||
        kyx::options::PrintTestCertificate(*m_session, *m_reports) == rsFailed)
        MessageDlg(QStringLiteral("The test certificate could not be printed."), mtError, mbOK);
}
