// What Delete does by status, which buttons a deal offers, and the duplicate-title display.
#include "screens/rules/RegtEntryRules.h"

#include <gtest/gtest.h>

TEST(RegtEntryRules, DeleteByStatusClass)
{
    using A = TRegtDeleteAction;
    const std::pair<const char*, A> cases[] = {
        {"E", A::BackOut},     {"P", A::BackOut},     {"R", A::BackOut},     {"", A::LocalDelete},
        {"I", A::LocalDelete}, {"J", A::LocalDelete}, {"N", A::LocalDelete}, {"O", A::LocalDelete},
        {"T", A::Refuse},      {"V", A::Refuse},      {"W", A::Refuse},      {"X", A::LocalDelete},
        {"M", A::LocalDelete}, {" P", A::BackOut},
    };
    for (const auto& [status, action] : cases)
        EXPECT_EQ(RegtDeleteAction(QString::fromLatin1(status)), action) << status;
}

TEST(RegtEntryRules, ButtonsFollowStatusLienCheckAndTransactionType)
{
    struct Case {
        const char* name;
        bool transmittable;
        const char* status;
        const char* lienCheck;
        const char* tag;
        TRegtButtons expected;
    } cases[] = {
        {"ready deal", true, "N", "N", "T", {true, false, false, true}},
        {"pending ready: correction only", true, "P", "Y", "T", {false, true, false, true}},
        {"pending, lien not verified", false, "P", "N", "T", {false, true, false, true}},
        {"pending, verified, not transmittable", false, "P", "Y", "T", {false, false, false, true}},
        {"in transit offers JOF", false, "I", "", "NR", {false, false, true, true}},
        {"JOF only for NR", true, "N", "", "TR", {true, false, false, true}},
        {"complete: no repeat menu", false, "T", "Y", "T", {false, false, false, false}},
        {"complete in transit still offers JOF", false, "T", "", "NR", {false, false, true, false}},
        {"a status that is not T keeps it", false, "X", "", "T", {false, false, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegtButtons(c.transmittable, QString::fromLatin1(c.status), QString::fromLatin1(c.lienCheck),
                              QString::fromLatin1(c.tag)),
                  c.expected)
            << c.name;
}

// A pending deal held back only by its unverified lien says so; a deal whose fields fail as well, one verified, or
// one not pending at the host says nothing of the lien.
TEST(RegtEntryRules, APendingDealHeldOnlyByItsLienSaysSo)
{
    struct Case {
        const char* name;
        const char* status;
        const char* lienCheck;
        int failed;
        bool said;
    } cases[] = {
        {"held by Lien Verified only", "P", "N", 0, true}, {"held by Lien Verified only, never set", "P", "", 0, true},
        {"held by fields as well", "P", "N", 2, false},    {"fields failing turn it EPending", "E", "N", 1, false},
        {"held by none: verified", "P", "Y", 0, false},    {"ready", "R", "Y", 0, false},
        {"not at the host yet", "N", "N", 0, false},       {"complete", "T", "N", 0, false},
    };
    for (const Case& c : cases) {
        const QString reason =
            LienHoldReason(QString::fromLatin1(c.status), QString::fromLatin1(c.lienCheck), c.failed);
        EXPECT_EQ(!reason.isEmpty(), c.said) << c.name << ": " << reason.toStdString();
        if (c.said) {
            EXPECT_TRUE(reason.startsWith(QStringLiteral("Lien Verified: "))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QStringLiteral("pending"))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QStringLiteral("Transmit"))) << reason.toStdString();
        }
    }
}

TEST(RegtEntryRules, DuplicateTitleDisplayReadsTheKeptOrTheCurrentAddress)
{
    const TDupTitleDisplay kept = DupTitleDisplay(true, false);
    EXPECT_TRUE(kept.ShowKept);
    EXPECT_EQ(kept.Sources, (QStringList{"Lien2Address", "Lien1Address", "Lien2Zip", "Lien2City", "Lien2State"}));
    const TDupTitleDisplay done = DupTitleDisplay(false, true);
    EXPECT_FALSE(done.ShowKept);
    EXPECT_EQ(done.Sources, (QStringList{"OwnAddress1", "OwnAddress2", "OwnZip", "OwnCity", "OwnState"}));
    EXPECT_EQ(DupTitleOnOpen("DT", "P"), TDupTitleOnOpen::ShowKept);
    EXPECT_EQ(DupTitleOnOpen("DT", "T"), TDupTitleOnOpen::ShowCompleted);
    EXPECT_EQ(DupTitleOnOpen("TR1", "T"), TDupTitleOnOpen::None);
}

TEST(RegtEntryRules, DeleteQuestionUsesTheFirstWordOfTheCaption)
{
    EXPECT_EQ(DeleteQuestion("Registration Data entry"), "Delete registration?");
    EXPECT_EQ(DeleteQuestion("Registration"), "Delete ?");
    EXPECT_EQ(ReadyText(3), "3 record(s) are ready");
}

// A deal pending at the host (E, P, R) is backed out there when it is deleted: the first question says so. Every
// other deal is asked the plain question.
TEST(RegtEntryRules, TheDeleteQuestionOfAPendingDealSaysItIsBackedOutAtTheHost)
{
    const QString backOut = QStringLiteral("The deal is pending at the host: it will be backed out at the host before "
                                           "it is deleted here.\nDelete registration?");
    const std::pair<const char*, bool> cases[] = {{"E", true},  {"P", true},  {"R", true},  {"", false},
                                                  {"I", false}, {"J", false}, {"N", false}, {"O", false},
                                                  {"T", false}, {"V", false}, {"X", false}};
    for (const auto& [status, backedOut] : cases)
        EXPECT_EQ(RegtDeleteQuestion(QString::fromLatin1(status), "Registration Data entry"),
                  backedOut ? backOut : QStringLiteral("Delete registration?"))
            << status;
}

// A correction of a pending deal always gets a word: the host's messages, its acceptance with the reference, or
// that it did not take the correction; a deal the correction completed prints its papers instead.
TEST(RegtEntryRules, ACorrectionOfAPendingDealSaysWhatTheHostAnswered)
{
    const struct {
        bool accepted;
        const char* status;
        const char* reference;
        QStringList messages;
        const char* text;
        bool taken;
    } cases[] = {
        {true, "P", "H0000002", {}, "The host accepted the correction of control 20000071 (reference H0000002); "
                                    "the deal stays pending.", true},
        {true, "P", "", {}, "The host accepted the correction of control 20000071; the deal stays pending.", true},
        {false, "P", "H0000001", {QStringLiteral("0101 OWNER NAME IS REQUIRED"), QStringLiteral("0102 VIN")},
         "The host answered the correction of control 20000071:\n0101 OWNER NAME IS REQUIRED\n0102 VIN", false},
        {false, "P", "", {}, "The host did not take the correction of control 20000071; the deal stays as it was.",
         false},
        {true, "T", "H0000003", {}, "", false},
    };
    for (const auto& c : cases) {
        const TCorrectionAnswer a = CorrectionAnswer(QStringLiteral("20000071"), c.accepted, QString::fromLatin1(c.status),
                                                     QString::fromLatin1(c.reference), c.messages);
        EXPECT_EQ(a.Text, QString::fromLatin1(c.text)) << c.status << c.reference;
        EXPECT_EQ(a.Taken, c.taken) << c.text;
    }
}

// Every refusal of a transaction type says why, and so do the plate lines an in-transit type leaves empty, by the
// kind of deal and the step of a two-step deal (its second step once the first is pending at the host).
TEST(RegtEntryRules, ARefusedTransactionTypeSaysWhyOnEveryKindOfDeal)
{
    const char* const titleAndRegistration = "a title and registration deal is sent with the way its plate is";
    const char* const firstStep = "or with NR while the vehicle is in transit";
    const char* const secondStepPlate = "the second step of a two-step title and registration deal registers";
    const struct {
        const char* column;
        const char* tag;
        const char* dealType;
        const char* status;
        const char* says; // empty: no reason added
    } cases[] = {
        // The transaction type left unchosen.
        {"PlateTagCode", "", "TR1", "N", titleAndRegistration},
        {"PlateTagCode", "", "TR2", "I", firstStep},
        {"PlateTagCode", "", "TR2", "N", firstStep},
        {"PlateTagCode", " ", "TR2", "J", firstStep},
        {"PlateTagCode", "", "TR2", "P", titleAndRegistration},
        {"PlateTagCode", "", "TR2", "R", titleAndRegistration},
        {"PlateTagCode", "", "RO", "J", "a registration-only deal is sent with its renewal transaction"},
        {"PlateTagCode", "", "LM", "J", "a lien maintenance deal is sent with the lien transaction"},
        {"PlateTagCode", "", "XY", "I", titleAndRegistration}, // an imported code: a title and registration
        {"PlateTagCode", "", "TO", "J", "the deal is sent with one"},
        {"PlateTagCode", "", "", "I", "the deal is sent with one"},
        // A transaction type that is there but refused.
        {"PlateTagCode", "ZZ", "TR2", "N", "ZZ is not a transaction type this deal takes"},
        // In transit on a deal whose rules ask for a plate.
        {"Plate", "NR", "TR1", "N", "a title and registration deal needs one"},
        {"RepPlate", "NR", "TR1", "J", "a title and registration deal needs one"},
        {"Plate", "NR", "XY", "J", "a title and registration deal needs one"},
        {"Plate", "NR", "TR2", "P", secondStepPlate},
        {"RepPlate", "NR", "TR2", "E", secondStepPlate},
        {"Plate", " NR ", "TR2", "R", secondStepPlate},
        {"Plate", "NR", "RO", "J", "a registration-only deal registers the vehicle with one"},
        // Plate lines that stand for another reason say nothing more; so do other fields.
        {"Plate", "NR", "TR2", "N", ""},
        {"Plate", "NR", "NR", "J", ""},
        {"Plate", "N", "TR1", "N", ""},
        {"Plate", "N", "TR2", "P", ""},
        {"VehVIN", "NR", "TR1", "N", ""},
        {"VehVIN", "", "TR2", "N", ""},
    };
    for (const auto& c : cases) {
        const QString why = RefusalReason(QLatin1String(c.column),
                                          {QLatin1String(c.tag), QLatin1String(c.dealType), QLatin1String(c.status)});
        const std::string name = std::string(c.column) + " '" + c.tag + "' on " + c.dealType + "/" + c.status;
        if (*c.says == '\0')
            EXPECT_TRUE(why.isEmpty()) << name << ": " << why.toStdString();
        else
            EXPECT_TRUE(why.contains(QLatin1String(c.says))) << name << ": " << why.toStdString();
    }
}
