// The VIN decoder facade: web first, a lasting switch to the local decoder, never another VIN's data.
#include "Lib/vehicle/uVEVorizovezod.h"

#include "VinFakes.h"

#include <gtest/gtest.h>

namespace
{

const QString Camry = QStringLiteral("4T1BF1FK2CU500000");
const QString Honda = QStringLiteral("1HGCM82633A004352");

struct Facade {
    vintest::ScriptedVinService service;
    TVINExplosion local{vintest::VpicFile()};
    TXoqVINExplosion web;
    // Declared last because it takes the addresses of the three members above: they are built
    // before it and destroyed after it.
    std::unique_ptr<TActiveVinExplosion> facade = std::make_unique<TActiveVinExplosion>(&local, &web, &service);
};

} // namespace

TEST(uVEVorizovezod, SuccessWithEmptyErrorIsACompleteDecode)
{
    Facade f;
    f.service.answers.push_back(vintest::ScriptedVinService::Decoded("HONDA", "2003", "2D"));
    // The blanks around the VIN are trimmed before the service is asked, so the padded and the
    // plain form count as the same VIN further down.
    f.facade->SetVIN(QStringLiteral("  ") + Honda + QStringLiteral(" "));
    EXPECT_EQ(f.service.asked, QStringList{Honda});
    EXPECT_TRUE(f.facade->CompletelyValid());
    // The scripted reply leaves VINError empty; with status "0" that is turned into VINNoError.
    EXPECT_EQ(f.web.VINError, VINNoError);
    EXPECT_EQ(f.facade->Make(), "HONDA");
    EXPECT_EQ(f.facade->ActiveExploder(), veVevorizovezod);
    EXPECT_EQ(f.facade->getVinExplosionPoweredBy(), "VIN Explosion powered by Vevorizovezod");
    // The same VIN again: one service call.
    f.facade->SetVIN(Honda);
    EXPECT_EQ(f.service.asked.size(), 1);
}

TEST(uVEVorizovezod, FailureIsNotCachedAndKeepsTheWebService)
{
    Facade f;
    TVinWebAnswer failed{QStringLiteral("1"), {}};
    // This field is set to show that a failed answer still hands on what its reply carried,
    // although no vehicle was decoded.
    failed.Reply.TicketStatus = QStringLiteral("VALID");
    f.service.answers.push_back(failed);
    f.facade->SetVIN(Honda);
    EXPECT_FALSE(f.facade->CompletelyValid());
    EXPECT_EQ(f.web.Decoder().VinInfo().ErrorMessage, "ERROR");
    EXPECT_EQ(f.web.VINError, "Unable to collect VIN information");
    EXPECT_EQ(f.web.Decoder().VinInfo().TicketStatus, "VALID");
    // Status "1" fails this one VIN but does not switch decoders, unlike status "3" in the next
    // test.
    EXPECT_EQ(f.facade->ActiveExploder(), veVevorizovezod);
    // A transient failure: the same VIN asks again.
    f.service.answers.push_back(vintest::ScriptedVinService::Decoded("HONDA", "2003", "2D"));
    f.facade->SetVIN(Honda);
    EXPECT_EQ(f.service.asked.size(), 2);
    EXPECT_TRUE(f.facade->CompletelyValid());
}

TEST(uVEVorizovezod, SwitchToLocalDecoderAnswersTheNewVinNotThePreviousOne)
{
    // status "3" or a failed call: the local decoder takes over for good and decodes this very VIN.
    for (const char* status : {"3", "throw"}) {
        SCOPED_TRACE(status);
        Facade f;
        f.service.answers.push_back(vintest::ScriptedVinService::Decoded("HONDA", "2003", "2D"));
        f.facade->SetVIN(Honda);
        // If the facade only switched over and read the local decoder's present values, it would
        // report this Honda for the Camry. It has to pass the new VIN on first.
        f.local.SetVIN(Honda); // the local decoder last saw the previous vehicle
        f.service.answers.push_back({QString::fromLatin1(status), {}});
        f.facade->SetVIN(Camry);
        EXPECT_EQ(f.facade->ActiveExploder(), vePolk);
        EXPECT_EQ(f.facade->Make(), "TOYOT");
        // The local decoder gives the year in two digits, while the scripted web replies use four.
        EXPECT_EQ(f.facade->Year(), "12");
        EXPECT_TRUE(f.facade->CompletelyValid());
        EXPECT_EQ(f.facade->getVinExplosionPoweredBy(), "VIN Explosion powered by Polk");
        f.facade->SetVIN(Honda); // later decodes stay local
        // The two calls are the first Honda and the Camry. The second Honda went to the local
        // decoder, or the count would be 3.
        EXPECT_EQ(f.service.asked.size(), 2);
        EXPECT_EQ(f.facade->Make(), "HONDA");
    }
}

// A null service selects the local decoder at construction, before a VIN is set.
TEST(uVEVorizovezod, WithoutAWebServiceTheLocalDecoderIsActive)
{
    TVINExplosion local(vintest::VpicFile());
    TXoqVINExplosion web;
    TActiveVinExplosion facade(&local, &web, nullptr);
    EXPECT_EQ(facade.ActiveExploder(), vePolk);
    facade.SetVIN(Camry);
    EXPECT_EQ(facade.Make(), "TOYOT");
}

TEST(uVEVorizovezod, ServiceAnswerWithAnotherVinJudgesThatVinsCheckDigit)
{
    Facade f;
    auto answer = vintest::ScriptedVinService::Decoded("HONDA", "2003", "2D");
    // The scripted service fills in the asked VIN only when the reply has none, so this one stays.
    // Its weighted sum is 311, which leaves 3 when divided by 11, and the 4 in ninth place fails.
    answer.Reply.VIN = QStringLiteral("1HGCM82643A004352"); // wrong check digit
    f.service.answers.push_back(answer);
    f.facade->SetVIN(Honda);
    EXPECT_FALSE(f.facade->CheckSumValid());
}
