// The registration screen's verification and power-of-attorney controls on a real screen: the boxes act only
// on the clerk's click and follow the deal shown, the power-of-attorney window's record lands in the party's
// place of Section9, "RUN DLDV" splits and writes back the name, a type change resets the flags.
#include "RegtEntryFixture.h"
#include "support/TestClock.h"
#include "framework/cKyxTypes.h"
#include "framework/gui/DateMaskEdit.h"
#include "screens/entry/ufrmDLDVInq.h"
#include "screens/entry/ufrmDLDVPOA.h"
#include "screens/rules/DldvPoaData.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace regtentrytest;

namespace
{

// Sections are separated by "~", and the last one holds the parties' records separated by ";". The
// records stand in the order O1, O2, L1, L2, so record 4 is the co-lessee's and record 3 the
// lessee's.
const QString kSection9 = QStringLiteral("H1~H2~H3~H4~A;O1|||||||||||||||||||;O2|||||||||||||||||||;"
                                         "L1|||||||||||||||||||;L2|||||||||||||||||||~");

// Finds the screen's boxes and buttons by object name, so a test must open the form first. An
// unknown name gives nullptr.
class RegtEntryDldvTest : public RegtEntryTest
{
protected:
    QCheckBox* box(const char* name) { return form->findChild<QCheckBox*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(QString::fromLatin1(name)); }
};

// Follows one click through the window it opens to the two fields it changes: the party's record
// in Section9 and the party's flag in Lease2DOB.
TEST_F(RegtEntryDldvTest, PoaBoxOfTheCoLesseeStoresItsRecordAndFlag)
{
    deal(QStringLiteral("A1"), {QStringLiteral("Lease2DOB=0000"), QStringLiteral("Section9=") + kSection9});
    open({QStringLiteral("A1=FALSE")});
    QCheckBox* chk = box("chkPOA4");
    ASSERT_NE(chk, nullptr);
    ASSERT_TRUE(chk->isEnabled());
    // The box must be on the visible page, since the test works it with a real mouse click.
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsLessee")));
    ASSERT_TRUE(chk->isVisible());
    bool windowOpened = false;
    // Queued before the click, because the window opens while the click is being handled.
    TDialogService::Instance().QueueDialog(
        [&windowOpened](QDialog& d) {
            auto& poa = dynamic_cast<TDLDVPOA&>(d);
            windowOpened = true;
            EXPECT_EQ(poa.Session().poaFor, QStringLiteral("L2"));
            EXPECT_EQ(poa.DL_type, QStringLiteral("DL No")) << "the type the radio group shows";
            poa.LastName->setText(QStringLiteral("HOLDER"));
            poa.Save();
            // The window closes with Cancel after Save, so the record is kept because it was saved
            // and not because of the closing result.
            return int(mrCancel);
        },
        QStringLiteral("DLDVPOA"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("POA Information Saved Successfully !"));
    QTest::mouseClick(chk, Qt::LeftButton);
    EXPECT_TRUE(windowOpened);
    // The stored 0000 is filled up with zeros to ten flags, and the tenth, the co-lessee's, is
    // set.
    EXPECT_EQ(row().FieldByName(QStringLiteral("Lease2DOB"))->AsString(), QStringLiteral("0000000001"));
    const QString section9 = row().FieldByName(QStringLiteral("Section9"))->AsString();
    EXPECT_TRUE(section9.startsWith(QStringLiteral("H1~H2~H3~H4~A;O1|||"))) << section9.toStdString();
    EXPECT_EQ(dldv::ParsePoaRecord(dldv::PoaRecord(section9, 4))[dldv::piLast], QStringLiteral("HOLDER"));
    // Only the fourth record may change. Its neighbour must come back exactly as it was, with its
    // empty fields.
    EXPECT_EQ(dldv::PoaRecord(section9, 3), QStringLiteral("L1|||||||||||||||||||"));
    EXPECT_TRUE(button("btnLesseePOAInfo")->isEnabled());

    // The second click unticks the box: the flag goes back to 0 and the information button is
    // disabled, with no window queued for it.
    QTest::mouseClick(chk, Qt::LeftButton);
    EXPECT_EQ(row().FieldByName(QStringLiteral("Lease2DOB"))->AsString(), QStringLiteral("0000000000"));
    EXPECT_FALSE(button("btnLesseePOAInfo")->isEnabled());
}

TEST_F(RegtEntryDldvTest, BoxesFollowTheDealShownAndOpenNothingBySetting)
{
    // The seventh flag belongs to chkPOA1 and the eighth to ChKPOA2, so moving from A1 to A2 must
    // untick one box and tick the other.
    deal(QStringLiteral("A1"), {QStringLiteral("Lease2DOB=0000001000")});
    deal(QStringLiteral("A2"), {QStringLiteral("Lease2DOB=0000000100")});
    open({QStringLiteral("A1=FALSE"), QStringLiteral("A2=FALSE")});
    form->OpenControl(QStringLiteral("A1"));
    EXPECT_TRUE(box("chkPOA1")->isChecked());
    EXPECT_FALSE(box("ChKPOA2")->isChecked());
    EXPECT_TRUE(button("btnOwnPOAInfo")->isEnabled());
    form->OpenControl(QStringLiteral("A2"));
    EXPECT_FALSE(box("chkPOA1")->isChecked()) << "the previous deal's mark is not kept";
    EXPECT_TRUE(box("ChKPOA2")->isChecked());
    // No window was queued, so one opened merely by setting a box would have been collected here.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

// The row keeps the last name and suffix in one field. SMITH JR is split into SMITH and JR for the
// window and joined again when it closes.
TEST_F(RegtEntryDldvTest, RunDldvSplitsTheSuffixAndMarksTheVerifiedOwner)
{
    deal(QStringLiteral("A1"), {QStringLiteral("Own1LastName=SMITH JR"), QStringLiteral("Lease2DOB=0000")});
    open({QStringLiteral("A1=FALSE")});
    TDialogService::Instance().QueueDialog(
        [](QDialog& d) {
            auto& inq = dynamic_cast<TDLDVInq&>(d);
            EXPECT_EQ(inq.LastName->text(), QStringLiteral("SMITH"));
            EXPECT_EQ(inq.Suffix->text(), QStringLiteral("JR"));
            EXPECT_EQ(inq.FirstName->text(), QStringLiteral("JOHN"));
            EXPECT_EQ(inq.ctrlNumber, QStringLiteral("A1"));
            // With the suffix cleared, the joined name must be SMITH alone, without the blank that
            // stood before JR.
            inq.Suffix->clear(); // the clerk corrects the name; the host verified it
            inq.Session().status = QStringLiteral("S");
            return int(mrCancel);
        },
        QStringLiteral("DLDVInq"));
    QTest::mouseClick(button("btnOwn1DLDV"), Qt::LeftButton);
    EXPECT_EQ(field("Own1LastName"), QStringLiteral("SMITH")) << "no blank where the suffix was";
    // The first flag is owner 1's verification, set by the status S although the window closed
    // with Cancel.
    EXPECT_EQ(row().FieldByName(QStringLiteral("Lease2DOB"))->AsString(), QStringLiteral("1000000000"));

    // A cancelled verification writes the names back but leaves the flags.
    TDialogService::Instance().QueueDialog([](QDialog&) { return int(mrCancel); }, QStringLiteral("DLDVInq"));
    QTest::mouseClick(button("BtnOwn2DLDV"), Qt::LeftButton);
    // The second flag stays 0: the S of owner 1's run must not count for owner 2.
    EXPECT_EQ(row().FieldByName(QStringLiteral("Lease2DOB"))->AsString(), QStringLiteral("1000000000"));
}

// The licence typed on the Owner page is what the clerk verifies: the window opens with it.
TEST_F(RegtEntryDldvTest, RunDldvCarriesTheLicenceTypedOnThePage)
{
    deal(QStringLiteral("A1"),
         {QStringLiteral("Own1LastName=SMITH"), QStringLiteral("Lease2DOB=0000"), QStringLiteral("OwnSupp2=A123456789012"),
          QStringLiteral("Own1MiddleName=05/14/1980"), QStringLiteral("Own2ID=S9876543"),
          QStringLiteral("Own2MiddleName=19791231")});
    open({QStringLiteral("A1=FALSE")});
    QStringList seen;
    // One function serves both owners. It notes the number and birth date each window opens with,
    // so the list holds owner 1's pair and then owner 2's.
    const auto look = [&seen](QDialog& d) {
        auto& inq = dynamic_cast<TDLDVInq&>(d);
        seen << inq.DLNum->text() << inq.edtDOB->text();
        return int(mrCancel);
    };
    TDialogService::Instance().QueueDialog(look, QStringLiteral("DLDVInq"));
    QTest::mouseClick(button("btnOwn1DLDV"), Qt::LeftButton);
    TDialogService::Instance().QueueDialog(look, QStringLiteral("DLDVInq"));
    QTest::mouseClick(button("BtnOwn2DLDV"), Qt::LeftButton);
    // The two birth dates are stored differently, 05/14/1980 and 19791231, but the window shows
    // both as month/day/year.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A123456789012"), QStringLiteral("05/14/1980"),
                                 QStringLiteral("S9876543"), QStringLiteral("12/31/1979")}));
}

// Making owner 1 a company clears that owner's first flag and the Y in fifth place, while flags
// two to four stay set: 1111Y00000 becomes 0111000000.
TEST_F(RegtEntryDldvTest, CompanyOwnerResetsTheOwnerFlags)
{
    const kyxtest::FixedClock clock;
    deal(QStringLiteral("A1"), {QStringLiteral("Lease2DOB=1111Y00000")});
    open({QStringLiteral("A1=FALSE")});
    // The row must be in edit state before a field is set. The reset then follows from the field
    // change itself, with no click on the screen.
    row().Edit();
    kyx::TDatasetFields(row()).setText(QStringLiteral("Own1Type"), QStringLiteral("C"));
    EXPECT_EQ(row().FieldByName(QStringLiteral("Lease2DOB"))->AsString(), QStringLiteral("0111000000"));
    // Written as the date box writes a date, so that it shows as the date it is.
    EXPECT_EQ(kyx::TDatasetFields(row()).editText(QStringLiteral("Own1MiddleName")),
              clock.today().toString(QStringLiteral("MM/dd/yyyy")));
}

TEST_F(RegtEntryDldvTest, CoOwnerDobCIsToday)
{
    // With the clock held, the date put in and the date compared are the same day, even if the
    // test runs across midnight.
    const kyxtest::FixedClock clock;
    deal(QStringLiteral("A1"), {QStringLiteral("Lease2DOB=0000")});
    open({QStringLiteral("A1=FALSE")});
    row().Edit();
    // The value goes in as edited text, the way a clerk's typing would, and a small c works as the
    // shorthand too.
    kyx::TDatasetFields(row()).setEditText(QStringLiteral("Own2MiddleName"), QStringLiteral("c"));
    EXPECT_EQ(kyx::TDatasetFields(row()).editText(QStringLiteral("Own2MiddleName")),
              clock.today().toString(QStringLiteral("MM/dd/yyyy")));
    // Owner 1's date of birth has no such shorthand.
    kyx::TDatasetFields(row()).setEditText(QStringLiteral("Own1MiddleName"), QStringLiteral("C"));
    EXPECT_EQ(kyx::TDatasetFields(row()).editText(QStringLiteral("Own1MiddleName")), QStringLiteral("C"));
}

} // namespace
