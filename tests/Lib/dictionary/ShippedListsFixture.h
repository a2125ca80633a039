#pragma once
// A first start over the files shipped beside the program, with the shipped lookup lists and rule profiles loaded:
// what a fresh installation offers in its lists, read without a screen.
#include "DictionaryFixture.h"
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVSessionQueryRunner.h"
#include "support/TestClock.h"

namespace ddtest
{

class ShippedListsFixture : public DictionaryFixture
{
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        QFile::remove(folders.TblsPath + QStringLiteral("ddTables.csv"));
        QFile::remove(folders.TblsPath + QStringLiteral("ddFields.csv"));
        folders.ShippedPath = kyxtest::programDir();
        ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
        CDVErrorLog::Instance().Reset(logDir.path(), kyxtest::kSetMoment.date());
        listSession.OpenDatabase(kyx::db::Session::dbTbls, folders.TblsPath);
        listSession.OpenDatabase(kyx::db::Session::dbData, folders.DataPath);
        lists.SetQueryRunner(&runner);
        lists.SetQueryFileName(kyxtest::programDir() + QStringLiteral("/CDVQuery.Txt"));
        scheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
    }
    void TearDown() override { CDVErrorLog::Instance().Reset(QString(), kyx::Today()); }

    kyxtest::ScratchDir logDir;
    kyx::db::Session listSession{QStringLiteral("shipped-lists")};
    CDVSessionQueryRunner runner{&listSession};
    TCDVComboItemList lists;
    TCDVScheme scheme;
};

} // namespace ddtest
