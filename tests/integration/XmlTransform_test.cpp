// The map-file translator, the style-sheet step and the REGT reader, hostile documents among the inputs.
#include "integration/XmlTransform.h"
#include "integration/XmlTranslator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kyx::import;

namespace
{

// Wraps the children of a Record in a REGT element and copies them unchanged, so field names and
// order survive. It declares UTF-16 output, yet a test below expects UTF-8 from TransformXml: the
// encoding named here does not decide the result.
const QByteArray kCopyStyle = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="xml" encoding="UTF-16"/>
<xsl:template match="/"><DEALS><xsl:for-each select="Records/Record"><REGT><xsl:copy-of select="*"/></REGT></xsl:for-each></DEALS></xsl:template>
</xsl:stylesheet>
)";

// Gathers what ReadRegtElements hands to its callback. The list fills while the document is being
// read, so a failed read still returns the records delivered before the fault. ok and error may be
// null; when given, they are overwritten on success as well.
QList<TRegtPairs> Read(const QByteArray& xml, bool* ok = nullptr, QString* error = nullptr)
{
    QList<TRegtPairs> records;
    QString e;
    const bool r = ReadRegtElements(xml, [&](const TRegtPairs& p) { records << p; }, e);
    if (ok != nullptr)
        *ok = r;
    if (error != nullptr)
        *error = e;
    return records;
}

} // namespace

TEST(ImportMap, ParsesAndRefusesWithTheLine)
{
    QString error;
    // The semicolon line adds no field, PIPE stands for the character |, and the bare Field= line
    // keeps its place as an empty name. Without that entry Own1LastName would move from the third
    // column to the second.
    const auto map = ParseImportMap(QStringLiteral("; deals\nFieldDelimiter=PIPE\nHeaderLines=1\nField=Control\nField=\n"
                                                   "Field=Own1LastName\nRecordElement=Deal\n"),
                                    error);
    ASSERT_TRUE(map) << error.toStdString();
    EXPECT_EQ(map->fieldDelimiter, u'|');
    EXPECT_EQ(map->headerLines, 1);
    EXPECT_EQ(map->fields, (QStringList{"Control", "", "Own1LastName"}));
    EXPECT_EQ(map->recordElement, "Deal");
    // Lines count from 1. Field names become element names, and XML names allow neither spaces nor
    // angle brackets. A map without a Field line has no single line to blame, so its message names
    // the lack instead.
    const std::pair<const char*, const char*> bad[] = {
        {"Field=Control\nField=Own Name\n", "line 2"},
        {"Field=Control\nno equals sign\n", "line 2"},
        {"FieldDelimiter=ab\nField=A\n", "line 1"},
        {"Colour=red\nField=A\n", "line 1"},
        {"HeaderLines=1\n", "no Field"},
        {"Field=<script>\n", "line 1"},
    };
    for (const auto& [text, where] : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseImportMap(QString::fromLatin1(text), error));
        EXPECT_TRUE(error.contains(QLatin1String(where))) << error.toStdString();
    }
}

// Element text carries the dealer's quotes as they stand; only what would end or open markup is escaped.
TEST(TranslateDelimited, ElementTextKeepsQuotes)
{
    TImportMap map;
    map.fields = {QStringLiteral("Name")};
    const TTranslation t = TranslateDelimited(QStringLiteral("O'Neil \"Jr\" & <Co>\n"), map);
    EXPECT_EQ(t.records, 1);
    EXPECT_TRUE(t.xml.contains("<Name>O'Neil \"Jr\" &amp; &lt;Co&gt;</Name>")) << t.xml.constData();
}

TEST(TranslateDelimited, EscapesSkipsAndLeavesOutShortRecords)
{
    TImportMap map;
    map.headerLines = 1;
    map.fields = {QStringLiteral("Control"), QString(), QStringLiteral("Name")};
    const TTranslation t = TranslateDelimited(
        QStringLiteral("Control,Skip,Name\r\nC1,x,A & B <C>\r\n\r\nC2,only\r\nC3,y,\u00e9\u0001\nC4,z,\u00fcml,extra\n"), map);
    EXPECT_EQ(t.records, 2);
    ASSERT_EQ(t.problems.size(), 2);
    EXPECT_TRUE(t.problems.at(0).startsWith(QLatin1String("line 4"))) << t.problems.at(0).toStdString();
    EXPECT_TRUE(t.problems.at(1).startsWith(QLatin1String("line 5")));
    EXPECT_TRUE(t.xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const QList<TRegtPairs> none = Read(t.xml); // no REGT element yet: the style sheet makes them
    EXPECT_TRUE(none.isEmpty());
    // The scratch directory is static because the lambda returns before TransformXml gets the
    // path; a plain local would already be destroyed by then.
    const TTransformResult r = TransformXml(t.xml, [] {
        static kyxtest::ScratchDir dir;
        return dir.write(QStringLiteral("copy.xsl"), kCopyStyle);
    }());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.output.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << r.output.left(60).constData();
    const QList<TRegtPairs> records = Read(r.output);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0), (TRegtPairs{{"Control", "C1"}, {"Name", "A & B <C>"}}));
    EXPECT_EQ(records.at(1), (TRegtPairs{{"Control", "C4"}, {"Name", QStringLiteral("\u00fcml")}}));
}

TEST(DmsText, Utf8ElseWindows1252)
{
    // The first text opens with the three-byte UTF-8 mark, which is dropped. In the second, E9
    // followed by a space is not valid UTF-8, so the whole text is read as Windows-1252, where 80
    // is the euro sign, and the flag must go back to false.
    bool utf8 = false;
    EXPECT_EQ(DmsText("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", &utf8), QStringLiteral("\u00e9t\u00e9"));
    EXPECT_TRUE(utf8);
    EXPECT_EQ(DmsText("caf\xE9 \x80", &utf8), QStringLiteral("caf\u00e9 \u20ac"));
    EXPECT_FALSE(utf8);
}

TEST(ReadRegtElements, EmptyChildrenTruncatedDocumentsAndDoctypes)
{
    bool ok = false;
    QString error;
    // Control keeps its surrounding spaces. Empty and Blank give no pair, yet the empty REGT still
    // counts as a record.
    QList<TRegtPairs> r = Read("<D><REGT><Control> 7 </Control><Empty/><Blank></Blank></REGT><REGT/></D>", &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0), (TRegtPairs{{"Control", " 7 "}}));
    EXPECT_TRUE(r.at(1).isEmpty());
    // A truncated document hands on what came before the fault and says so.
    r = Read("<D><REGT><Control>1</Control></REGT><REGT><Control>2</Con", &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.size(), 1);
    EXPECT_FALSE(error.isEmpty());
    // Any document type declaration is refused before an entity could be expanded.
    r = Read("<!DOCTYPE D [<!ENTITY x \"BOOM\">]><D><REGT><Control>&x;</Control></REGT></D>", &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(r.isEmpty());
}

TEST(TransformXml, HostileDocumentsAndStyleSheetsAreRefused)
{
    kyxtest::ScratchDir dir;
    // The file really exists, so an expanded entity would carry its text into the output, where
    // the loop below looks for it.
    const QString secret = dir.write(QStringLiteral("secret.txt"), "SECRET-VALUE");
    const QString copy = dir.write(QStringLiteral("copy.xsl"), kCopyStyle);
    const QByteArray entity = "<!DOCTYPE Records [<!ENTITY s SYSTEM \"file://" + secret.toUtf8() +
                              "\">]><Records><Record><Control>&s;</Control></Record></Records>";
    // The URL case needs the X in its raw string delimiters: its select attribute contains a
    // closing parenthesis followed by a quote, which would end a plain raw string early.
    struct Case {
        const char* what;
        QByteArray xml;
        QString style;
    } cases[] = {
        {"external entity in the DMS document", entity, copy},
        {"DMS document not well-formed", "<Records><Record>", copy},
        {"style sheet reads a URL",
         "<Records/>",
         dir.write(QStringLiteral("url.xsl"),
                   R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><D><REGT><Control><xsl:value-of select="document('http://127.0.0.1:9/x.xml')"/></Control></REGT></D></xsl:template>
</xsl:stylesheet>)X")},
        {"style sheet writes a file",
         "<Records/>",
         dir.write(QStringLiteral("write.xsl"),
                   R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
 xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
<xsl:template match="/"><exsl:document href=")" + dir.file(QStringLiteral("written.txt")).toUtf8() +
                       R"(" method="text">X</exsl:document><D/></xsl:template></xsl:stylesheet>)")},
        {"style sheet not well-formed", "<Records/>", dir.write(QStringLiteral("bad.xsl"), "<xsl:stylesheet")},
        {"style sheet with an entity", "<Records/>",
         dir.write(QStringLiteral("ent.xsl"), "<!DOCTYPE x [<!ENTITY s SYSTEM \"file://" + secret.toUtf8() +
                                                  "\">]><xsl:stylesheet version=\"1.0\" "
                                                  "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"/>")},
        {"no style sheet", "<Records/>", dir.file(QStringLiteral("missing.xsl"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TTransformResult r = TransformXml(c.xml, c.style);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(r.output.contains("SECRET"));
    }
    // A refusal alone would not prove this, since a style sheet could write its file before the
    // transformation reports failure.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("written.txt"))));
}
