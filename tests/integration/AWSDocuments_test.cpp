// The web-suite documents without a connection: requests against golden files, the reading of replies, name
// splitting, type letters, the ".adp" line and its scrambling.
#include "integration/AWSDocuments.h"
#include "platform/ini/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{
// These values go into the requests that are compared byte for byte with the golden files, so
// changing one that lands in a document means changing those files too.
TAWSProduct Product()
{
    return {QStringLiteral("QJW"), QStringLiteral("SIMSERVER"), QStringLiteral("51694ECB28"),
            QStringLiteral("urn:example:eoapi")};
}

// A golden file kept with plain line ends: the wire form has CR LF between lines and CR LF ETX at the end.
QByteArray Golden(const char* name)
{
    // The folder is fixed at build time to the test's source directory, so the golden files are
    // found whatever the working directory is.
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/golden/") + QLatin1String(name));
    // ASSERT_TRUE cannot be used in a function that returns a value. After a failed open the
    // result is just the ETX byte, so the comparison in the caller fails as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QByteArray text = file.readAll();
    // The file must hold bare LF: a CR LF already in it would become CR CR LF. Its last line needs
    // a line end too, or the CR LF before the ETX is missing.
    text.replace("\n", "\r\n");
    return text + '\x03';
}
} // namespace

TEST(AWSDocuments, RequestsAsTheWebSuiteReadsThem)
{
    // The comparison covers the whole document, so white space, line ends and the closing ETX
    // count as much as the values.
    EXPECT_EQ(BuildXmlDealRequest(Product(), QStringLiteral("SALES"), QStringLiteral("1001-A")),
              Golden("AwsDealRequest.xml"));
    EXPECT_EQ(BuildXmlCustomerRequest(Product(), QStringLiteral("SALES"), QStringLiteral("4*5001")),
              Golden("AwsCustomerRequest.xml"));
    EXPECT_EQ(BuildXmlDealerRequest(Product(), QStringLiteral("SALES")), Golden("AwsDealerRequest.xml"));
}

// A value is inserted once and as text: markup or a placeholder in a group name changes nothing else.
TEST(AWSDocuments, InsertedValuesCannotChangeTheDocument)
{
    TAWSProduct product = Product();
    product.ProductServerPassword = QStringLiteral("p<w>&d");
    product.NamespaceUri = QStringLiteral("urn:\"x\"");
    const QString request = QString::fromUtf8(
        BuildXmlDealRequest(product, QStringLiteral("%Selection</Group><Evil>"), QStringLiteral("1001")));
    // The group holds the text of a placeholder as well as markup. The percent sign has to come
    // through untouched while the angle brackets are escaped.
    EXPECT_TRUE(request.contains(QStringLiteral("<Group>%Selection&lt;/Group&gt;&lt;Evil&gt;</Group>")));
    EXPECT_TRUE(request.contains(QStringLiteral("<Password>p&lt;w&gt;&amp;d</Password>")));
    // This value sits inside a quoted attribute, where a bare quote would end it early, so quotes
    // need escaping here besides the usual markup characters.
    EXPECT_TRUE(request.contains(QStringLiteral("xmlns:eoapi=\"urn:&quot;x&quot;\"")));
    // Expanding the inserted %Selection in a later pass would write the selection a second time
    // and make this count 2.
    EXPECT_EQ(request.count(QStringLiteral("WITH ID")), 1);
}

// Validity is judged on the text as typed, while cleaning turns it into upper case, drops
// unsuitable characters and cuts it to 15. So "ab-12" is valid before cleaning, and a number of 16
// digits is refused although its cleaned form has an acceptable length.
TEST(AWSDocuments, DealNumbers)
{
    struct Case {
        const char* typed;
        bool valid;
        const char* cleaned;
    };
    for (const Case& c : {Case{"1001", true, "1001"}, Case{"ab-12", true, "AB-12"}, Case{"12/3", false, "123"},
                          Case{"12\"3", false, "123"}, Case{"../x", false, "X"}, Case{"", false, ""},
                          Case{"1234567890123456", false, "123456789012345"}, Case{"A B", false, "AB"}}) {
        EXPECT_EQ(IsValidDealNumber(QString::fromUtf8(c.typed)), c.valid) << c.typed;
        EXPECT_EQ(CleanDealNumber(QString::fromUtf8(c.typed)), QString::fromUtf8(c.cleaned)) << c.typed;
    }
}

// A readable reply must be longer than 325 bytes, and it is refused only when a nonzero code and a
// message come together: "5" with no text, or "0" with "NOTE", still counts as a deal. For an
// unreadable reply the size alone decides, so 400 bytes pass and 300 do not.
TEST(AWSDocuments, WhenAGroupHoldsTheDeal)
{
    struct Case {
        qsizetype size;
        bool readable;
        const char *code, *message;
        bool has;
    };
    for (const Case& c : {Case{326, true, "0", "", true}, Case{325, true, "0", "", false},
                          Case{900, true, "5", "DEAL FILE LOCKED", false}, Case{900, true, "5", "", true},
                          Case{900, true, "0", "NOTE", true}, Case{400, false, "", "", true},
                          Case{300, false, "", "", false}})
        EXPECT_EQ(GroupHasDeal(c.size, c.readable, QLatin1String(c.code), QLatin1String(c.message)), c.has)
            << c.size << " " << c.code << " " << c.message;
}

// The first comma ends the last name; after it the first word is the first name and the rest the
// middle name, with runs of blanks reduced to one. Without a comma the whole text is the last
// name. A second comma has no meaning, which is why "O'NEIL, PAT, X" gives "PAT," with its comma.
TEST(AWSDocuments, NameSplitting)
{
    struct Case {
        const char *text, *last, *first, *middle;
    };
    for (const Case& c : {Case{"SMITH JR, JOHN A", "SMITH JR", "JOHN", "A"}, Case{"ACME MOTORS", "ACME MOTORS", "", ""},
                          Case{"  DOE ,  JANE  MARIE ANN ", "DOE", "JANE", "MARIE ANN"}, Case{"SMITH,", "SMITH", "", ""},
                          Case{", JOHN", "", "JOHN", ""}, Case{"", "", "", ""}, Case{"O'NEIL, PAT, X", "O'NEIL", "PAT,", "X"}}) {
        const TParsedName name = ParseName(QString::fromUtf8(c.text));
        EXPECT_EQ(name.Last, QString::fromUtf8(c.last)) << c.text;
        EXPECT_EQ(name.First, QString::fromUtf8(c.first)) << c.text;
        EXPECT_EQ(name.Middle, QString::fromUtf8(c.middle)) << c.text;
    }
}

// The deal date is written in the short date format of the product INI that ships.
TEST(AWSDocuments, BuyerTypeAndAge)
{
    const QString shipped = kyxtest::programDir() + QStringLiteral("/XOQKYX.ini");
    const QString dateFormat = kyx::IniFile(shipped).readString(u"Project", u"ShortDateFormat");
    ASSERT_FALSE(dateFormat.isEmpty()) << "no short date format in " << shipped.toStdString();
    TAITagList list;
    list.Set(QStringLiteral("Deal_Name1"), QStringLiteral("SMITH JR, JOHN A"));
    list.Set(QStringLiteral("Deal_CoName1"), QStringLiteral("ACME MOTORS"));
    list.Set(QStringLiteral("Deal_Age"), QStringLiteral("3"));
    // One call rewrites several tags in place: the names are split, a type letter is stored for
    // each buyer, and the age in days becomes a date. Three days before 1 March 2026 is 26
    // February.
    UpdateAdpMetaData(list, QDate(2026, 3, 1), dateFormat);
    EXPECT_EQ(list.Value(QStringLiteral("Deal_Name1")), QStringLiteral("SMITH JR"));
    EXPECT_EQ(list.Value(QStringLiteral("Deal_FirstName")), QStringLiteral("JOHN"));
    EXPECT_EQ(list.Value(QStringLiteral("Deal_MiddleName")), QStringLiteral("A"));
    EXPECT_EQ(list.Value(QStringLiteral("Deal_Name")), QStringLiteral("I"));
    EXPECT_EQ(list.Value(QStringLiteral("Deal_CoName1")), QStringLiteral("ACME MOTORS"));
    EXPECT_EQ(list.Value(QStringLiteral("Deal_CoBuyer")), QStringLiteral("C"));
    EXPECT_EQ(list.Value(QStringLiteral("Deal_Age")), QStringLiteral("02/26/2026"));
    // An age that is not a plain count of days within range is emptied instead of being passed on.
    // The tag is set again before each call because the call replaces it; the names were already
    // split by the first call and are not checked here.
    for (const char* age : {"3 DAYS", "-3", "", "99999999999"}) {
        list.Set(QStringLiteral("Deal_Age"), QLatin1String(age));
        UpdateAdpMetaData(list, QDate(2026, 3, 1), dateFormat);
        EXPECT_EQ(list.Value(QStringLiteral("Deal_Age")), QString()) << age;
    }
}

TEST(AWSDocuments, TypeLetters)
{
    struct Case {
        const char *letter, *value;
        // No value means the text cannot be converted, which differs from an empty text that
        // converts to an empty text.
        std::optional<const char*> result;
    };
    // N drops the decimal point without scaling, so "1234.50" gives 123450 but "-12.5" gives -125.
    // D writes a four-digit year and d a two-digit one; both read year-month-day with dashes,
    // ignore a time after it and return other forms unchanged. S removes punctuation, while s and
    // an unknown letter leave the text alone.
    for (const Case& c : {Case{"N", "1234.50", "123450"}, Case{"A", "007", "7"}, Case{"N", "", ""},
                          Case{"N", "-12.5", "-125"}, Case{"N", "12A", std::nullopt}, Case{"A", "1,234", std::nullopt},
                          Case{"D", "2026-03-05", "03/05/2026"}, Case{"d", "2026-03-05", "03/05/26"},
                          Case{"D", "2026-03-05T10:00:00", "03/05/2026"}, Case{"D", "03/05/2026", "03/05/2026"},
                          Case{"D", "2026/03/05", "2026/03/05"}, Case{"S", "O'NEIL-SMITH, J.R. #2 \"X\"", "ONEILSMITH JR 2 X"},
                          Case{"s", "A,B.C", "A,B.C"}, Case{"Z", "A,B", "A,B"}}) {
        const auto converted = ConvertByTypeLetter(QLatin1String(c.letter), QString::fromUtf8(c.value));
        // The test has to stop on a mismatch here, since the next check reads the expected text,
        // which may not exist.
        ASSERT_EQ(converted.has_value(), c.result.has_value()) << c.letter << " " << c.value;
        if (converted) {
            EXPECT_EQ(*converted, QString::fromUtf8(*c.result)) << c.letter << " " << c.value;
        }
    }
}

TEST(AWSDocuments, TheAdpLine)
{
    TAITagList list;
    list.Set(QStringLiteral("Deal_DealNo"), QStringLiteral("1001"));
    list.Set(QStringLiteral("Deal_CashPrice"), QStringLiteral("28450.00"));
    list.Set(QStringLiteral("Deal_Model"), QStringLiteral("ACCORD, \"EX\""));
    list.Set(QStringLiteral("Deal_ContractDate"), QStringLiteral("2026-03-05"));
    const QByteArray csv = "Seq,Type,Width,Tag\r\n1,s,15,Deal_DealNo\r\n2,N,12,Deal_CashPrice\r\n3,s,20,Deal_Model\r\n"
                           "4,D,10,Deal_ContractDate\r\n5,s,10,Deal_Missing\r\n";
    QString why;
    // The s type alone keeps punctuation, but inside the line each comma and quote becomes a
    // blank, so that it cannot end a field: ACCORD, "EX" gets three blanks in the middle and one
    // at the end. A tag missing from the list gives an empty field and no error.
    EXPECT_EQ(BuildAdpLine(csv, list, why), QByteArray(R"("1001","2845000","ACCORD   EX ","03/05/2026","")"));
    EXPECT_TRUE(why.isEmpty());

    EXPECT_TRUE(BuildAdpLine("Seq,Type,Width,Tag\r\n1,s,15\r\n", list, why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("line 2"))) << why.toStdString();
    list.Set(QStringLiteral("Deal_CashPrice"), QStringLiteral("CALL"));
    // One value that its letter cannot convert rejects the whole line, and the reason names the
    // tag.
    EXPECT_TRUE(BuildAdpLine(csv, list, why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("Deal_CashPrice")));
    EXPECT_TRUE(BuildAdpLine("Seq,Type,Width,Tag\r\n", list, why).isEmpty());
}

TEST(AWSDocuments, ScramblingInBlocksOfTheKey)
{
    const auto key = AdpKeyFromSetting(DefaultAdpKeySetting());
    ASSERT_TRUE(key.has_value());
    ASSERT_EQ(key->size(), 17);
    // Size and number of printable bytes identify the default key without repeating it here.
    int printable = 0;
    for (const char c : *key)
        printable += (c >= 0x20 && c < 0x7f) ? 1 : 0;
    EXPECT_EQ(printable, 13);

    // The lengths lie around the key's 17 bytes: nothing, less than one block, exactly one, one
    // byte more, and 35 for two blocks and one byte.
    for (const qsizetype length : {0, 1, 16, 17, 18, 35, 1000}) {
        QByteArray plain(length, '\0');
        for (qsizetype i = 0; i < length; ++i)
            plain[i] = static_cast<char>('A' + i % 26);
        const QByteArray scrambled = ScrambleAdp(plain, *key);
        ASSERT_EQ(scrambled.size(), length);
        for (qsizetype i = 0; i < length; ++i)
            ASSERT_EQ(static_cast<char>(scrambled.at(i) ^ key->at(i % 17)), plain.at(i)) << length << " at " << i;
        // XOR with the same key undoes itself, so one function both scrambles and restores.
        EXPECT_EQ(ScrambleAdp(scrambled, *key), plain) << length;
    }
    // Refused are an empty setting, one that is too short, one with characters that are not hex
    // digits, and one with an odd number of digits.
    for (const char* bad : {"", "00", "zz4b59584f514b45594144503031010203", "4b59584f514b45594144503031010203040"})
        EXPECT_FALSE(AdpKeyFromSetting(QLatin1String(bad)).has_value()) << bad;
}

TEST(AWSDocuments, DealerReplyPairsAndPrefixedValues)
{
    TAITagList list;
    // Both items use the same element names, so a plain reading would keep just the last one. Pair
    // reading builds the name from the id up to its star: "01*DNA" becomes 01.
    ASSERT_TRUE(ReadAWSReply("<Result><PRIVLIBFinanceInsurance><HostItemID>01*DNA</HostItemID><Contents>DEMO MOTORS"
                             "</Contents></PRIVLIBFinanceInsurance><PRIVLIBFinanceInsurance><HostItemID>2</HostItemID>"
                             "<Contents>X</Contents></PRIVLIBFinanceInsurance></Result>",
                             QString(), true, list));
    EXPECT_EQ(list.Value(QStringLiteral("Dealer_HostItemID_01_Contents")), QStringLiteral("DEMO MOTORS"));
    EXPECT_EQ(list.Value(QStringLiteral("Dealer_HostItemID_2_Contents")), QStringLiteral("X"));
    // Without pairs the prefix is put before the element name, and the name stays unsplit at this
    // stage.
    ASSERT_TRUE(ReadAWSReply("<Customer><Name1>SMITH, MARY</Name1></Customer>", QStringLiteral("CoOwner_"), false, list));
    EXPECT_EQ(list.Value(QStringLiteral("CoOwner_Name1")), QStringLiteral("SMITH, MARY"));
    EXPECT_FALSE(ReadAWSReply("#### not xml", QStringLiteral("Deal_"), false, list));
}
