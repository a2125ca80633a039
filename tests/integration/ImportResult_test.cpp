// What an import could not take as a deal gave it is kept per deal for the clerk (not only logged): values left
// out (a text longer than its column among them), and a VIN stored as given although no VIN looks like it.
#include "ImportFixture.h"
#include "integration/BufferLineFormat.h"
#include "integration/ImportResult.h"

using namespace kyxtest;

namespace
{

// Feeds buffer lines through the import and reads back what it could not take as given. A test
// builds a line with BufferLine, passes it to get(), then compares notes() for the deal's control
// with the list it wants, and column() with the stored registration. The import, its ImportResult
// and the log carry on from one call of get() to the next within a test, so the cases below use a
// control number each.
class ImportNotesTest : public ImportTest
{
protected:
    // Takes one deal through the import and tells whether it was stored. A value that is left out
    // does not make this false: the deal with a bad date, price and odometer is stored all the
    // same.
    bool get(const QString& text)
    {
        import->RefreshSettings();
        import->tblRegt->Open();
        // The answer is held in a variable so that tblRegt is closed again whether or not the deal
        // was stored; the next call opens it anew.
        const bool stored = import->GetRecord(text);
        import->tblRegt->Close();
        return stored;
    }
    // column=outcome:value of each note of the deal, in order.
    QStringList notes(const QString& control) const
    {
        // The strings name the registration column, not the imp_ field of the line: a bad
        // imp_PurchaseDate shows as NotaryDate. An unknown control, or a deal without notes, gives
        // an empty list.
        QStringList out;
        for (const TImportNote& n : import->ImportResult.NotesOf(control))
            out << QStringLiteral("%1=%2:%3").arg(n.Column).arg(int(n.What)).arg(n.Value);
        return out;
    }
};

// The outcomes as plain ints, so that QString::arg writes them as the same digits that notes()
// writes for n.What.
constexpr int kLeftEmpty = TImportNote::LeftEmpty, kKept = TImportNote::Kept;

TEST_F(ImportNotesTest, EachDealKeepsWhatWasNotTakenAsItCame)
{
    // The order of the expected notes matters, as whole lists are compared. In the second case the
    // fields are given as date, price, odometer but noted as odometer, date, price, and the
    // odometer's "12k" is noted in upper case as "12K". A stored price is in ten-thousandths:
    // 8995.00 becomes 89950000.
    const struct {
        const char* name;
        QString line;
        QStringList expected; // column=outcome:value
        // Registration columns and what they must hold after the import. An empty string means
        // that the value was left out; a VIN that is noted as kept must be found here unchanged.
        std::vector<std::pair<const char*, const char*>> stored;
    } cases[] = {
        {"a clean deal notes nothing",
         BufferLine({{"imp_Control", "10"},
                     {"imp_VehVIN", "1HGCM82633A004352"},
                     {"imp_PurchaseDate", "03/01/2026"},
                     {"imp_PurchasePrice", "8995.00"}}),
         {},
         {{"VehVIN", "1HGCM82633A004352"}, {"NotaryDate", "2026-03-01"}, {"Warranty", "89950000"}}},
        {"bad date, price and odometer are left out",
         BufferLine({{"imp_Control", "11"},
                     {"imp_PurchaseDate", "13/45/2026"},
                     {"imp_PurchasePrice", "8,995.00"},
                     {"imp_VehOdomReading", "12k"}}),
         {QStringLiteral("VehOdom=%1:12K").arg(kLeftEmpty), QStringLiteral("NotaryDate=%1:13/45/2026").arg(kLeftEmpty),
          QStringLiteral("Warranty=%1:8,995.00").arg(kLeftEmpty)},
         {{"NotaryDate", ""}, {"Warranty", ""}, {"VehOdom", ""}}},
        {"a VIN with the letter O is stored as given and noted",
         BufferLine({{"imp_Control", "12"}, {"imp_VehVIN", "1HGCM82633AOO4352"}}),
         {QStringLiteral("VehVIN=%1:1HGCM82633AOO4352").arg(kKept)},
         {{"VehVIN", "1HGCM82633AOO4352"}}},
        {"a VIN of 16 characters is stored as given and noted",
         BufferLine({{"imp_Control", "13"}, {"imp_VehVIN", "1HGCM82633A00435"}}),
         {QStringLiteral("VehVIN=%1:1HGCM82633A00435").arg(kKept)},
         {{"VehVIN", "1HGCM82633A00435"}}},
        {"a VIN whose check digit fails is stored as given and noted",
         BufferLine({{"imp_Control", "14"}, {"imp_VehVIN", "1HGCM82634A004352"}}),
         {QStringLiteral("VehVIN=%1:1HGCM82634A004352").arg(kKept)},
         {{"VehVIN", "1HGCM82634A004352"}}},
        {"a text longer than its column is left out and noted, never cut",
         BufferLine({{"imp_Control", "15"}, {"imp_Buyer1FirstName", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}}),
         {QStringLiteral("Own1FirstName=%1:ABCDEFGHIJKLMNOPQRSTUVWXYZ").arg(kLeftEmpty)},
         {{"Own1FirstName", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(get(c.line));
        // The control is parsed back from the line itself, so a case states it once and the
        // lookups below cannot drift from it.
        const QString control = TBufferDeal::Parse(c.line)->Control();
        EXPECT_EQ(notes(control), c.expected);
        for (const auto& [col, want] : c.stored)
            EXPECT_EQ(column(control, QString::fromLatin1(col)), QString::fromLatin1(want)) << col;
    }
    // Every note also reaches the log, as before.
    EXPECT_TRUE(log.join(u'\n').contains(QLatin1String("13/45/2026")));
    // The log has gathered the lines of all the cases by now, so one value left out and one value
    // kept are enough to show that both outcomes are logged.
    EXPECT_TRUE(log.join(u'\n').contains(QLatin1String("1HGCM82633AOO4352")));
}

// Notes belong to the latest attempt at a deal. A refused deal must leave none, even when its line
// holds a bad value, and a repeated import must start from an empty list.
TEST_F(ImportNotesTest, ADealThatIsNotStoredHasNothingToTell)
{
    // The deal is already in Regt with the status T, which makes GetRecord refuse the line for
    // control 20. No answer is queued for it.
    session.ExecSQL(QStringLiteral("insert into Regt (Id, Control, TransactionStatus) values (1, '20', 'T')"), {},
                    kyx::db::Session::dbCompany);
    EXPECT_FALSE(get(BufferLine({{"imp_Control", "20"}, {"imp_PurchaseDate", "bad"}})));
    EXPECT_TRUE(import->ImportResult.NotesOf(QStringLiteral("20")).isEmpty());
    // A second attempt at a deal replaces what the first noted.
    ASSERT_TRUE(get(BufferLine({{"imp_Control", "21"}, {"imp_PurchaseDate", "bad"}})));
    EXPECT_EQ(import->ImportResult.NotesOf(QStringLiteral("21")).size(), 1);
    // Control 21 is stored by now, so the second import asks before it replaces the deal. The
    // answer has to be queued before get() is called.
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("Do you want to replace it?"));
    ASSERT_TRUE(get(BufferLine({{"imp_Control", "21"}, {"imp_PurchaseDate", "03/01/2026"}})));
    // The second line has a readable date. Were the notes added to instead of replaced, the one
    // from the first attempt would still be here.
    EXPECT_TRUE(import->ImportResult.NotesOf(QStringLiteral("21")).isEmpty());
}

// The problem texts are built from separate checks. Length and forbidden letters are both
// reported, joined by "and"; a letter is named once however often it occurs, and several letters
// turn "letter" into "letters". The check digit is mentioned just for 17 characters that are all
// allowed. An empty VIN is no problem.
TEST(ImportedVin, WhatIsWrongWithIt)
{
    // The last 17-character example differs from the good VIN in its tenth character, 4 for 3. The
    // weighted sum rises from 311 to 320, and the remainder by 11 from 3 to 1, while the ninth
    // character, the check digit, still says 3.
    const struct {
        const char* vin;
        const char* problem; // empty: nothing
    } cases[] = {
        {"", ""},
        {"1HGCM82633A004352", ""},
        {"1HGCM82633A00435", "has 16 characters, not 17"},
        {"1HGCM82633AOO4352", "holds the letter O, which no VIN holds"},
        {"1HGCM82633AI0Q352", "holds the letters I, Q, which no VIN holds"},
        {"1HGCM82633A0043521", "has 18 characters, not 17"},
        {"1HGCM-2633A004352", "holds a character that no VIN holds"},
        {"1HGCM82634A004352", "has a check digit that does not match the other characters"},
        {"1HGCM8263O", "has 10 characters, not 17 and holds the letter O, which no VIN holds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportedVinProblem(QLatin1String(c.vin)), QLatin1String(c.problem)) << c.vin;
}

TEST(ImportResultMessage, NamesEachDealAndWhatItLostInTheClerksWords)
{
    // The notes are made by hand here, without an import, so the test covers the wording alone.
    // The first gives its field in capitals, and the message must still call it "Purchase Date".
    TImportResult result;
    result.Add(QStringLiteral("11"), TImportNote{QStringLiteral("IMP_PURCHASEDATE"), QStringLiteral("NotaryDate"),
                                                 QStringLiteral("13/45/2026"),
                                                 QStringLiteral("is not a date MM/DD/YYYY"), TImportNote::LeftEmpty});
    result.Add(QStringLiteral("11"),
               TImportNote{QStringLiteral("imp_VehVIN"), QStringLiteral("VehVIN"), QStringLiteral("1HGCM82633AOO4352"),
                           QStringLiteral("holds the letter O, which no VIN holds"), TImportNote::Kept});
    // The message speaks of the deals it is handed and no others: control 11 has notes, but the
    // list names just control 10, so there is nothing to say.
    EXPECT_EQ(result.ClerkMessage({{QStringLiteral("10"), QStringLiteral("CLEAN")}}), QString());
    const QString text = result.ClerkMessage(
        {{QStringLiteral("10"), QStringLiteral("CLEAN")}, {QStringLiteral("11"), QStringLiteral("DOE, JOHN")}});
    EXPECT_TRUE(text.contains(QLatin1String("Control 11 (DOE, JOHN):\n"
                                            "   Purchase Date \"13/45/2026\" is not a date MM/DD/YYYY; left empty.\n"
                                            "   VIN \"1HGCM82633AOO4352\" holds the letter O, which no VIN holds; "
                                            "kept as given.")))
        << text.toStdString();
    // A deal without notes is passed over even when the message has something to tell about
    // another one.
    EXPECT_FALSE(text.contains(QLatin1String("CLEAN")));
    // Forget drops both notes of the control at once, and with no other deal noted the whole
    // result is empty.
    result.Forget(QStringLiteral("11"));
    EXPECT_TRUE(result.IsEmpty());
}

} // namespace
