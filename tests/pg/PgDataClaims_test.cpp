// The claims a workstation holds on the server's data while it is signed on to a company, and that a restore takes
// alone (framework/DataClaims.h): a restore replaces the shared data with the company's, so it is refused while
// another workstation is signed on to any company, and the restoring workstation's own sign-on does not stand in
// its way.
#include "framework/DataClaims.h"
#include "platform/db/Session.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <gtest/gtest.h>
#include <memory>

namespace
{

// A workstation's data connection, its claim session and its sign-on.
struct ClaimingWorkstation {
    explicit ClaimingWorkstation(const kyx::db::PgConnectionOptions& server)
        : data(std::make_unique<kyx::db::Session>(std::make_unique<kyx::db::PgEngine>(server))),
          claims(std::make_unique<kyx::db::ClaimSession>(*data)), signOn([this] { return claims.get(); })
    {
    }
    std::unique_ptr<kyx::db::Session> data;
    std::unique_ptr<kyx::db::ClaimSession> claims;
    TDataSignOn signOn;
};

TEST(PgDataClaims, ARestoreIsRefusedWhileAnotherWorkstationIsSignedOnToAnyCompany)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("dataclaims")));
    const kyx::db::PgConnectionOptions server = cluster->Options(QStringLiteral("dataclaims"));
    const QString thisProcess =
        QStringLiteral("%1 (process %2)").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid());
    const struct {
        const char* what;
        int otherCompany; // 0: the other workstation is not signed on
        bool refused;
    } cases[] = {
        {"signed on to the company restored", 1, true},
        {"signed on to another company, whose shared data the restore replaces", 2, true},
        {"not signed on", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClaimingWorkstation restoring(server), other(server);
        QString why;
        ASSERT_TRUE(restoring.signOn.SignOn(1, why)) << why.toStdString();
        if (c.otherCompany > 0) {
            ASSERT_TRUE(other.signOn.SignOn(c.otherCompany, why)) << why.toStdString();
        }
        TDataAlone alone(*restoring.claims);
        EXPECT_EQ(alone.Take(1, why), !c.refused);
        EXPECT_EQ(why, QString());
        EXPECT_EQ(alone.Others(), c.refused ? QStringList{thisProcess} : QStringList());
        EXPECT_EQ(alone.StillHeld(), !c.refused);
    }
}

} // namespace
