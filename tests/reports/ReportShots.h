#pragma once
// For looking at the printed reports by eye: when KYX_REPORT_PDF names a folder, a test writes the pages it
// prepared there as PDF (nothing otherwise).
#include "platform/report/PagePainter.h"

#include <QDir>
#include <memory>

namespace rpttest
{

inline void SavePagesForReview(const std::shared_ptr<const kyx::report::PreparedReport>& pages, const QString& name)
{
    const QString folder = qEnvironmentVariable("KYX_REPORT_PDF");
    if (folder.isEmpty() || !pages)
        return;
    QDir().mkpath(folder);
    kyx::report::WritePdf(*pages, QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

} // namespace rpttest
