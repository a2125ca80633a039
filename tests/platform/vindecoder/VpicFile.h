#pragma once
// The public vPIC data beside the program (scripts/fetch_vpic.sh fetches it; CI runs that script). Tests that
// need it fail when it is missing: a decoder test that skipped would hide a broken setup.
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kyxtest
{

inline QString VpicFile()
{
    const QString path = QDir(programDir()).filePath(QStringLiteral("vpic/vpic.lite.db"));
    EXPECT_TRUE(QFileInfo(path).isFile()) << "the vPIC data file is missing: " << path.toStdString()
                                          << " (run scripts/fetch_vpic.sh, then build)";
    return path;
}

} // namespace kyxtest
