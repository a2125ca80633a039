// The temporary inquiry of a title preload never outlives the preload, whichever way it ends.
#include "screens/rules/TitlePreload.h"

#include "Lib/encryption/CDVEncBase.h"
#include "platform/ui/DialogService.h"
#include "processing/records/RecordTables.h"
#include "processing/records/udmProcess.h"

#include <gtest/gtest.h>

namespace
{
// Runs title preloads against a throwaway company database and counts what stays in the inquiry
// table. The tables must exist before tblInq opens, and process is declared last so that it is
// destroyed before the session it was given. The dialog service is shared, so TearDown clears the
// handler set here.
class TitlePreloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(kyx::db::Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        process = std::make_unique<TdmProcess>(&session);
        process->tblInq->Open();
        TDialogService::Instance().Reset();
        TDialogService::Instance().SetUnansweredHandler([](const QString&) {});
    }
    void TearDown() override { TDialogService::Instance().SetUnansweredHandler({}); }

    kyxtest::ScratchDir dir;
    kyx::db::Session session;
    std::unique_ptr<TdmProcess> process;
};
} // namespace

TEST_F(TitlePreloadTest, NothingIsAskedWithoutTitleOrVin)
{
    // A title number of one space counts as missing, just like an empty one.
    EXPECT_FALSE(RunTitlePreload(*process, {"10000001", " ", "", "", false}));
    EXPECT_EQ(process->tblInq->RecordCount(), 0);
}

TEST_F(TitlePreloadTest, TheTemporaryInquiryIsRemovedAlsoWhenTheInquiryFails)
{
    for (const TTitlePreloadRequest& request :
         {TTitlePreloadRequest{"10000001", "12345678", "", "12", true},
          TTitlePreloadRequest{"10000001", "", "1HGCM82633A004352", "", false}}) {
        try {
            RunTitlePreload(*process, request);
        } catch (const std::exception&) {
            // No host here: the inquiry or its exchange fails; what matters is what stays behind.
        }
        // Read again first, so the count comes from the table as stored.
        process->tblInq->Refresh();
        EXPECT_EQ(process->tblInq->RecordCount(), 0) << request.TitleNumber.toStdString();
        // A row begun but never posted would show here, not among the stored rows.
        EXPECT_NE(process->tblInq->State(), kyx::db::dsInsert);
    }
}
