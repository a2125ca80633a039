/*
 * Runs the report engine on small in-memory data and checks the pages it prepares, without
 * painting anything. A test adds bands and controls to a report, gives it records through a data
 * source or a callback, calls Prepare, and then compares the text dump or the single items with
 * positions worked out by hand. Those positions are in millimetres from the paper's corner:
 * margin, plus the height of the bands above, plus the control's place in its band. One
 * parameterised test leaves Prepare out and checks only which controls of a band a mask enables.
 */
#include "platform/report/Report.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace kyx::report;

namespace
{

// Rows of name=value maps.
class RowsSource : public DataSource
{
public:
    // First must answer true before a field is read, because the readers index the current row
    // without a range check. After Next has answered false the position is one past the last row,
    // and reading is no longer allowed.
    explicit RowsSource(QList<QMap<QString, QString>> rows) : m_rows(std::move(rows)) {}
    // The comma expression rewinds to row 0 only when there is a row, so the same source can be
    // run through again.
    bool First() override { return !m_rows.isEmpty() && (m_at = 0, true); }
    bool Next() override { return ++m_at < m_rows.size(); }
    QString Text(const QString& field) const override { return m_rows[m_at].value(field); }
    // A field is null when the row has no such key; a key with an empty value is not null.
    bool IsNull(const QString& field) const override { return !m_rows[m_at].contains(field); }

private:
    QList<QMap<QString, QString>> m_rows;
    int m_at = 0;
};

TextStyle Plain()
{
    TextStyle style;
    style.family = QStringLiteral("Arial");
    style.pointSize = 8;
    return style;
}

// A small tabular report: 60 mm high paper leaves 30 mm for bands between header and footer.
struct SmallReport {
    // Declared before the report, which keeps a pointer to it, so the rows outlive the report on
    // destruction.
    RowsSource rows;
    Report report;
    // The report's source pointer and the group key's captured this both refer to this very
    // object, so it has to stay where it was built and must not be copied or moved.
    explicit SmallReport(QList<QMap<QString, QString>> data) : rows(std::move(data))
    {
        report.page.paperMm = QSizeF(100, 60);
        report.page.marginsMm = QMarginsF(5, 5, 5, 5);
        report.source = &rows;
        report.AddBand(BandType::Title, QStringLiteral("title"), 5)
            .AddLabel(QStringLiteral("TITLE"), {0, 0, 50, 4}, Plain());
        report.AddBand(BandType::PageHeader, QStringLiteral("ph"), 5)
            .AddLabel(QStringLiteral("Page [PAGE] of [PAGES]"), {0, 0, 50, 4}, Plain());
        // Added before its header because the header needs its address. The order of adding does
        // not set the printing order: the footer still comes out after the group's records.
        Band& footer = report.AddBand(BandType::GroupFooter, QStringLiteral("gf"), 5);
        footer.AddLabel(QStringLiteral("end of group"), {0, 0, 50, 4}, Plain());
        Band& group = report.AddBand(BandType::GroupHeader, QStringLiteral("gh"), 5);
        // Read again as the records advance; a changed value closes the group and opens the next
        // one.
        group.groupKey = [this] { return rows.Text(QStringLiteral("G")); };
        group.footer = &footer;
        Control& key = group.Add(ControlKind::DataText, QStringLiteral("key"), {0, 0, 50, 4});
        // The caption goes in front of the field's value, giving "Group A".
        key.caption = QStringLiteral("Group ");
        key.field = QStringLiteral("G");
        key.style = Plain();
        Control& name = report.AddBand(BandType::Detail, QStringLiteral("detail"), 5)
                            .Add(ControlKind::DataText, QStringLiteral("name"), {10, 0, 50, 4});
        name.field = QStringLiteral("N");
        name.style = Plain();
        report.AddBand(BandType::Summary, QStringLiteral("sum"), 5)
            .AddLabel(QStringLiteral("END"), {0, 0, 50, 4}, Plain());
        report.AddBand(BandType::PageFooter, QStringLiteral("pf"), 5)
            .AddLabel(QStringLiteral("foot"), {0, 0, 50, 4}, Plain());
    }
};

QMap<QString, QString> Row(const char* group, const char* name)
{
    return {{QStringLiteral("G"), QString::fromLatin1(group)}, {QStringLiteral("N"), QString::fromLatin1(name)}};
}

// Page 1 has room from 10 mm, below the header, to 50 mm, where the footer stands. Eight bands of
// 5 mm fill that exactly, the last from 45 to 50, so the summary moves to page 2. The footer stays
// at 50 there although the summary ends at 15. Page 1 already says "of 2", so the total has to be
// filled in once the number of pages is known. The group header is not repeated on page 2.
TEST(Report, BandsFollowTheirOrderAndBreakPagesBeforeTheFooter)
{
    SmallReport small({Row("A", "one"), Row("A", "two"), Row("B", "three")});
    const PreparedReport pages = small.report.Prepare();
    const QString expected = QStringLiteral("page 1 100.0x60.0\n"
                                            "  text 5.0,5.0 50.0x4.0 Arial 8 \"Page 1 of 2\"\n"
                                            "  text 5.0,10.0 50.0x4.0 Arial 8 \"TITLE\"\n"
                                            "  text 5.0,15.0 50.0x4.0 Arial 8 \"Group A\"\n"
                                            "  text 15.0,20.0 50.0x4.0 Arial 8 \"one\"\n"
                                            "  text 15.0,25.0 50.0x4.0 Arial 8 \"two\"\n"
                                            "  text 5.0,30.0 50.0x4.0 Arial 8 \"end of group\"\n"
                                            "  text 5.0,35.0 50.0x4.0 Arial 8 \"Group B\"\n"
                                            "  text 15.0,40.0 50.0x4.0 Arial 8 \"three\"\n"
                                            "  text 5.0,45.0 50.0x4.0 Arial 8 \"end of group\"\n"
                                            "  text 5.0,50.0 50.0x4.0 Arial 8 \"foot\"\n"
                                            "page 2 100.0x60.0\n"
                                            "  text 5.0,5.0 50.0x4.0 Arial 8 \"Page 2 of 2\"\n"
                                            "  text 5.0,10.0 50.0x4.0 Arial 8 \"END\"\n"
                                            "  text 5.0,50.0 50.0x4.0 Arial 8 \"foot\"\n");
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(pages.Dump().toStdString(), expected.toStdString());
}

TEST(Report, CancelledBeforePrintGivesNoPages)
{
    SmallReport small({Row("A", "one")});
    small.report.beforePrint = [](bool& print) { print = false; };
    EXPECT_EQ(small.report.Prepare().PageCount(), 0);
    EXPECT_TRUE(small.report.Cancelled());
}

TEST(Report, BandEventsSkipBandsAndChangeValuesPerRecord)
{
    SmallReport small({Row("A", "one"), Row("A", "skip"), Row("A", "three")});
    Band* detail = small.report.FindBand(QStringLiteral("detail"));
    // Looks at the source directly, so the source must stand on the record being printed when the
    // event is called.
    detail->beforePrint = [&](Band&, bool& print) {
        print = small.rows.Text(QStringLiteral("N")) != QLatin1String("skip");
    };
    detail->Find(QStringLiteral("name"))->onPrint = [](Control&, QString& value) { value = value.toUpper(); };
    const QString dump = small.report.Prepare().Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"ONE\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"THREE\"")));
    // Upper case is right here: had the band been printed, the value event would have turned
    // "skip" into "SKIP".
    EXPECT_FALSE(dump.contains(QStringLiteral("SKIP")));
}

TEST(Report, OffsetMovesEveryItemAndForcedBandsStartPages)
{
    Report report;
    report.page.offsetMm = QPointF(TenthMm(15), TenthMm(20));
    int records = 2;
    // Takes the place of a data source: true for two calls, then false. The counter is used up, so
    // a second Prepare would find no records.
    report.needData = [&] { return records-- > 0; };
    report.AddBand(BandType::Detail, QStringLiteral("p1"), 20).AddLabel(QStringLiteral("first"), {0, 0, 30, 5});
    Band& second = report.AddBand(BandType::SubDetail, QStringLiteral("p2"), 20);
    second.forceNewPage = true;
    second.AddLabel(QStringLiteral("second"), {0, 0, 30, 5});
    const PreparedReport pages = report.Prepare();
    ASSERT_EQ(pages.PageCount(), 3); // the second record's first page follows its own page 2 on the same page
    // The half inch is the margin of a page left at its defaults, 12.7 mm, so the item is expected
    // at 14.2 mm across and 14.7 mm down.
    EXPECT_NEAR(pages.pages[0].items[0].rect.x(), Inch(0.5) + 1.5, 1e-9);
    EXPECT_NEAR(pages.pages[0].items[0].rect.y(), Inch(0.5) + 2.0, 1e-9);
    EXPECT_EQ(pages.pages[1].items[0].text, QStringLiteral("second"));
}

struct MaskCase {
    int mask;
    QStringList shown;
};

class SetDisplay : public ::testing::TestWithParam<MaskCase>
{
};

// A control is shown when its whole tag is in the mask, not when they merely share a bit. Tag 3
// with mask 6 shares bit 2 but lacks bit 1, so it stays off; mask 19 (16+2+1) covers it. Tag 0
// asks for no bit and is shown with any mask, even 0.
TEST_P(SetDisplay, EnablesExactlyTheControlsWhoseTagLiesInTheMask)
{
    Band band;
    for (int tag : {0, 1, 2, 16, 3})
        band.Add(ControlKind::Label, QString::number(tag), {}, tag);
    band.SetDisplay(GetParam().mask);
    QStringList shown;
    for (const auto& control : band.controls)
        if (control->enabled)
            shown << control->name;
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Masks, SetDisplay,
                         ::testing::Values(MaskCase{19, {"0", "1", "2", "16", "3"}}, MaskCase{6, {"0", "2"}},
                                           MaskCase{9, {"0", "1"}}, MaskCase{0, {"0"}}));

TEST(Report, ABarcodeTheLibraryRefusesIsLeftOutAndReported)
{
    Report report;
    report.AddBand(BandType::Title, QStringLiteral("t"), 20);
    Band& band = *report.FindBand(QStringLiteral("t"));
    Control& good = band.Add(ControlKind::Barcode, QStringLiteral("good"), {0, 0, 40, 10});
    good.barcodeData = "ABC123";
    Control& bad = band.Add(ControlKind::Barcode, QStringLiteral("bad"), {0, 10, 40, 10});
    bad.barcodeData = "lower#case";
    const PreparedReport pages = report.Prepare();
    // The refused barcode costs only its own item: the page and the other barcode are still there,
    // and the warning begins with the control's name.
    ASSERT_EQ(pages.pages[0].items.size(), 1);
    EXPECT_EQ(pages.pages[0].items[0].kind, PageItem::Image);
    // Smoothing would blur the edges of the bars when the image is scaled.
    EXPECT_FALSE(pages.pages[0].items[0].smooth);
    ASSERT_EQ(pages.warnings.size(), 1);
    EXPECT_TRUE(pages.warnings[0].startsWith(QStringLiteral("bad:")));
}

// Each kind of control as the page gets it: shapes with their pen and a line's other side flat, an image as it is,
// and an empty text or a missing image left out.
TEST(Report, EachControlKindIsPlacedAsThePageShowsIt)
{
    Report report;
    // Left and top differ, so swapping the two margins would show in the expected positions.
    report.page.marginsMm = QMarginsF(5, 7, 5, 5);
    Band& band = report.AddBand(BandType::Title, QStringLiteral("t"), 40);
    // Each shape is given a box 30 by 4, at 0, 5 and 10 mm in the band. With the top margin of 7
    // they start at 7, 12 and 17. A horizontal line keeps the box's top edge and loses its height;
    // a vertical one keeps the left edge and loses its width.
    const struct {
        ShapeKind shape;
        PageItem::Kind kind;
        QRectF rect;
    } shapes[] = {
        {ShapeKind::Rectangle, PageItem::Rect, {5, 7, 30, 4}},
        {ShapeKind::HorizontalLine, PageItem::Line, {5, 12, 30, 0}},
        {ShapeKind::VerticalLine, PageItem::Line, {5, 17, 0, 4}},
    };
    for (int i = 0; i < 3; ++i) {
        Control& shape = band.Add(ControlKind::Shape, QStringLiteral("s%1").arg(i), {0, 5.0 * i, 30, 4});
        shape.shape = shapes[i].shape;
        shape.penMm = 0.5 + i;
    }
    band.Add(ControlKind::Image, QStringLiteral("none"), {0, 20, 10, 10});
    // Only the size is checked later, so the pixels are left unset.
    band.Add(ControlKind::Image, QStringLiteral("logo"), {0, 30, 10, 10}).image = QImage(4, 4, QImage::Format_Mono);
    band.AddLabel(QString(), {0, 35, 10, 4}, Plain());
    const PreparedReport pages = report.Prepare();
    ASSERT_EQ(pages.pages.size(), 1);
    const QList<PageItem>& items = pages.pages[0].items;
    // Three shapes and the logo: the control without an image and the empty label take no place in
    // the list, which is why the logo is item 3.
    ASSERT_EQ(items.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].kind, shapes[i].kind);
        EXPECT_EQ(items[i].rect, shapes[i].rect);
        EXPECT_DOUBLE_EQ(items[i].penMm, 0.5 + i);
    }
    EXPECT_EQ(items[3].kind, PageItem::Image);
    EXPECT_EQ(items[3].rect, QRectF(5, 37, 10, 10));
    EXPECT_EQ(items[3].image.size(), QSize(4, 4));
}

} // namespace
