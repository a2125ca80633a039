// A workstation whose VIN web service is not set up, or is down, decodes VINs from the local data: the real
// web-service library, the gateway and the decoder facade together, with no message box for the clerk.
#include "Lib/vehicle/uVEVorizovezod.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include "WebFakes.h"
#include "hostsim/HostSimProcess.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kyx;

namespace
{

const QString Camry = QStringLiteral("4T1BF1FK2CU500000");
const QString Honda = QStringLiteral("1HGCM82633A004352");

QString VpicFile()
{
    return QDir(kyxtest::programDir()).filePath(QStringLiteral("vpic/vpic.lite.db"));
}

class VinWebFallback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(VpicFile()).isFile()) << VpicFile().toStdString();
        TDialogService::Instance().Reset();
        TDialogService::Instance().SetUnansweredHandler(
            [](const QString& d) { ADD_FAILURE() << "the clerk was told: " << d.toStdString(); });
    }
    void TearDown() override
    {
        TDialogService::Instance().SetUnansweredHandler({});
        TDialogService::Instance().Reset();
    }

    wstest::FakeCredentials library;
};

} // namespace

TEST_F(VinWebFallback, WithoutAnAddressOrWithTheServiceDownTheLocalDataDecodes)
{
    struct Case {
        const char* name;
        QString baseUrl;
    };
    const Case cases[] = {
        {"no web-service address", QString()},
        {"web port closed",
         QStringLiteral("http://127.0.0.1:%1").arg(kyxtest::HostSimProcess::deadPort())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pelkrin web(PelkrinConfig{c.baseUrl, 2000});
        TWebServiceGateway gateway(web, library);
        TVINExplosion local(VpicFile());
        TXoqVINExplosion webDecoder;
        TActiveVinExplosion facade(&local, &webDecoder, &gateway.VinService());
        ASSERT_EQ(facade.ActiveExploder(), veVevorizovezod);
        facade.SetVIN(Camry);
        EXPECT_EQ(facade.ActiveExploder(), vePolk);
        EXPECT_EQ(facade.Make(), "TOYOT");
        EXPECT_TRUE(facade.CompletelyValid());
        facade.SetVIN(Honda); // the choice lasts: the service is not asked again
        EXPECT_EQ(facade.Make(), "HONDA");
        EXPECT_EQ(facade.getVinExplosionPoweredBy(), "VIN Explosion powered by Polk");
    }
}

// A service that answers, but with a failure, is still the clerk's business: he reads its reason.
TEST_F(VinWebFallback, AnAnsweredFailureKeepsTheWebServiceAndTellsTheClerk)
{
    wstest::ScriptedWeb web;
    web.vin = {[](TVinParams& p) {
        p.FResult = false;
        p.FMessage_ = QStringLiteral("VIN NOT DECODABLE");
        return wstest::Ok();
    }};
    TWebServiceGateway gateway(web, library);
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("VIN NOT DECODABLE"));
    TVINExplosion local(VpicFile());
    TXoqVINExplosion webDecoder;
    TActiveVinExplosion facade(&local, &webDecoder, &gateway.VinService());
    facade.SetVIN(Camry);
    EXPECT_EQ(facade.ActiveExploder(), veVevorizovezod);
    EXPECT_FALSE(facade.CompletelyValid());
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}
