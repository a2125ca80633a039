#pragma once
// A workstation of its own per test: the common application-data folder in a scratch folder and the program
// posing as XOQKYX, so the workstation INI is <scratch>/common/XOQKYX/XOCONFIG.INI.
#include "framework/cAppFolders.h"
#include "framework/cIniFiles.h"
#include "platform/ini/IniFile.h"
#include "support/TestSupport.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <ostream>

// Failure messages show a QVariant as its text.
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << value.typeName() << "(" << value.toString().toStdString() << ")";
}

class WorkstationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("KYX_COMMON_APPDATA", dir.file(QStringLiteral("common")).toLocal8Bit());
        SetProgramFilePath(dir.file(QStringLiteral("program/XOQKYX")));
        ReleaseConfigINI();
    }
    void TearDown() override
    {
        ReleaseConfigINI();
        qunsetenv("KYX_COMMON_APPDATA");
        SetProgramFilePath({});
    }

    QString iniPath() const { return dir.file(QStringLiteral("common/XOQKYX/XOCONFIG.INI")); }
    kyx::IniFile ini() const { return kyx::IniFile(iniPath()); }
    void writeIni(const QByteArray& bytes) const { dir.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"), bytes); }
    QByteArray iniBytes() const { return dir.read(QStringLiteral("common/XOQKYX/XOCONFIG.INI")); }
    // The raw text of one key, nullopt when missing.
    std::optional<QString> stored(const QString& key, const QString& section = QStringLiteral("APPLICATION")) const
    {
        return ini().readValue(section, key);
    }

    kyxtest::ScratchDir dir;
};
