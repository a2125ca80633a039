// The validation scheme: its colour sets, the activity-line format and loading the profile file.
#include "CDVFakes.h"

#include "Lib/validation/CDVScheme.h"
#include "framework/cAppFolders.h"

#include <gtest/gtest.h>

namespace {

TEST(CDVScheme, StartsWithTheDefaultColoursAndFormat)
{
    const TCDVScheme scheme;
    EXPECT_EQ(scheme.Colors.ColorInvalid, CDVColor::rgb(255, 255, 183));
    EXPECT_EQ(scheme.Colors.ColorDisabled, CDVColor::system(CDVColor::BtnFace));
    EXPECT_EQ(scheme.Colors.ColorEditable, CDVColor::system(CDVColor::Window));
    EXPECT_EQ(scheme.LabelColors.ColorInvalid, CDVColor::rgb(128, 0, 0));
    EXPECT_EQ(scheme.LabelColors.ColorDisabled, CDVColor::system(CDVColor::BtnFace));
    EXPECT_EQ(scheme.LabelAction, claNone);
    EXPECT_EQ(scheme.Profile(), nullptr);
    // A hidden control takes the editable colour.
    EXPECT_EQ(scheme.Colors.ForState(ccsHidden), scheme.Colors.ColorEditable);
}

TEST(CDVScheme, FormatsActivityLines)
{
    const TCDVScheme scheme;
    // The name is padded to 20 characters and one more space comes before the equals sign, so the
    // ten letters of actRequire are followed by eleven blanks. An argument holding a space is put
    // in quotes, a plain one is not.
    EXPECT_EQ(scheme.FormatActivity(QStringLiteral("actRequire"), {"Owner1", "DARK BLUE"}),
              QStringLiteral("Act: actRequire           =Owner1,\"DARK BLUE\""));
    // A name of 24 characters is longer than the padding and is kept whole, still with its one
    // space. An empty argument list leaves nothing after the equals sign.
    EXPECT_EQ(scheme.FormatActivity(QStringLiteral("actOnlyOneOfOptional1234"), {}),
              QStringLiteral("Act: actOnlyOneOfOptional1234 ="));
}

struct FormatCase {
    const char* format;
    QStringList args;
    const char* result;
};

class FormatText : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatText, FillsStringSpecifications)
{
    EXPECT_EQ(CDVFormatText(QString::fromUtf8(GetParam().format), GetParam().args),
              QString::fromUtf8(GetParam().result));
}

// Width pads on the left, or on the right with a minus, and precision cuts: %.2s turns abcd into
// ab. An unsupported %d is left as written and uses up no argument, so x still goes to the %s
// after it. A %s without an argument becomes empty text, and a lone percent sign at the end stays.
INSTANTIATE_TEST_SUITE_P(Cases, FormatText,
                         ::testing::Values(FormatCase{"%s-%s", {"a", "b"}, "a-b"},
                                           FormatCase{"[%5s]", {"ab"}, "[   ab]"},
                                           FormatCase{"[%-5s]", {"ab"}, "[ab   ]"},
                                           FormatCase{"[%.2s]", {"abcd"}, "[ab]"},
                                           FormatCase{"100%% %s", {"x"}, "100% x"},
                                           FormatCase{"%d %s", {"x"}, "%d x"},
                                           FormatCase{"%s %s", {"x"}, "x "},
                                           FormatCase{"end %", {}, "end %"}));

class SchemeProfile : public ::testing::Test {
protected:
    // The program path is shared by the whole process. It names a file inside the scratch folder,
    // so the profile is looked up there, and TearDown clears it again before the next test.
    void SetUp() override { SetProgramFilePath(m_dir.file(QStringLiteral("XOQKYX"))); }
    void TearDown() override { SetProgramFilePath(QString()); }

    cdvtest::ScratchErrorLog m_log;
    kyxtest::ScratchDir m_dir;
};

TEST_F(SchemeProfile, LoadsTheNamedFileFromTheProgramFolder)
{
    // The file name and the section name differ in letter case from what is asked for below, so
    // both look-ups have to ignore case.
    m_dir.write(QStringLiteral("cdv_profile.TXT"), "[INIT frmX]\nactRequire=A\n[END]\n");
    TCDVScheme scheme;
    scheme.SetProfileName(QStringLiteral("CDV_Profile.txt"));
    ASSERT_NE(scheme.Profile(), nullptr);
    EXPECT_NE(scheme.Profile()->LocateSection(QStringLiteral("init FRMX")), nullptr);

    // The same name does not reload; a new name discards the store.
    TCDVProfile* first = scheme.Profile();
    scheme.SetProfileName(QStringLiteral("CDV_Profile.txt"));
    EXPECT_EQ(scheme.Profile(), first);
    // An empty name loads nothing and logs nothing, and the accessor gives null again. The pointer
    // in first must not be used after this call.
    scheme.SetProfileName(QString());
    EXPECT_EQ(scheme.Profile(), nullptr);
    EXPECT_TRUE(m_log.Entries().isEmpty());
}

TEST_F(SchemeProfile, AMissingFileIsLoggedAndLeavesAnEmptyStore)
{
    TCDVScheme scheme;
    scheme.SetProfileName(QStringLiteral("Missing.txt"));
    // A named profile that cannot be read still gives a store, only with no sections. Null
    // therefore means that no profile is named, not that loading failed.
    ASSERT_NE(scheme.Profile(), nullptr);
    EXPECT_EQ(scheme.Profile()->Count(), 0);
    // This has to be an ASSERT, because at(0) below needs an entry to exist.
    ASSERT_EQ(m_log.Entries().size(), 1);
    EXPECT_TRUE(m_log.Entries().at(0).startsWith(QStringLiteral("CDV: LoadProfile: ")));
}

} // namespace
