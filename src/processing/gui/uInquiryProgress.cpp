/*
 * Shows how far a batch of inquiries has come and lets the clerk stop it. Start shows the bar,
 * Step moves it by one, SetCaption lets waiting clicks through so that Cancelled can report them,
 * and Finish hides it.
 */
#include "processing/gui/uInquiryProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

TInquiryProgressDialog::TInquiryProgressDialog() : m_dialog(std::make_unique<QProgressDialog>())
{
    m_dialog->setObjectName(QStringLiteral("jpdTransaction"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButtonText(QStringLiteral("Cancel"));
    // Reaching the maximum must neither hide the dialog nor reset it: a reset would also clear the
    // cancelled flag that Cancelled reads.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
}

TInquiryProgressDialog::~TInquiryProgressDialog() = default;

void TInquiryProgressDialog::Start(int maximum)
{
    m_dialog->setRange(0, maximum);
    m_dialog->setValue(0);
    m_dialog->show();
}

void TInquiryProgressDialog::SetCaption(const QString& caption)
{
    m_dialog->setLabelText(caption);
    // Between two inquiries, never inside one: lets the clerk press Cancel.
    QCoreApplication::processEvents();
}

void TInquiryProgressDialog::Step()
{
    m_dialog->setValue(m_dialog->value() + 1);
}

bool TInquiryProgressDialog::Cancelled() const
{
    return m_dialog->wasCanceled();
}

void TInquiryProgressDialog::Finish()
{
    m_dialog->hide();
}

void BindInquiryProgress(TInquiryWindows& hooks)
{
    hooks.MakeProgress = [] { return std::make_unique<TInquiryProgressDialog>(); };
    // The zero timer runs the printout from the event loop, so not inside the call that scheduled
    // it.
    hooks.AfterSend = [](std::function<void()> printout) {
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(printout));
    };
}
