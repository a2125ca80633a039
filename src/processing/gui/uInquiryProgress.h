#pragma once
// The progress dialog of a batch of inquiries, with the Cancel button the batch polls between inquiries.
#include "processing/inquiries/udmProcessInquiry.h"

#include <memory>

class QProgressDialog;

class TInquiryProgressDialog : public IInquiryProgress
{
public:
    TInquiryProgressDialog();
    ~TInquiryProgressDialog() override;
    void Start(int maximum) override;
    void SetCaption(const QString& caption) override;
    void Step() override;
    bool Cancelled() const override;
    void Finish() override;

    QProgressDialog& Dialog() { return *m_dialog; }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

// Hands the inquiry batch its progress dialog, and the printout of its answers after the send has returned.
void BindInquiryProgress(TInquiryWindows& hooks);
