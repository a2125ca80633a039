// Decoding real VINs from the public vPIC data: make, model year and body class as the data give them.
#include "platform/vindecoder/VpicDatabase.h"

#include "VpicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kyx::vin;

namespace
{

// One VIN and what decode should give for it. An empty model or bodyClass means that value is not
// compared. Make and year are compared in each case, so a refused VIN must come back with an empty
// make and year 0.
struct CaseVpicDatabase {
    const char* vin;
    VpicFailure failure;
    const char* make;
    int year;
    const char* model;
    const char* bodyClass;
};

class VpicDatabaseTest : public ::testing::Test
{
protected:
    // The database is opened once and shared by the tests of this fixture through the static
    // pointer. They may only decode with it, since a test that replaced or deleted it would break
    // the ones that run after it.
    static void SetUpTestSuite() { db = new VpicDatabase(kyxtest::VpicFile()); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    static VpicDatabase* db;
};
VpicDatabase* VpicDatabaseTest::db = nullptr;

} // namespace

TEST_F(VpicDatabaseTest, DecodesRealVinsAsThePublicDataGiveThem)
{
    ASSERT_TRUE(db->available()) << db->unavailableReason().toStdString();
    const CaseVpicDatabase cases[] = {
        {"1HGCM82633A004352", VpicFailure::None, "HONDA", 2003, "Accord", "Coupe"},
        {"1FTFW1ET9DFC10312", VpicFailure::None, "FORD", 2013, "F-150", "Pickup"},
        {"3FADP4BJ5BM113913", VpicFailure::None, "FORD", 2011, "Fiesta", ""},
        {"1G1ZT53826F109149", VpicFailure::None, "CHEVROLET", 2006, "Malibu", ""},
        {"1GNEK13ZX3R298984", VpicFailure::None, "CHEVROLET", 2003, "Tahoe", ""},
        {"JH4KA7561PC008269", VpicFailure::None, "ACURA", 1993, "Legend", ""},
        {"4T1BF1FK2CU500000", VpicFailure::None, "TOYOTA", 2012, "Camry", "Sedan/Saloon"},
        {"1HD1FCW106Y600000", VpicFailure::None, "HARLEY-DAVIDSON", 2006, "", ""},
        // A wrong check digit does not stop the data from naming the vehicle (the flags tell the rest).
        {"1FTFW1ET5DFC10312", VpicFailure::None, "FORD", 2013, "F-150", "Pickup"},
        {"124379N123456", VpicFailure::WrongLength, "", 0, "", ""},      // a 1969 serial number
        {"1HGCM82633A0O4352", VpicFailure::BadCharacter, "", 0, "", ""}, // letter O
        {"1HGCM8I633A004352", VpicFailure::BadCharacter, "", 0, "", ""}, // letter I
        {"1hgcm82633a004352", VpicFailure::BadCharacter, "", 0, "", ""}, // lower case
        {"11111111111111111", VpicFailure::UnknownMaker, "", 0, "", ""},
    };
    for (const CaseVpicDatabase& c : cases) {
        SCOPED_TRACE(c.vin);
        const VpicResult r = db->decode(QString::fromLatin1(c.vin));
        EXPECT_EQ(int(r.failure), int(c.failure));
        // The make is compared in upper case, so the data may spell it Honda or HONDA. Model and
        // body class must match letter for letter.
        EXPECT_EQ(r.vehicle.make.toUpper().toStdString(), c.make);
        EXPECT_EQ(r.vehicle.modelYear, c.year);
        if (*c.model) {
            EXPECT_EQ(r.vehicle.model.toStdString(), c.model);
        }
        if (*c.bodyClass) {
            EXPECT_EQ(r.vehicle.bodyClass.toStdString(), c.bodyClass);
        }
    }
}

TEST_F(VpicDatabaseTest, MotorcycleAndBusCarryTheirVehicleTypes)
{
    EXPECT_EQ(db->decode(QStringLiteral("1HD1FCW106Y600000")).vehicle.vehicleTypeId, 1);
    // Position 10 of this VIN is K, the code for 1989 and for 2019, so the expected 1989 also
    // checks which year of the pair decode settles on.
    const VpicResult bus = db->decode(QStringLiteral("1M8GDM9AXKP042788"));
    EXPECT_EQ(bus.vehicle.modelYear, 1989);
    EXPECT_EQ(bus.vehicle.vehicleTypeId, 5);
}

TEST(VpicDatabase, ModelYearCodesRunInThirtyYearCycles)
{
    // Each code stands for two years 30 apart. The letters without I, O, Q, U and Z run from A =
    // 1980 to Y = 2000, which makes 21 codes, and the digits 1 to 9 go on from 2001 to 2009. A
    // then starts again at 2010.
    EXPECT_EQ(VpicDatabase::modelYearCandidates(u'A'), (QList<int>{1980, 2010}));
    EXPECT_EQ(VpicDatabase::modelYearCandidates(u'Y'), (QList<int>{2000, 2030}));
    EXPECT_EQ(VpicDatabase::modelYearCandidates(u'1'), (QList<int>{2001, 2031}));
    EXPECT_EQ(VpicDatabase::modelYearCandidates(u'9'), (QList<int>{2009, 2039}));
    EXPECT_TRUE(VpicDatabase::modelYearCandidates(u'U').isEmpty()); // U, Z and 0 are no year codes
    EXPECT_TRUE(VpicDatabase::modelYearCandidates(u'0').isEmpty());
}

TEST(VpicDatabase, WithoutTheDataFileNothingIsDecoded)
{
    kyxtest::ScratchDir dir;
    VpicDatabase db(dir.file(QStringLiteral("none.db")));
    EXPECT_FALSE(db.available());
    EXPECT_FALSE(db.unavailableReason().isEmpty());
    const VpicResult r = db.decode(QStringLiteral("1HGCM82633A004352"));
    EXPECT_EQ(r.failure, VpicFailure::NotAvailable);
    EXPECT_TRUE(r.vehicle.make.isEmpty());
}

namespace
{

// Runs the statements on a new database file and returns its path. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value. Closing the connection matters for the
// write-ahead-log test: the last connection to close folds the log into the file and removes the
// files beside it.
QString SqliteFile(const kyxtest::ScratchDir& dir, const QString& name, const char* sql)
{
    const QString path = dir.file(name);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    return path;
}

QByteArray BytesVpicDatabase(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A file that is there but is no usable VIN data is told apart from a missing one, and decodes nothing.
TEST(VpicDatabase, AFileWithoutVinDataIsNotUsed)
{
    kyxtest::ScratchDir dir;
    // The cut file starts with SQLite's 16-byte mark: 15 characters and a zero byte, which has to
    // be appended by itself because the literal ends before it. The last row has the Wmi table but
    // no rows in it, and that still counts as no data.
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.file(QStringLiteral("absent.db")), "is missing"},
        {dir.path(), "is missing"}, // a folder
        {dir.write(QStringLiteral("empty.db"), {}), "holds no VIN data"},
        {dir.write(QStringLiteral("damaged.db"), QByteArray(4096, '\x5a')), "holds no VIN data"},
        {dir.write(QStringLiteral("cut.db"), QByteArray("SQLite format 3").append('\0').append(100, '\xff')),
         "holds no VIN data"},
        {SqliteFile(dir, QStringLiteral("other.db"), "create table Other (Id integer)"), "holds no VIN data"},
        {SqliteFile(dir, QStringLiteral("emptywmi.db"), "create table Wmi (Id integer, Wmi text)"), "holds no VIN data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Read before the database object is made, so that the comparison at the end covers both
        // its opening and the decode. A folder has no bytes to compare.
        const QByteArray before = QFileInfo(c.path).isFile() ? BytesVpicDatabase(c.path) : QByteArray();
        VpicDatabase db(c.path);
        EXPECT_FALSE(db.available());
        EXPECT_TRUE(db.unavailableReason().contains(QString::fromUtf8(c.reason))) << db.unavailableReason().toStdString();
        EXPECT_TRUE(db.unavailableReason().contains(c.path));
        EXPECT_EQ(db.decode(QStringLiteral("1HGCM82633A004352")).failure, VpicFailure::NotAvailable);
        if (QFileInfo(c.path).isFile()) {
            EXPECT_EQ(BytesVpicDatabase(c.path), before) << "the data file is only read";
        }
    }
}

// The data are read where they lie, whatever else holds the file and whether or not the folder may be written:
// in write-ahead-log form SQLite would otherwise make shared-memory and log files beside them and lock them.
TEST(VpicDatabase, TheDataAreReadWithoutLocksOrFilesBesideThem)
{
    kyxtest::ScratchDir scratch;
    // A folder whose name SQLite's file addresses would misread, and where no file can be made beside the data.
    const QString folder = scratch.file(QStringLiteral("odd ?#% name"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = SqliteFile(scratch, QStringLiteral("odd ?#% name/vpic.lite.db"),
                                    "pragma journal_mode = wal; create table Wmi (Id integer, Wmi text);"
                                    "insert into Wmi values (1, '1HG')");
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Only the data file may be left at this point. A leftover log or shared-memory file would
    // make the mkdir calls below fail.
    ASSERT_EQ(before, QStringList{QStringLiteral("vpic.lite.db")});
    // Folders under these two names keep SQLite from making its own files there. A reader that
    // needed them could not open the data, so available() below shows that it does without.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("vpic.lite.db-shm")));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("vpic.lite.db-wal")));
    {
        VpicDatabase db(path);
        EXPECT_TRUE(db.available()) << db.unavailableReason().toStdString();
    }
    // The inner block has already closed the database. The two names must be free again before the
    // holder opens the file, because its write in write-ahead-log form needs a real log.
    ASSERT_TRUE(QDir(folder).rmdir(QStringLiteral("vpic.lite.db-shm")));
    ASSERT_TRUE(QDir(folder).rmdir(QStringLiteral("vpic.lite.db-wal")));

    // Another program holds the file locked against readers.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
    // The insert is left uncommitted, so the exclusive lock is still held while the second
    // VpicDatabase opens the file. The rollback further down drops the row again.
    ASSERT_EQ(sqlite3_exec(holder, "pragma locking_mode = exclusive; begin exclusive; insert into Wmi values (2, '4T1')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        VpicDatabase db(path);
        EXPECT_TRUE(db.available()) << db.unavailableReason().toStdString();
    }
    sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

