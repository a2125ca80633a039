// The transaction tables around exclusive work: closing disconnects the company database and every dataset on
// it; opening connects it to the given company folder first and then opens the live and archive tables.
#include "admin/uSessionTables.h"

#include "../platform/db/DbTestFixture.h"
#include "../processing/records/RecordTables.h"
#include "platform/db/Dataset.h"
#include "processing/udmProcess.h"

#include <gtest/gtest.h>

namespace
{

using kyx::db::Session;

class SessionTablesTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        kyxtest::createProcessTables(*session);
        process = std::make_unique<TdmProcess>(session.get());
    }
    void TearDown() override { process.reset(); }
    std::unique_ptr<TdmProcess> process;
};

TEST_F(SessionTablesTest, ClosingDisconnectsTheCompanyAndOpeningFollowsTheFolderGiven)
{
    OpenRegTable(*process, *session, company, true);
    OpenInqTable(*process, *session, company, true);
    EXPECT_TRUE(process->RegTable()->Active());
    EXPECT_TRUE(process->RegPgTable()->Active());
    EXPECT_TRUE(process->InqTable()->Active());
    EXPECT_TRUE(process->InqArchTable()->Active());

    OpenRegTable(*process, *session, company, false);
    EXPECT_FALSE(session->IsOpen(Session::dbCompany));
    EXPECT_FALSE(process->RegTable()->Active());
    EXPECT_FALSE(process->InqTable()->Active()); // every dataset of the company database went with it

    // A second company folder without the tables: the company database follows it, the tables cannot open.
    const QString other = dir.file(QStringLiteral("DATA/Company 2"));
    QDir().mkpath(other);
    EXPECT_ANY_THROW(OpenRegTable(*process, *session, other, true));
    EXPECT_TRUE(session->IsOpen(Session::dbCompany));
    EXPECT_FALSE(process->RegTable()->Active());
    OpenInqTable(*process, *session, company, true);
    EXPECT_TRUE(process->InqTable()->Active());
}

} // namespace

namespace
{

TEST_F(SessionTablesTest, TheDataDatabaseClosesAloneAndComesBackOnItsFolder)
{
    CreatePeople(*session);
    OpenRegTable(*process, *session, company, true);
    OpenDataTable(*session, data, false);
    EXPECT_FALSE(session->IsOpen(Session::dbData));
    EXPECT_TRUE(session->IsOpen(Session::dbCompany));
    EXPECT_TRUE(process->RegTable()->Active()); // the registrations stay open
    OpenDataTable(*session, data, false); // closing twice is harmless
    OpenDataTable(*session, data, true);
    EXPECT_TRUE(session->TableExists(Session::dbData, QStringLiteral("People.db")));
    EXPECT_TRUE(process->RegTable()->Active());
}

} // namespace
