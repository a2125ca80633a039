// ZIP and VIN explosion of the shared data module over a small reference-table fixture.
#include "Lib/ddv/uDMDDV.h"

#include "../ddv/DDVFixture.h"
#include "../engine/EngineFixture.h"
#include "VinFakes.h"
#include "Lib/validation/CDVVinAnswer.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using kyx::db::Session;

namespace
{

void Exec(Session& s, const QString& sql)
{
    kyx::db::Query q(&s, Session::dbTbls, sql);
    q.ExecSQL();
}

void CreateReferenceTables(Session& s)
{
    using namespace kyx::db;
    CreateTable(s, Session::dbTbls, "ZipCodes.db",
                {{"zipcode", ftString, 5, true}, {"city", ftString, 30, false}, {"state", ftString, 2, false},
                 {"county", ftString, 30, false}, {"zipseq", ftInteger, 0, false}},
                {});
    CreateTable(s, Session::dbTbls, "Lookup.db",
                {{"TableName", ftString, 20, true}, {"Code", ftString, 20, true}, {"Description", ftString, 60, false}},
                {});
    CreateTable(s, Session::dbTbls, "CITYLOOKUP.db",
                {{"City", ftString, 30, false}, {"ZipCode", ftString, 5, false}, {"CityLookUp", ftString, 30, false}},
                {});
    CreateTable(s, Session::dbTbls, "Make.db",
                {{"DMVMakeCode", ftString, 4, false}, {"FullName", ftString, 30, false},
                 {"PolkMakeCode", ftString, 10, false}},
                {});
    CreateTable(s, Session::dbTbls, "Body.db",
                {{"PABodyCode", ftString, 4, false}, {"PABodyDesc", ftString, 30, false},
                 {"PolkBodyCode", ftString, 10, false}},
                {});
    Exec(s, "insert into ZipCodes values ('17101','HARRISBURG','PA','DAUPHIN',1),"
            "('19464','POTTSTOWN','PA','MONTGOMERY',1),('19464','pottstown','PA','CHESTER',2),"
            "('19464','SANATOGA','PA','MONTGOMERY',3),('08540','PRINCETON','NJ','MERCER',1),"
            "('15001','ALIQUIPPA','PA','BEAVER',1),('15001','WEST ALIQUIPPA','PA','BEAVER',2),"
            "('16001','BUTLER','PA','BUTLER',1),('16001','MEADOWBROOK','PA','BUTLER',2)");
    Exec(s, "insert into Lookup values ('ZIPOVER','15001','ALIQUIPPA BORO'),('POLKMOTIVE','GS','G'),"
            "('POLKMOTIVE','DS','D')");
    Exec(s, "insert into CITYLOOKUP values ('MEADOWBROOK','16001','MEADOWBRK')");
    Exec(s, "insert into Make values ('HOND','HONDA','HONDA'),('TOYT','TOYOTA','TOYOT'),('KAWK','KAWASAKI','KAWAS')");
    Exec(s, "insert into Body values ('2D','TWO DOOR','2D'),('UT','UTILITY','UT'),('CP','COUPE','CP'),"
            "('HT','HARDTOP','CP')");
}

class Explode : public ::testing::Test, public ddvtest::DataRoot
{
protected:
    Explode()
    {
        qputenv("KYX_VPIC_DB", vintest::VpicFile().toLocal8Bit());
        {
            Session setup(QStringLiteral("explode-setup"));
            setup.OpenDatabase(Session::dbTbls, state.tbls);
            CreateReferenceTables(setup);
        }
        ws = std::make_unique<ddvtest::Workstation>("explode", state);
        TQueryParams motive{QStringLiteral("POLKMOTIVE"), QStringLiteral("dbTbls"), cbtNormal,
                            QStringLiteral("select Code, Description from Lookup where TableName = 'POLKMOTIVE'"),
                            {}};
        dm().CDVComboItems.AddAQuery(motive);
    }
    ~Explode() override
    {
        ws.reset();
        qunsetenv("KYX_VPIC_DB");
    }
    TdmDDV& dm() { return *ws->module; }

    struct Zip {
        QStringList cities;
        QString state, county;
        int index = -7;
    };
    Zip ExplodeZip(const QString& zip, QStringList cities = {}, const QString& stateIn = {}, TCDV* engine = nullptr)
    {
        Zip z{std::move(cities), stateIn, QStringLiteral("?"), -7};
        dm().ExplodeZip(engine, zip, z.cities, z.state, z.county, z.index);
        return z;
    }

    std::unique_ptr<ddvtest::Workstation> ws;
};

} // namespace

TEST_F(Explode, ZipGivesCitiesStateAndCounty)
{
    const Zip plain = ExplodeZip(QStringLiteral("17101-1234")); // ZIP+4: the first five digits
    EXPECT_EQ(plain.cities, QStringList{"HARRISBURG"});
    EXPECT_EQ(plain.state, "PA");
    EXPECT_EQ(plain.county, "DAUPHIN");
    EXPECT_EQ(plain.index, -7); // no city before: the index is left alone

    // A ZIP code in two counties: one entry per city (letter case ignored), county of the last row.
    const Zip two = ExplodeZip(QStringLiteral("19464"), {QStringLiteral("Sanatoga")});
    EXPECT_EQ(two.cities, (QStringList{"POTTSTOWN", "SANATOGA"}));
    EXPECT_EQ(two.county, "MONTGOMERY");
    EXPECT_EQ(two.index, 1);
    EXPECT_EQ(ExplodeZip(QStringLiteral("19464")).cities.size(), 2);
}

TEST_F(Explode, ZipOverridesAndCityLookups)
{
    EXPECT_EQ(ExplodeZip(QStringLiteral("15001")).cities, QStringList{"ALIQUIPPA BORO"});
    EXPECT_EQ(ExplodeZip(QStringLiteral("16001")).cities, (QStringList{"BUTLER", "MEADOWBRK"}));
}

TEST_F(Explode, ZipEdgeCases)
{
    const Zip shortZip = ExplodeZip(QStringLiteral("1710"), {QStringLiteral("X")}, QStringLiteral("PA"));
    EXPECT_TRUE(shortZip.cities.isEmpty());
    EXPECT_TRUE(shortZip.state.isEmpty());
    EXPECT_TRUE(shortZip.county.isEmpty());
    // With a state on entry only that state's rows count.
    const Zip otherState = ExplodeZip(QStringLiteral("08540"), {}, QStringLiteral("PA"));
    EXPECT_TRUE(otherState.cities.isEmpty());
    EXPECT_TRUE(otherState.state.isEmpty());
    EXPECT_EQ(ExplodeZip(QStringLiteral("08540"), {}, QStringLiteral("NJ")).county, "MERCER");
    // The previous city is gone: the index stays as the caller had it.
    EXPECT_EQ(ExplodeZip(QStringLiteral("17101"), {QStringLiteral("YORK")}).index, -7);
    // Text that would change the statement is only a value.
    EXPECT_TRUE(ExplodeZip(QStringLiteral("1'or'1'='1")).cities.isEmpty());
    EXPECT_EQ(ExplodeZip(QStringLiteral("17101")).cities, QStringList{"HARRISBURG"});
}

TEST_F(Explode, InTransitOutOfCountryGetsStateXXAndKeepsTheRest)
{
    dm().IsInTransitAndOutOfCountry = [this](TCDV* engine) { return engine == &dm().exDefault; };
    const Zip z = ExplodeZip(QStringLiteral("17101"), {QStringLiteral("OLD")}, {}, &dm().exDefault);
    EXPECT_EQ(z.state, "XX");
    EXPECT_EQ(z.cities, QStringList{"OLD"});
    EXPECT_EQ(z.county, "?");
    EXPECT_EQ(ExplodeZip(QStringLiteral("17101"), {}, {}, &dm().exOwner).state, "PA");
}

TEST_F(Explode, VinValuesTranslatedIntoTheStatesCodes)
{
    vintest::ScriptedVinService service;
    dm().InitializeVinExplosion(&service);
    const struct {
        const char* make;
        const char* type;
        const char* body;
        QStringList expected;
    } cases[] = {
        {"HONDA", "P", "2D", {"Make=HOND", "Year=2003", "Body=2D", "Fuel=GS", "VehicleType=P", "VALID=TRUE"}},
        {"KAWAS", "M", "2D", {"Make=KAWA", "Year=2003", "Body=MC", "Fuel=GS", "VehicleType=M", "VALID=TRUE"}},
        {"NEWMK", "T", "UT", {"Make=NEWMK", "Year=2003", "Body=SW", "Fuel=GS", "VehicleType=T", "VALID=TRUE"}},
        // Two state body codes for one decoder code: no body.
        {"HONDA", "P", "CP", {"Make=HOND", "Year=2003", "Fuel=GS", "VehicleType=P", "VALID=TRUE"}},
        // A code that would change the statement is only a value.
        {"X' OR '1'='1", "P", "2D", {"Make=X' OR '1'='1", "Year=2003", "Body=2D", "Fuel=GS", "VehicleType=P",
                                     "VALID=TRUE"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        auto answer = vintest::ScriptedVinService::Decoded(QString::fromLatin1(c.make), QStringLiteral("2003"),
                                                           QString::fromLatin1(c.body));
        answer.Reply.VehicleType = QString::fromLatin1(c.type);
        service.answers.push_back(answer);
        QStringList list{QStringLiteral("Old=1")};
        // A new VIN each time (the service is asked only for a VIN it has not answered).
        EXPECT_TRUE(dm().DoExplodeVIN(QStringLiteral("1HGCM82633A00435") + QString::number(n++), list));
        EXPECT_EQ(list, c.expected);
    }
}

TEST_F(Explode, LocalDecoderFeedsTheSameTranslation)
{
    dm().InitializeVinExplosion(nullptr); // no web service: the local vPIC decoder
    QStringList list;
    EXPECT_TRUE(dm().DoExplodeVIN(QStringLiteral("4T1BF1FK2CU500000"), list));
    EXPECT_EQ(list, (QStringList{"Make=TOYT", "Year=2012", "Fuel=GS", "VehicleType=P", "VALID=TRUE"}));
    EXPECT_EQ(dm().getVinExplosionPoweredBy(), "VIN Explosion powered by Polk");
}

TEST_F(Explode, InvalidVinWarnsOncePerNewFullLengthVin)
{
    dm().InitializeVinExplosion(nullptr);
    TDialogService& dialogs = TDialogService::Instance();
    const QString warning = QStringLiteral("Invalid VIN entered. Check digit failure.");
    QStringList list;
    // The first failing VIN after start warns too.
    dialogs.QueueAnswer(mrOk, warning);
    EXPECT_FALSE(dm().DoExplodeVIN(QStringLiteral("1FTFW1ET5DFC10312"), list));
    EXPECT_EQ(list, QStringList{"VALID=FALSE"});
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The same VIN again: no second warning; a short one never warns; silent mode never warns.
    EXPECT_FALSE(dm().DoExplodeVIN(QStringLiteral("1FTFW1ET5DFC10312"), list));
    EXPECT_FALSE(dm().DoExplodeVIN(QStringLiteral("124379N123456"), list));
    dm().SilentVinExp = true;
    EXPECT_FALSE(dm().DoExplodeVIN(QStringLiteral("3FADP4BJ7BM113913"), list));
    dm().SilentVinExp = false;
    dialogs.QueueAnswer(mrOk, warning);
    EXPECT_FALSE(dm().DoExplodeVIN(QStringLiteral("1HGCM82643A004352"), list));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(dialogs.Shown().size(), 2);
}

TEST_F(Explode, BeforeTheDecoderExistsNothingDecodes)
{
    QStringList list{QStringLiteral("Make=OLD")};
    EXPECT_FALSE(dm().DoExplodeVIN(QStringLiteral("4T1BF1FK2CU500000"), list));
    EXPECT_EQ(list, QStringList{"VALID=FALSE"});
    EXPECT_FALSE(dm().CheckVIN(QStringLiteral("4T1BF1FK2CU500000")));
    EXPECT_TRUE(dm().getVinExplosionPoweredBy().isEmpty());
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());
}

TEST_F(Explode, TheEnginesCallTheHandlersByName)
{
    dm().InitializeVinExplosion(nullptr);
    QStringList cities;
    QString st, county;
    int index = 0;
    dm().exOwner.OnZipExplosion(&dm().exOwner, QStringLiteral("17101"), cities, st, county, index);
    EXPECT_EQ(county, "DAUPHIN");
    QStringList values;
    dm().exDefault.OnVINExplosion(&dm().exDefault, QStringLiteral("4T1BF1FK2CU500000"), values);
    EXPECT_TRUE(values.contains("VALID=TRUE"));
    EXPECT_TRUE(dm().CheckVIN(QStringLiteral("4T1BF1FK2CU500000")));
}

// Without the VIN data a VIN with a right check digit is no clerk's fault: the missing data are said once, in
// words, nothing is filled or emptied, and a wrong check digit is still said as such.
TEST_F(Explode, WithoutVinDataDecodingSaysUnavailableOnceAndFillsNothing)
{
    qputenv("KYX_VPIC_DB", dir.file(QStringLiteral("no-such.db")).toLocal8Bit());
    dm().InitializeVinExplosion(nullptr);
    ASSERT_FALSE(state.errors.isEmpty());
    EXPECT_TRUE(state.errors.last().contains(QStringLiteral("unavailable")));
    TDialogService& dialogs = TDialogService::Instance();
    const struct {
        const char* vin;
        const char* expectedBox; // nullptr: no box
    } cases[] = {
        {"1HGCM82633A004352", "the VIN data are not installed on this workstation"},
        {"4T1BF1FK2CU500000", nullptr}, // said once a run
        {"1HGCM82643A004352", "Invalid VIN entered. Check digit failure."},
        {"1G1ZT53826F109149", nullptr}, // a right check digit again: nothing more to say
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vin);
        const qsizetype shownBefore = dialogs.Shown().size();
        if (c.expectedBox)
            dialogs.QueueAnswer(mrOk, QString::fromUtf8(c.expectedBox));
        QStringList list{QStringLiteral("Make=OLD")};
        EXPECT_FALSE(dm().DoExplodeVIN(QString::fromLatin1(c.vin), list));
        // The engine keeps what the clerk typed for the vehicle: no VIN decodes here, whichever was typed.
        EXPECT_EQ(list, (QStringList{"VALID=FALSE", kVinDecodingUnavailable}));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(dialogs.Shown().size(), shownBefore + (c.expectedBox ? 1 : 0));
    }
}

// The registration profile's VIN rule over the shared data module's decoding: a VIN that decodes fills the
// vehicle, one that does not decode empties it, and without the VIN data what the clerk typed stays.
TEST_F(Explode, TheVinRuleFillsEmptiesOrKeepsTheClerksVehicle)
{
    const struct {
        const char* name;
        bool dataMissing;
        const char* vin;
        const char* make;
        const char* year;
    } cases[] = {
        {"decodes", false, "4T1BF1FK2CU500000", "TOYT", "2012"},
        {"does not decode", false, "124379N123456", "", ""},
        {"no VIN data", true, "4T1BF1FK2CU500000", "TYPED", "2001"},
        {"no VIN data, a short VIN", true, "124379N123456", "TYPED", "2001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A workstation of its own for each case: its decoder looks for the VIN data once.
        ws.reset();
        qputenv("KYX_VPIC_DB", (c.dataMissing ? dir.file(QStringLiteral("no-such.db")) : vintest::VpicFile()).toLocal8Bit());
        ws = std::make_unique<ddvtest::Workstation>("explode", state);
        dm().InitializeVinExplosion(nullptr);
        cdvtest::MessageCatcher boxes; // the one word that the VIN data are missing
        cdvtest::Harness h({"VehVIN", "VehMake", "VehYear"});
        h.Control("edtVIN", "VehVIN");
        h.Bind();
        h.engine.OnVINExplosion = dm().exDefault.OnVINExplosion;
        h.SetAll({"VehVIN=OLD", "VehMake=TYPED", "VehYear=2001"});
        h.Exec("actVINExplosion=VehVIN,VehMake=Make,VehYear=Year");
        h.engine.ValidateUIField("VehVIN", QLatin1String(c.vin), false);
        EXPECT_EQ(h.V("VehMake"), QLatin1String(c.make));
        EXPECT_EQ(h.V("VehYear"), QLatin1String(c.year));
    }
}
