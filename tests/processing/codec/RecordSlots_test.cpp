// Fields looked up once and kept between records: what the codec keeps must follow fields that change, and an
// overlay must see its own writes however they were made.
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "processing/codec/CParse.h"
#include "processing/codec/DatasetFields.h"
#include "processing/codec/RecordOverlay.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kyx;

namespace
{

// These tests check that lookups kept between uses never return stale data. One builds a title
// record twice with the same TParse, edits the name=value list in between, and compares each
// result with a build by a new codec. The other parses into an overlay above a table row, reads
// the values back by name, and then applies them to the row. The helper here fills the list with
// one line per layout entry, so SNum 2 and FNum 3 would give V2_3.
QStringList registration()
{
    QStringList lines;
    for (const TRec& e : TParse::Layout(rtTitle))
        lines << QString::fromLatin1(e.FName) + QStringLiteral("=V%1_%2").arg(e.SNum).arg(e.FNum);
    return lines;
}

// The codec is new on each call and so has no slots from an earlier record, which makes its text
// the reference. The list is taken by value, leaving the caller's lines alone.
QString freshBuild(QStringList lines)
{
    TNameValueFields fields(lines);
    QString text;
    EXPECT_TRUE(TParse().VantrelBuildOutgoing(fields, text, rtTitle));
    return text;
}

} // namespace

TEST(RecordSlots, KeptSlotsFollowAListThatChangedBetweenRecords)
{
    QStringList lines = registration();
    TNameValueFields fields(lines);
    TParse codec;
    QString text;
    ASSERT_TRUE(codec.VantrelBuildOutgoing(fields, text, rtTitle));
    ASSERT_EQ(text, freshBuild(lines));
    const QString first = QString::fromLatin1(TParse::Layout(rtTitle)[0].FName);
    const QString later = QString::fromLatin1(TParse::Layout(rtTitle)[5].FName);
    fields.setText(first, QString()); // every line after it moves up
    // With the first line gone, the line that stood at index 5 is now at 4, so a slot kept by
    // position would point at its neighbour.
    fields.setText(later, QStringLiteral("CHANGED"));
    ASSERT_TRUE(codec.VantrelBuildOutgoing(fields, text, rtTitle));
    EXPECT_EQ(text, freshBuild(lines));
    EXPECT_TRUE(text.contains(QStringLiteral("CHANGED")));
}

TEST(RecordSlots, AnOverlayOverARowSeesItsWritesByNameAndAppliesThem)
{
    QTemporaryDir dir;
    db::Session session;
    session.OpenDatabase(db::Session::dbCompany, dir.path());
    db::CreateTable(session, db::Session::dbCompany, QStringLiteral("Slots.db"),
                    {{QStringLiteral("Id"), db::ftInteger, 0, false},
                     {QStringLiteral("Name"), db::ftString, 20, false},
                     {QStringLiteral("Fee"), db::ftCurrency, 0, false}},
                    {{QString(), QStringLiteral("Id"), db::ixPrimary | db::ixUnique}});
    db::Table table(&session, db::Session::dbCompany, QStringLiteral("Slots.db"));
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("Id"))->SetAsInteger(1);
    table.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("OLD"));
    TDatasetFields row(table);
    // Name and NAME reach the same column, so the third value must replace the first. The ctCWT
    // entry turns 1250 into 12.5.
    const TRec layout[] = {{1, 1, 0, "Name", ctNone}, {1, 2, 0, "Fee", ctCWT}, {1, 3, 0, "NAME", ctNone}};
    TRecordOverlay parsed(row);
    TParse codec;
    codec.ParseIncoming(parsed, QStringLiteral("NEW$1250$NEWER%"), layout);
    EXPECT_EQ(parsed.text(QStringLiteral("name")), QStringLiteral("NEWER")); // one field, whichever spelling
    EXPECT_EQ(parsed.text(QStringLiteral("Fee")), QStringLiteral("12.5"));
    // Three values were parsed but two fields written, as the second spelling adds no new name.
    EXPECT_EQ(parsed.writtenNames().size(), 2);
    // Until apply runs, the writes stay in the overlay and the row keeps its old value.
    EXPECT_EQ(row.text(QStringLiteral("Name")), QStringLiteral("OLD"));
    parsed.apply(row);
    EXPECT_EQ(row.text(QStringLiteral("Name")), QStringLiteral("NEWER"));
    EXPECT_EQ(row.text(QStringLiteral("Fee")), QStringLiteral("12.5"));
    table.Cancel();
}
