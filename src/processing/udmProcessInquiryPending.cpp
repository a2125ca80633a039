// Inquiry processing and the back-out are not built yet: these calls refuse plainly so that no caller takes
// an unsent inquiry or a deal still at the host for done work.
#include "processing/udmProcess.h"

#include <stdexcept>

void TdmProcess::InitInqRecord(kyx::db::Dataset&, const QString&, const QString&)
{
    throw std::runtime_error("Inquiries are not available yet");
}

void TdmProcess::PreloadInq(const QString&)
{
    throw std::runtime_error("Inquiries are not available yet");
}

bool TdmProcess::processBack(const QString&)
{
    return false;
}
