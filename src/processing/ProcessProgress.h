#pragma once
// The progress window of inquiry sends: shown for runs of two or more inquiries, with a Cancel the run looks
// at between two inquiries (an inquiry already sent is finished). The GUI registers one; without it nothing is
// shown and nothing is cancelled. (The validation pass of imported deals has its own, TImportProgress.)
#include <QString>
#include <functional>

struct TTransactionProgress {
    std::function<void(const QString& caption, int maximum)> Show;
    std::function<void(int position)> Position;
    std::function<bool()> Cancelled;
    std::function<void()> Hide;
};

void SetTransactionProgress(const TTransactionProgress& progress);
const TTransactionProgress& TransactionProgress();
