// The verification window's rules without a display: required values, the confirmation text, the states that
// take no part and the applicant summary's WID list.
#include "screens/rules/DldvInquiryRules.h"

#include <gtest/gtest.h>

using namespace dldv;

namespace
{

// A complete request that passes the missing and overlong checks; tests spoil single values of it.
// The two dates differ in form on purpose: expires carries slashes, dob is eight bare digits.
TDldvRequest full()
{
    TDldvRequest r;
    r.state = QStringLiteral("PA");
    r.number = QStringLiteral("12345678");
    r.expires = QStringLiteral("08/31/2030");
    r.firstName = QStringLiteral("JOHN");
    r.middleName = QStringLiteral("Q");
    r.lastName = QStringLiteral("SMITH");
    r.suffix = QStringLiteral("JR");
    r.dob = QStringLiteral("05141980");
    return r;
}

// The order belongs to the rule, not to the caller: state is cleared first here but reported last.
// Each message starts with a carriage return, so the results can be appended to a heading as they
// are.
TEST(DldvInquiryRules, MissingValuesAreListedInOrder)
{
    EXPECT_TRUE(MissingFields(full()).isEmpty());
    TDldvRequest r = full();
    r.state.clear();
    // An edit mask left unfilled still holds its slashes, so this counts as missing just as an
    // empty string does.
    r.expires = QStringLiteral("  /  /    ");
    r.firstName = QStringLiteral("  ");
    EXPECT_EQ(MissingFields(r),
              QStringLiteral("\rDL Expire Date is missing\rFirst Name is missing\rDL State is missing"));
    // An empty request gives six messages, fewer than the eight values full() sets.
    EXPECT_EQ(MissingFields(TDldvRequest{}).count(QStringLiteral(" is missing")), 6);
}

TEST(DldvInquiryRules, ValuesLongerThanTheirFieldsAreListed)
{
    TDldvRequest r = full();
    // The limits are inclusive: 20 characters pass here and the one appended below makes 21, which
    // is reported. Likewise the suffix "VIII" fits its 4 and "VIIII" does not.
    r.number = QStringLiteral("A1234567890123456789");       // 20: fits
    r.middleName = QStringLiteral("MARIA-ALEXANDRA-LOUISE"); // 22
    r.suffix = QStringLiteral("VIII");
    EXPECT_EQ(OverlongFields(r), QStringLiteral("\rMiddle Name is longer than 20 characters"));
    r.number += u'0';
    r.suffix = QStringLiteral("VIIII");
    r.firstName = QStringLiteral("  JOHN  "); // blanks around do not count
    EXPECT_EQ(OverlongFields(r), QStringLiteral("\rDL Number is longer than 20 characters\r"
                                                "Middle Name is longer than 20 characters\r"
                                                "Suffix is longer than 4 characters"));
    EXPECT_TRUE(OverlongFields(full()).isEmpty());
}

// The text is compared exactly, including the uneven blanks around the colons. The birth date is
// kept as 05141980 but shown as 05/14/1980, and idCard turns the label "DL No" into "ID No".
TEST(DldvInquiryRules, ConfirmationNamesTheCardKind)
{
    TDldvRequest r = full();
    EXPECT_EQ(ConfirmationText(r), QStringLiteral("DL State :PA\rDL No :12345678\rDL Expiration Date :08/31/2030\r"
                                                  "First Name : JOHN\rMiddle Name : Q\rLast Name  :SMITH\r"
                                                  "Suffix :JR\rDOB : 05/14/1980"));
    r.idCard = true;
    EXPECT_TRUE(ConfirmationText(r).contains(QStringLiteral("\rID No :12345678\r")));
}

TEST(DldvInquiryRules, StatesAndDates)
{
    for (const char* code : {"AK", "MN", "NH", "OK", "CA", "LA", "NY", "UT"})
        EXPECT_TRUE(NonParticipating(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(NonParticipating(QStringLiteral("PA")));
    EXPECT_EQ(StateCodeOfItem(QStringLiteral("NY | NEW YORK")), QStringLiteral("NY"));
    // Turns month/day/year into year-first digits; input too short to be a date gives an empty
    // string instead of a partial one.
    EXPECT_EQ(XOQString(QStringLiteral("05/14/1980")), QStringLiteral("19800514"));
    EXPECT_EQ(XOQString(QStringLiteral("0514")), QString());
    EXPECT_EQ(XOQDate(QStringLiteral("05141980")), QStringLiteral("05/14/1980"));
    EXPECT_EQ(YMDToMDY(QStringLiteral("19800514")), QStringLiteral("05141980"));
}

// Line ends and commas both separate entries, and a trailing line end adds no empty entry. One
// other character, even a blank, turns the whole result into "-1" instead of dropping that entry.
// An empty memo gives an empty string, which callers must keep apart from "-1".
TEST(DldvInquiryRules, WidListRefusesAnyOtherCharacter)
{
    struct Case {
        QString memo, want;
    };
    const Case cases[] = {
        {QStringLiteral("1234567\n7654321"), QStringLiteral("1234567,7654321")},
        {QStringLiteral("A1,B2\r\nC3\n"), QStringLiteral("A1,B2,C3")},
        {QStringLiteral("123-456"), QStringLiteral("-1")},
        {QStringLiteral("123 456"), QStringLiteral("-1")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildWIDsList(c.memo), c.want) << c.memo.toStdString();
}

// Two stored forms are converted after trimming: " 19791231 " becomes 12311979. Text in neither
// form comes back unchanged, so "C" and "5/14/1980", whose month has one digit, pass through, and
// the result is not always eight digits.
TEST(DldvInquiryRules, StoredDatesOfBirthInTheWindowsForm)
{
    const std::pair<const char*, const char*> cases[] = {
        {"05/14/1980", "05141980"}, {"19800514", "05141980"}, {" 19791231 ", "12311979"},
        {"", ""},                   {"C", "C"},               {"5/14/1980", "5/14/1980"},
    };
    for (const auto& [stored, want] : cases)
        EXPECT_EQ(dldv::StoredDateToMDY(QString::fromLatin1(stored)), QString::fromLatin1(want)) << stored;
}

} // namespace
