#include "integration/AIXmlReader.h"

#include <gtest/gtest.h>

namespace
{
QByteArray Xml(const char* text)
{
    return QByteArray(text);
}
} // namespace

// The echo line of a request: its whole text, and each name=value part on its own.
TEST(AIXmlReader, EchoIsAlsoSplitIntoParts)
{
    TAITagList list;
    ASSERT_TRUE(ReadXmlTags(Xml("<Voucher><Echo>StoreNo=12 DMSRecKey=A7</Echo></Voucher>"),
                            QStringLiteral("RequestData_"), false, list));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Value(QStringLiteral("RequestData_Echo")), QStringLiteral("StoreNo=12 DMSRecKey=A7"));
    EXPECT_EQ(list.Value(QStringLiteral("RequestData_StoreNo")), QStringLiteral("12"));
    EXPECT_EQ(list.Value(QStringLiteral("requestdata_dmsreckey")), QStringLiteral("A7"));
}

TEST(AIXmlReader, SnippetsAsTheRepliesCome)
{
    struct Case {
        const char* xml;
        bool splitParts;
        QList<QPair<QString, QString>> expected; // name, value; an empty value: the name is absent
    };
    const Case cases[] = {
        // Attributes of empty elements always; of start tags only for StartWIP and PostWIP.
        {"<R><Err Code=\"5\"/><Other A=\"1\">x</Other><StartWIP TransID=\"1*2*JE9\">t</StartWIP></R>", false,
         {{QStringLiteral("P_Code"), QStringLiteral("5")}, {QStringLiteral("P_A"), QString()},
          {QStringLiteral("P_TransID"), QStringLiteral("1*2*JE9")}, {QStringLiteral("P_Other"), QStringLiteral("x")}}},
        // An element's text with its whitespace made one blank; a later element of the same name replaces it.
        {"<R><RtnCode>\n  1 </RtnCode><RtnCode>0</RtnCode><Msg>a\n   b</Msg></R>", false,
         {{QStringLiteral("P_RtnCode"), QStringLiteral("0")}, {QStringLiteral("P_Msg"), QStringLiteral("a b")}}},
        // A CDATA section is a document of its own.
        {"<R><Body><![CDATA[<Inner><ErrCnt>2</ErrCnt><E Kind=\"x\"/></Inner>]]></Body></R>", false,
         {{QStringLiteral("P_ErrCnt"), QStringLiteral("2")}, {QStringLiteral("P_Kind"), QStringLiteral("x")}}},
        // The R&R reading: every start tag's attributes, every text split into parts.
        {"<R Status=\"ok\"><Line>Amt=5 Code=C</Line></R>", true,
         {{QStringLiteral("P_Status"), QStringLiteral("ok")}, {QStringLiteral("P_Amt"), QStringLiteral("5")},
          {QStringLiteral("P_Code"), QStringLiteral("C")}}},
        {"<R><Line>Amt=5 Code=C</Line></R>", false,
         {{QStringLiteral("P_Line"), QStringLiteral("Amt=5 Code=C")}, {QStringLiteral("P_Amt"), QString()}}},
        // An entity of a DOCTYPE is not expanded into the values.
        {"<!DOCTYPE R [<!ENTITY x \"INJECTED\">]><R><V>&x;</V></R>", false,
         {{QStringLiteral("P_V"), QString()}}},
    };
    for (const Case& c : cases) {
        TAITagList list;
        EXPECT_TRUE(ReadXmlTags(QByteArray(c.xml), QStringLiteral("P_"), c.splitParts, list)) << c.xml;
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(list.Value(name), value) << c.xml << " " << name.toStdString();
    }
}

TEST(AIXmlReader, NotXmlAnswersFalseAndEmptyReadsNothing)
{
    TAITagList list;
    EXPECT_TRUE(ReadXmlTags(QByteArray(), QStringLiteral("P_"), false, list));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(ReadXmlTags(Xml("HTTP/1.1 500 Internal Server Error"), QStringLiteral("P_"), false, list));
    EXPECT_FALSE(ReadXmlTags(Xml("<R><A>1</A>"), QStringLiteral("P_"), false, list));
    EXPECT_FALSE(ReadXmlTags(Xml("<R><B><![CDATA[not < xml]]></B></R>"), QStringLiteral("P_"), false, list));
}

TEST(AIXmlReader, ListAssignments)
{
    TAITagList list;
    list.Set(QStringLiteral("A_x"), QStringLiteral("1"));
    list.Set(QStringLiteral("a_X"), QStringLiteral("2"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Value(QStringLiteral("A_X")), QStringLiteral("2"));
    list.Set(QStringLiteral("A_x"), QString());
    EXPECT_TRUE(list.IsEmpty());
}

// The host writes its documents in Windows-1252 and says so in the declaration.
TEST(AIXmlReader, SingleByteDocuments)
{
    TAITagList list;
    ASSERT_TRUE(ReadXmlTags(QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<R><V>Caf\xe9 \x80</V></R>"),
                            QStringLiteral("P_"), false, list));
    EXPECT_EQ(list.Value(QStringLiteral("P_V")), QStringLiteral(u"Caf\u00e9 \u20ac"));
}
