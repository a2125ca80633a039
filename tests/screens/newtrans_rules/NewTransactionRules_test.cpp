// The new-transaction dialog's decisions: the deal-type list of a workstation, the template filter, the
// preselected deal type, the buttons, the preload inquiries and the company counter.
#include "screens/newtrans/rules/NewTransactionRules.h"

#include <gtest/gtest.h>

using namespace newtrans;

TEST(NewTransactionRules, DealTypeListFollowsTheLastMatchingCondition)
{
    const struct {
        TProcType proc;
        TStationType station;
        // The salvage and ola flags count only together with the same word in code3. SALVAGE with
        // salvage false stays on DEALTYPEA, and SALVAGE with just ola set stays on DEALTYPE2. Case
        // and surrounding blanks in code3 do not matter, as " salvage " shows.
        bool inTransit, salvage, ola;
        const char* code3;
        const char* list;
        // Set for the OLA list alone; the salvage list keeps the full height.
        bool shrink;
    } cases[] = {
        {ptOneStep, stSingle, true, false, false, "", "DEALTYPE1", false},
        {ptTwoStep, stSingle, true, false, false, "", "DEALTYPE2", false},
        {ptTwoStep, stFnI, true, false, false, "", "DEALTYPEB", false},
        {ptTwoStep, stFnI, false, false, false, "", "DEALTYPE2", false},
        {ptOneStep, stFnI, true, false, false, "", "DEALTYPE1", false},
        {ptBoth, stFnI, true, false, false, "", "DEALTYPEA", false},
        {ptBoth, stSingle, true, true, false, " salvage ", "DEALTYPESALVAGE", false},
        {ptBoth, stSingle, true, false, false, "SALVAGE", "DEALTYPEA", false},
        {ptTwoStep, stFnI, true, true, true, "OLA", "DEALTYPEOLA", true},
        {ptTwoStep, stSingle, true, false, true, "SALVAGE", "DEALTYPE2", false},
        {ptOneStep, stSingle, true, true, true, "ola", "DEALTYPEOLA", true},
    };
    for (const auto& c : cases) {
        const TDealTypeListChoice choice =
            ChooseDealTypeList({c.proc, c.station, c.inTransit, c.salvage, c.ola, QString::fromLatin1(c.code3)});
        EXPECT_EQ(choice.ListName, QLatin1String(c.list)) << c.proc << " " << c.station << " " << c.code3;
        EXPECT_EQ(choice.Shrink, c.shrink) << c.list;
    }
    // Seventy percent, rounded: 105 gives 73.5 and so 74, which plain truncation would turn into
    // 73.
    EXPECT_EQ(ShrunkHeight(105), 74);
    EXPECT_EQ(ShrunkHeight(100), 70);
}

// TO takes templates coded L, and RO those coded S, GR or DW; both refuse a template without a
// code. The other types work the other way round: TR1 and DT take an empty code, and TR1 refuses L
// and S because those belong to TO and RO.
TEST(NewTransactionRules, TemplatesFitTheirDealType)
{
    const struct {
        const char* dealType;
        const char* tagCode;
        bool offered;
    } cases[] = {
        {"TO", "L", true},   {"TO", "", false},  {"TO", "T", false},  {"RO", "S", true},   {"RO", "GR", true},
        {"RO", "DW", true},  {"RO", "", false},  {"RO", "L", false},  {"TR1", "", true},   {"TR1", "TO", true},
        {"TR2", "WR", true}, {"NR", "N", true},  {"TR1", "L", false}, {"TR1", "S", false}, {"DT", "", true},
        {"CT", "MA", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDeal(QLatin1String(c.dealType), QLatin1String(c.tagCode)), c.offered) << c.dealType << "/" << c.tagCode;
    // Pairs of template name and tag code. The names that fit come back in the order given here,
    // so FLEET, with no code, precedes TRUCKS for TR1.
    const QList<QPair<QString, QString>> templates{{"FLEET", ""}, {"LEASE", "L"}, {"RENEW", "S"}, {"TRUCKS", "T"}};
    EXPECT_EQ(TemplatesFor("TR1", templates), QStringList({"FLEET", "TRUCKS"}));
    EXPECT_EQ(TemplatesFor("TO", templates), QStringList({"LEASE"}));
    EXPECT_EQ(TemplatesFor("RO", templates), QStringList({"RENEW"}));
}

// The arguments are the stored index and the number of entries. With five entries 4 is the last
// valid index, so 5 and -1 both fall back to 0. An empty list gives -1, since there is no first
// entry to select.
TEST(NewTransactionRules, StoredDealTypeOutsideTheListSelectsTheFirst)
{
    EXPECT_EQ(InitialDealTypeIndex(2, 5), 2);
    EXPECT_EQ(InitialDealTypeIndex(4, 5), 4);
    EXPECT_EQ(InitialDealTypeIndex(5, 5), 0);
    EXPECT_EQ(InitialDealTypeIndex(-1, 5), 0);
    EXPECT_EQ(InitialDealTypeIndex(0, 0), -1);
}

// Plate, title or VIN, any one of them, switches the dialog from Done to Preload, so no row
// enables both. A taken control number, a missing control or a missing deal type disables both,
// even with a plate entered.
TEST(NewTransactionRules, DoneWithoutPreloadDataPreloadWithIt)
{
    const struct {
        bool control, dealType, taken;
        const char *plate, *title, *vin;
        bool done, preload;
    } cases[] = {
        {true, true, false, "", "", "", true, false},
        {true, true, false, "ABC1234", "", "", false, true},
        {true, true, false, "", "12345678", "", false, true},
        {true, true, false, "", "", "1HYJH91714C339785", false, true},
        {true, true, true, "", "", "", false, false},
        {true, true, true, "ABC1234", "", "", false, false},
        {false, true, false, "", "", "", false, false},
        {true, false, false, "ABC1234", "", "", false, false},
    };
    for (const auto& c : cases) {
        const TNewTransactionButtons b =
            EnabledButtons({c.control, c.dealType, c.taken, QLatin1String(c.plate), QLatin1String(c.title),
                            QLatin1String(c.vin)});
        EXPECT_EQ(b.Done, c.done) << c.control << c.dealType << c.taken << c.plate << c.title << c.vin;
        EXPECT_EQ(b.Preload, c.preload) << c.control << c.dealType << c.taken << c.plate << c.title << c.vin;
    }
}

// The arguments are plate, VIN, title and make. With all of them given there are two requests and
// not three, because the VIN displaces the title and leaves TitleReq empty.
TEST(NewTransactionRules, PreloadAsksByPlateThenByVinOrElseTitle)
{
    const QList<TInquiryRequest> all = PreloadInquiries("ABC1234", "1HYJH91714C339785", "12345678", "07");
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].Value("LicenseReq"), "ABC1234");
    EXPECT_EQ(all[0].Value("Request"), "ABC1234");
    EXPECT_EQ(all[0].Value("TransferOption"), "O");
    EXPECT_EQ(all[0].Value("PlateReq"), "P");
    EXPECT_EQ(all[1].Value("VINReq"), "1HYJH91714C339785");
    EXPECT_EQ(all[1].Value("Request"), "1HYJH91714C339785");
    EXPECT_EQ(all[1].Value("TitleReq"), "");
    EXPECT_EQ(all[1].Value("TransferOption"), "V");

    // Without a VIN the title becomes the search value, and the make travels with it.
    const QList<TInquiryRequest> title = PreloadInquiries("", "", "12345678", "07");
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title[0].Value("TitleReq"), "12345678");
    EXPECT_EQ(title[0].Value("Request"), "12345678");
    EXPECT_EQ(title[0].Value("MakeReq"), "07");
    EXPECT_EQ(title[0].Value("TransferOption"), "V");

    // A make alone identifies no vehicle, so nothing is asked.
    EXPECT_TRUE(PreloadInquiries("", "", "", "07").isEmpty());
}

// Retake needs two things at once: the accepted number is the proposal, and the counter has passed
// it. Otherwise an accepted number at or beyond the counter moves it to the next number, and a
// lower or empty one changes nothing. With 101 stored, accepting the proposal 100 means a retake;
// with 090 stored the same 100 is kept and the counter becomes 101.
TEST(NewTransactionRules, CounterOnlyMovesForward)
{
    const struct {
        // The counter as read at acceptance, the number the user accepted, and the number shown
        // beforehand. Numbers compare by length first, so 99 comes before 100 although plain text
        // order says otherwise. Counting keeps each position's kind: in A9Z the Z wraps to A, the
        // 9 to 0, and the A becomes B, giving B0A.
        const char *stored, *accepted, *proposal;
        const char* newCounter; // empty: unchanged
        bool retake;
    } cases[] = {
        {"100", "100", "100", "101", false},    // the proposal taken: the counter moves past it
        {"100", "050", "100", "", false},       // a lower number typed: the counter stays
        {"100", "150", "100", "151", false},    // a higher number typed: the counter moves past it
        {"101", "100", "100", "", true},        // another workstation took the proposal
        {"100", "99", "100", "", false},        // shorter numbers come earlier
        {"099", "100", "099", "101", false},    // a longer typed number comes later
        {"A9Z", "A9Z", "", "B0A", false},       // no proposal shown (the numbering is not automatic)
        {"200", "100", "100", "", true},        // the counter moved on from the proposal
        {"100", "", "100", "", false},
        {"090", "100", "100", "101", false},    // the counter was moved back: forward from the number taken
    };
    for (const auto& c : cases) {
        const TCounterDecision d =
            DecideCounter(QLatin1String(c.stored), QLatin1String(c.accepted), QLatin1String(c.proposal));
        EXPECT_EQ(d.NewCounter, QLatin1String(c.newCounter)) << c.stored << " " << c.accepted << " " << c.proposal;
        EXPECT_EQ(d.Retake, c.retake) << c.stored << " " << c.accepted << " " << c.proposal;
    }
}
