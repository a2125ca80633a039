/*
 * Holds one set of callbacks, built empty on first use, so start-up order does not matter.
 */
#include "processing/ProcessProgress.h"

namespace
{

TTransactionProgress& registered()
{
    static TTransactionProgress progress;
    return progress;
}

} // namespace

void SetTransactionProgress(const TTransactionProgress& progress)
{
    registered() = progress;
}

const TTransactionProgress& TransactionProgress()
{
    return registered();
}
