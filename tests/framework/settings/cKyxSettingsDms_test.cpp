/*
 * Checks how TKyxSettings saves, loads and deletes a company's DMS code with its enterprise and
 * store ids. The saves write the ids to the company's section of the workstation INI. The full
 * save and the one with an extension also write them to XOCONFIGDUQ.INI, in a section named after
 * company and DMS code, which is where LoadDUQConfigData looks. The full save stores its five
 * flags for QEL only. A save whose write fails answers false.
 */
#include "WorkstationFixture.h"
#include "framework/cKyxSettings.h"

#include <QFile>

namespace
{

class DmsIdsTest : public WorkstationFixture
{
protected:
    QString duqPath() const { return dir.file(QStringLiteral("common/XOQKYX/XOCONFIGDUQ.INI")); }
    kyx::IniFile duq() const { return kyx::IniFile(duqPath()); }
    // Writes the five flags straight to the file, past the settings object, so that a test knows
    // what was stored before the save it checks.
    void storeFlags(bool value)
    {
        for (const char* key : {"OdometerStatus", "CashPrice", "TotalTrades", "Tax1Base", "TotalTaxableFees"})
            ini().writeBool(u"C1", QString::fromUtf8(key), value);
    }
    // True only when all five flags read as the value. allFlags(false) is not the opposite of
    // allFlags(true): a mixture answers false to both.
    bool allFlags(bool value)
    {
        return settings.GetOdometer(QStringLiteral("C1")) == value &&
               settings.GetCashPrice(QStringLiteral("C1")) == value &&
               settings.GetTotalTrades(QStringLiteral("C1")) == value &&
               settings.GetTax1Base(QStringLiteral("C1")) == value &&
               settings.GetTotalTaxableFees(QStringLiteral("C1")) == value;
    }
    TKyxSettings settings;
};

} // namespace

TEST_F(DmsIdsTest, TheFullSaveWritesBothFilesAndTheFlagsOfQelOnly)
{
    // The flags start as true, so reading false afterwards proves that the save wrote them and
    // that no default was answered.
    storeFlags(true);
    ASSERT_TRUE(settings.SaveDUQConfigValues(QStringLiteral("C1"), QStringLiteral("QEL"), QStringLiteral("E9"),
                                             QStringLiteral("S7"), false, false, false, false, false));
    EXPECT_EQ(settings.GetDUQDMS(QStringLiteral("C1")), QStringLiteral("QEL"));
    EXPECT_EQ(settings.GetEnterpriseID(QStringLiteral("C1")), QStringLiteral("E9"));
    EXPECT_EQ(settings.GetStoreID(QStringLiteral("C1")), QStringLiteral("S7"));
    EXPECT_TRUE(allFlags(false));
    // The section name is the company and the DMS code joined, C1 and QEL, and it holds nothing
    // but the two ids.
    EXPECT_EQ(duq().readSectionValues(u"C1QEL"), (QStringList{QStringLiteral("Ent=E9"), QStringLiteral("Store=S7")}));

    // Another DMS, also "qel" in other case: the flags keep their stored values.
    for (const char* dms : {"qel", "ADP"}) {
        // The flags passed are true while false is stored from the QEL save, so a single flag
        // written here would show.
        ASSERT_TRUE(settings.SaveDUQConfigValues(QStringLiteral("C1"), QString::fromUtf8(dms), QStringLiteral("E"),
                                                 QStringLiteral("S"), true, true, true, true, true));
        EXPECT_TRUE(allFlags(false)) << dms;
    }
}

TEST_F(DmsIdsTest, ABlankDmsWritesOnlyTheWorkstationIni)
{
    ASSERT_TRUE(settings.SaveDUQConfigValues(QStringLiteral("C1"), QStringLiteral("  "), QStringLiteral("E9"),
                                             QStringLiteral("S7"), true, true, true, true, true));
    // Two blanks are stored as an empty text. The key is there with nothing behind it, which is
    // not the nullopt of a missing key.
    EXPECT_EQ(stored(QStringLiteral("DUQIMPDMS"), QStringLiteral("C1")), QStringLiteral(""));
    EXPECT_EQ(settings.GetEnterpriseID(QStringLiteral("C1")), QStringLiteral("E9"));
    EXPECT_EQ(settings.GetStoreID(QStringLiteral("C1")), QStringLiteral("S7"));
    // Sections of this file are named by DMS code, and without a code the file is not even
    // created.
    EXPECT_FALSE(QFile::exists(duqPath()));
}

TEST_F(DmsIdsTest, TheShortSavesAndTheLoadShareOneSection)
{
    ASSERT_TRUE(settings.SaveDUQConfigValues(QStringLiteral("C1"), QStringLiteral("RR"), QStringLiteral("E1"),
                                             QStringLiteral("S1")));
    EXPECT_EQ(settings.GetDUQDMS(QStringLiteral("C1")), QStringLiteral("RR"));
    EXPECT_FALSE(QFile::exists(duqPath())); // the four-argument save writes the workstation INI only

    ASSERT_TRUE(settings.SaveDUQConfigValues(QStringLiteral("C1"), QStringLiteral("RR"), QStringLiteral("E2"),
                                             QStringLiteral("S2"), QStringLiteral("X25")));
    EXPECT_EQ(settings.GetDUQDMSExtn(QStringLiteral("C1")), QStringLiteral("X25"));
    // Saved with an extension, found by the DMS code.
    QString ent, store;
    settings.LoadDUQConfigData(QStringLiteral("C1"), QStringLiteral("RR"), ent, store);
    EXPECT_EQ(ent, QStringLiteral("E2"));
    EXPECT_EQ(store, QStringLiteral("S2"));
    // X25 takes no part in the section name. The load is not given the extension, so it could not
    // find a section named with it.
    EXPECT_TRUE(duq().readSections() == QStringList{QStringLiteral("C1RR")});

    settings.DeleteDUQConfigData(QStringLiteral("C1"), QStringLiteral("RR"));
    // ent and store still hold E2 and S2 from the load before, so empty answers show that a load
    // that finds nothing clears them and does not leave them as they were.
    settings.LoadDUQConfigData(QStringLiteral("C1"), QStringLiteral("RR"), ent, store);
    EXPECT_TRUE(ent.isEmpty());
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(DmsIdsTest, LoadingFromNoFileGivesEmptyIds)
{
    // Filled beforehand, so that the test also fails if the load leaves the two untouched when
    // there is no file.
    QString ent = QStringLiteral("x"), store = QStringLiteral("y");
    settings.LoadDUQConfigData(QStringLiteral("C1"), QStringLiteral("QEL"), ent, store);
    EXPECT_TRUE(ent.isEmpty());
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(DmsIdsTest, AFailedWriteMakesTheSaveReturnFalse)
{
    // The shared INI object must go first, or the saves could still write to the scratch folder it
    // was made for.
    ReleaseConfigINI();
    qputenv("KYX_COMMON_APPDATA", "/proc/kyx-no-such");
    // The IniError that ConfigINI() lets through to its caller does not leave these saves. Each of
    // the three forms turns the failure into false, so the return value is the only sign that the
    // ids were not stored.
    EXPECT_FALSE(settings.SaveDUQConfigValues(QStringLiteral("C1"), QStringLiteral("QEL"), QStringLiteral("E"),
                                              QStringLiteral("S"), true, true, true, true, true));
    EXPECT_FALSE(settings.SaveDUQConfigValues(QStringLiteral("C1"), QStringLiteral("QEL"), QStringLiteral("E"),
                                              QStringLiteral("S")));
    EXPECT_FALSE(settings.SaveDUQConfigValues(QStringLiteral("C1"), QStringLiteral("QEL"), QStringLiteral("E"),
                                              QStringLiteral("S"), QStringLiteral("X")));
}
