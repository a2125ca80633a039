// The questions about a deal's state, the weight-class change and the silent codes, on a registration row of
// the shipped dictionary's table.
#include "Lib/encryption/CDVEncBase.h"
#include "RecordTables.h"
#include "framework/cAppFolders.h"
#include "processing/records/udmProcess.h"
#include "support/TestClock.h"
#include "platform/text/SafeFile.h"
#include "processing/records/udmProcess.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

using Predicate = bool (TdmProcess::*)(db::Dataset&) const;

// Builds the module by hand instead of through openProcess, because the program path and the
// dealer code have to be set as well. Only the registration table is opened here; a test that
// needs the inquiry or archive table opens it itself.
class StatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        encryptor.SetKey(QByteArray(32, '\x5a'));
        // Makes the scratch folder the program's folder, so SILENT.INI is looked for there and not
        // beside the test program.
        SetProgramFilePath(dir.path() + QStringLiteral("/XOQKYX"));
        process = std::make_unique<TdmProcess>(&session);
        // The dealer's own DIN, which the seller cases compare with the Cost column.
        process->CompanyDMVCode = [] { return QStringLiteral("D1234"); };
        // The encryptor gets its key and is attached before the table is opened, the same order
        // openProcess keeps.
        process->tblRegT->SetEncBase(&encryptor);
        process->tblRegT->Open();
    }
    // The path is global to the program and would otherwise still name this test's folder after
    // the folder is gone.
    void TearDown() override { SetProgramFilePath({}); }

    // A fresh row holding the "name=value" pairs of values.
    db::Dataset& row(const QStringList& values)
    {
        // There is one dataset for all rows, so a reference from an earlier call shows the new row
        // after the next one. Two rows cannot be held side by side.
        db::Dataset& t = *process->tblRegT;
        if (t.State() != db::dsBrowse)
            t.Cancel();
        t.Append();
        for (const QString& pair : values) {
            // Splits at the first equals sign, so a value may contain more of them. Each entry
            // needs at least one. Blanks are kept, which lets a case set a status of a single
            // blank.
            const qsizetype eq = pair.indexOf(u'=');
            t.FieldByName(pair.left(eq))->SetAsString(pair.mid(eq + 1));
        }
        return t;
    }

    kyxtest::ScratchDir dir;
    Session session;
    TCDVEncBase encryptor;
    // Declared last so that it is destroyed first, while the session and the encryptor it points
    // to still exist.
    std::unique_ptr<TdmProcess> process;
};

// The text is tested for blankness as a whole but not trimmed: " T" gives the blank, not T. Text
// of blanks only and empty text both give a null character, so callers can tell no status from a
// status letter.
TEST(StateLetters, GetCharTakesTheFirstCharacterOfAStatusThatIsNotBlank)
{
    EXPECT_EQ(TdmProcess::GetChar(QStringLiteral("Ready")), QChar(u'R'));
    EXPECT_EQ(TdmProcess::GetChar(QStringLiteral(" T")), QChar(u' '));
    EXPECT_TRUE(TdmProcess::GetChar(QStringLiteral("   ")).isNull());
    EXPECT_TRUE(TdmProcess::GetChar(QString()).isNull());
}

// Runs each question on a fresh row that holds only the columns named in its case; the others stay
// blank. An empty list therefore asks about a deal without a status, which counts as a first step,
// may be changed and may be deleted, but is not incomplete.
TEST_F(StatesTest, EachQuestionAnswersByItsRule)
{
    // Must live until the loop is done: the cases for today and yesterday are built from this
    // date, and a run across midnight would otherwise change their answers.
    const kyxtest::FixedClock clock;
    const QString today = clock.today().toString(Qt::ISODate);
    // Some answers need two columns. Status P is no first step by itself, but it is one when
    // OwnChg1 is L. For TO and WO the seller's Cost is compared with the dealer's D1234, so TO
    // with D1234 gives false and WO with D9 gives true; NR gives true even when both are equal. A
    // completed deal counts as completed on another day only if NotaryDate is not today.
    const struct {
        const char* name;
        Predicate test;
        QStringList values;
        bool expected;
    } cases[] = {
        {"in transit", &TdmProcess::IsInTransit, {QStringLiteral("PlateTagCode=NR")}, true},
        {"not in transit", &TdmProcess::IsInTransit, {QStringLiteral("PlateTagCode=NT")}, false},
        {"out of country", &TdmProcess::IsInTransitAndOutOfCountry,
         {QStringLiteral("PlateTagCode=NR"), QStringLiteral("OwnExempt=Y")}, true},
        {"in country", &TdmProcess::IsInTransitAndOutOfCountry,
         {QStringLiteral("PlateTagCode=NR"), QStringLiteral("OwnExempt=N")}, false},
        {"amendment", &TdmProcess::IsInAmend, {QStringLiteral("PlateTagCode=MA")}, true},
        {"amendment marked Y", &TdmProcess::IsInAmend,
         {QStringLiteral("PlateTagCode=MA"), QStringLiteral("Own1Sex=Y")}, false},
        {"weight change", &TdmProcess::IsWeightClassChange, {QStringLiteral("InsType=Y")}, true},
        {"no weight change", &TdmProcess::IsWeightClassChange, {QStringLiteral("InsType=N")}, false},
        {"MV-1005", &TdmProcess::IsMV1005Printable, {QStringLiteral("InsType=Y")}, true},
        {"NMVTIS", &TdmProcess::IsNMVTISNeeded, {QStringLiteral("LeaseChg1=N")}, true},
        {"no NMVTIS", &TdmProcess::IsNMVTISNeeded, {QStringLiteral("LeaseChg1=Y")}, false},
        {"inventory", &TdmProcess::IsInvRequired, {QStringLiteral("PlateTagCode=NR")}, true},
        {"amendment needs no inventory", &TdmProcess::IsInvRequired, {QStringLiteral("PlateTagCode=MA")}, false},
        {"first step blank", &TdmProcess::IsFirstStep, {}, true},
        {"first step N", &TdmProcess::IsFirstStep, {QStringLiteral("TransactionStatus=N")}, true},
        {"second step P", &TdmProcess::IsFirstStep, {QStringLiteral("TransactionStatus=P")}, false},
        {"locked P", &TdmProcess::IsFirstStep,
         {QStringLiteral("TransactionStatus=P"), QStringLiteral("OwnChg1=L")}, true},
        {"seller TO same DIN", &TdmProcess::IsSellerDINDiffThanProcessDealDIN,
         {QStringLiteral("PlateTagCode=TO"), QStringLiteral("Cost=D1234")}, false},
        {"seller WO other DIN", &TdmProcess::IsSellerDINDiffThanProcessDealDIN,
         {QStringLiteral("PlateTagCode=WO"), QStringLiteral("Cost=D9")}, true},
        {"seller NR same DIN", &TdmProcess::IsSellerDINDiffThanProcessDealDIN,
         {QStringLiteral("PlateTagCode=NR"), QStringLiteral("Cost=D1234")}, true},
        {"test control silent", &TdmProcess::IsSilentMode, {QStringLiteral("Control=TEST")}, true},
        {"no codes not silent", &TdmProcess::IsSilentMode,
         {QStringLiteral("Control=A1"), QStringLiteral("PlateTagCode=NR")}, false},
        {"complete", &TdmProcess::IsComplete, {QStringLiteral("TransactionStatus=T")}, true},
        {"blank not complete", &TdmProcess::IsComplete, {QStringLiteral("TransactionStatus= ")}, false},
        {"complete today", &TdmProcess::IsCompleteOtherday,
         {QStringLiteral("TransactionStatus=T"), QStringLiteral("NotaryDate=") + today}, false},
        {"complete other day", &TdmProcess::IsCompleteOtherday,
         {QStringLiteral("TransactionStatus=T"), QStringLiteral("NotaryDate=2001-02-03")}, true},
        {"complete yesterday", &TdmProcess::IsCompleteOtherday,
         {QStringLiteral("TransactionStatus=T"),
          QStringLiteral("NotaryDate=") + clock.today().addDays(-1).toString(Qt::ISODate)},
         true},
        {"backout E", &TdmProcess::IsBackout, {QStringLiteral("TransactionStatus=E")}, true},
        {"backout T", &TdmProcess::IsBackout, {QStringLiteral("TransactionStatus=T")}, true},
        {"no backout O", &TdmProcess::IsBackout, {QStringLiteral("TransactionStatus=O")}, false},
        {"repend R", &TdmProcess::IsRepend, {QStringLiteral("TransactionStatus=R")}, true},
        {"no repend T", &TdmProcess::IsRepend, {QStringLiteral("TransactionStatus=T")}, false},
        {"delete blank", &TdmProcess::IsDelete, {}, true},
        {"delete O", &TdmProcess::IsDelete, {QStringLiteral("TransactionStatus=O")}, true},
        {"no delete P", &TdmProcess::IsDelete, {QStringLiteral("TransactionStatus=P")}, false},
        {"reserve W", &TdmProcess::IsReserve, {QStringLiteral("TransactionStatus=W")}, true},
        {"pend", &TdmProcess::IsPend, {QStringLiteral("TransactionStatus=P")}, true},
        {"incomplete J", &TdmProcess::IsIncomplete, {QStringLiteral("TransactionStatus=J")}, true},
        {"not incomplete blank", &TdmProcess::IsIncomplete, {}, false},
        {"validated N", &TdmProcess::IsValidated, {QStringLiteral("TransactionStatus=N")}, true},
        {"ready to send R", &TdmProcess::IsReadyToTransmit, {QStringLiteral("TransactionStatus=R")}, true},
        {"not ready to send P", &TdmProcess::IsReadyToTransmit, {QStringLiteral("TransactionStatus=P")}, false},
        {"ready", &TdmProcess::IsReady, {QStringLiteral("TransactionStatus=R")}, true},
        {"rpend", &TdmProcess::IsRPend, {QStringLiteral("TransactionStatus=O")}, true},
        {"before pend I", &TdmProcess::IsBeforePend, {QStringLiteral("TransactionStatus=I")}, true},
        {"one step J", &TdmProcess::IsOneStep, {QStringLiteral("TransactionStatus=J")}, true},
        {"not one step N", &TdmProcess::IsOneStep, {QStringLiteral("TransactionStatus=N")}, false},
        {"lien check P", &TdmProcess::IsLienCheck, {QStringLiteral("TransactionStatus=P")}, true},
        {"no lien check N", &TdmProcess::IsLienCheck, {QStringLiteral("TransactionStatus=N")}, false},
        {"can change R", &TdmProcess::CanChange, {QStringLiteral("TransactionStatus=R")}, true},
        {"can change blank", &TdmProcess::CanChange, {}, true},
        {"cannot change T", &TdmProcess::CanChange, {QStringLiteral("TransactionStatus=T")}, false},
        {"no host error", &TdmProcess::IsNoHostError, {}, true},
        {"host error", &TdmProcess::IsNoHostError, {QStringLiteral("Msg1=BAD")}, false},
    };
    // The pointer is taken out with get() because unique_ptr has no ->* operator, and the outer
    // brackets are needed because a call binds tighter than ->*.
    for (const auto& c : cases)
        EXPECT_EQ((process.get()->*c.test)(row(c.values)), c.expected) << c.name;
}

// The stop text counts in the condition columns, tried at Cond1 and Cond10, and in OwnLine8 and
// OwnLine9. The same text in OwnLine7 is ignored, as that line can hold ordinary owner text.
TEST_F(StatesTest, StopOnAnInquiryAnswer)
{
    process->tblInq->Open();
    db::Dataset& inq = *process->tblInq;
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"Cond1", true}, {"Cond10", true}, {"OwnLine8", true}, {"OwnLine9", true}, {"OwnLine7", false}};
    for (const auto& [field, stop] : cases) {
        if (inq.State() != db::dsBrowse)
            inq.Cancel();
        inq.Append();
        // The empty name stands for an answer without the stop text; no column has that name, so
        // it must not be looked up.
        if (*field != '\0')
            inq.FieldByName(QString::fromLatin1(field))->SetAsString(QStringLiteral("STOP - VEHICLE HAS A STOP"));
        EXPECT_EQ(process->IsStop(inq), stop) << field;
    }
    inq.Cancel();
}

// The archive has the same columns, and this row would count as out of country in the registration
// table. The question also checks which dataset it is given, whereas IsInTransit goes by the tag
// alone and accepts either.
TEST_F(StatesTest, OutOfCountryAsksOnlyTheRegistrationTable)
{
    process->tblRegtPg->Open();
    db::Dataset& t = *process->tblRegtPg;
    t.Append();
    t.FieldByName(QStringLiteral("PlateTagCode"))->SetAsString(QStringLiteral("NR"));
    t.FieldByName(QStringLiteral("OwnExempt"))->SetAsString(QStringLiteral("Y"));
    EXPECT_FALSE(process->IsInTransitAndOutOfCountry(t));
    EXPECT_TRUE(process->IsInTransit(t));
}

// Compares the gross weight with the rating in EmisOdom. For an SD body, 6500 over 6000 and 5000
// over 4000 are a change, but 7200 over 6000 is not. A surplus of 500 no longer counts at 12500
// over 12000, nor does a gross weight below the rating. Another body such as TK, or a blank weight
// on either side, gives no change.
TEST_F(StatesTest, WeightClassChangeIsRecordedInInsType)
{
    const struct {
        const char* body;
        const char* gross;
        const char* rating;
        bool change;
    } cases[] = {
        {"SD", "6500", "6000", true},   {"SD", "7200", "6000", false}, {"SD", "12500", "12000", false},
        {"TK", "6500", "6000", false},  {"SD", "4000", "4500", false}, {"SD", "5000", "4000", true},
        {"SD", "10001", "10000", false}, {"SD", "", "6000", false},   {"SD", "6500", "", false},
    };
    for (const auto& c : cases) {
        // InsType starts with a mark that is neither answer, so the check below proves that a
        // result of no change clears the old value instead of leaving it.
        db::Dataset& t = row({QStringLiteral("VehBody=") + QLatin1String(c.body),
                              QStringLiteral("VehGrossWeight=") + QLatin1String(c.gross),
                              QStringLiteral("EmisOdom=") + QLatin1String(c.rating), QStringLiteral("InsType=?")});
        EXPECT_EQ(process->SetWeightClassChange(t), c.change) << c.gross << " / " << c.rating;
        EXPECT_EQ(t.FieldByName(QStringLiteral("InsType"))->AsString(), c.change ? QStringLiteral("Y") : QString());
    }
}

// Only the Codes entry under PlateTagCodes is read, so NR from the other section is not silent.
// Quotes keep the blank inside "Y Z" and are removed. Codes match with their case: ab is loaded,
// yet a row with AB is not silent.
TEST_F(StatesTest, SilentCodesComeFromTheIniBesideTheProgram)
{
    EXPECT_TRUE(process->FSilentCodes.isEmpty()); // no file
    // Stops the test if the file cannot be written, since everything after it depends on these
    // codes.
    ASSERT_TRUE(WriteFileSafely(dir.path() + QStringLiteral("/SILENT.INI"),
                                "[Other]\r\nCodes=NR\r\n[PlateTagCodes]\r\nCodes=XX,\"Y Z\",ab\r\n"));
    // The file was written after the module was made, so the codes have to be loaded explicitly
    // before IsSilentMode can use them.
    EXPECT_TRUE(process->LoadSilentCodes());
    EXPECT_EQ(process->FSilentCodes, (QStringList{QStringLiteral("XX"), QStringLiteral("Y Z"), QStringLiteral("ab")}));
    EXPECT_TRUE(process->IsSilentMode(row({QStringLiteral("PlateTagCode=XX")})));
    EXPECT_FALSE(process->IsSilentMode(row({QStringLiteral("PlateTagCode=AB")})));
    EXPECT_FALSE(process->IsSilentMode(row({QStringLiteral("PlateTagCode=NR")})));
}

} // namespace
