// The host record layouts against the shipped tables they are read from and written into: every field a
// registration or inquiry record carries has its column, and a column keeps the longest value put in it, by the
// host's answer (packed positions read back out of it) or by the screens and the verification window, so that
// nothing a record carries is cut on its way into a row.
#include "processing/codec/CParse.h"
#include "processing/records/RecordTables.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace
{

const kyx::db::FieldDef* Column(const TDDTableLayout& layout, const QString& name)
{
    for (const kyx::db::FieldDef& f : layout.Fields) {
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

TEST(LayoutColumns, EveryFieldOfARecordLayoutHasItsColumn)
{
    const TDDDictionary dictionary = kyxtest::shippedDictionary();
    const struct {
        const char* table;
        const TRec* layout;
        int count;
    } layouts[] = {{"Regt", TitleRec, TitleRecCount}, {"Inquiry", InquiryRec, InquiryRecCount}};
    for (const auto& l : layouts) {
        const TDDTableLayout table = dictionary.Layout(QLatin1String(l.table), QString());
        ASSERT_FALSE(table.IsEmpty()) << l.table;
        for (int i = 0; i < l.count; ++i)
            EXPECT_NE(Column(table, QLatin1String(l.layout[i].FName)), nullptr) << l.table << " " << l.layout[i].FName;
    }
}

// The least width of each inquiry column that holds more than a code: the last position a transfer reads out
// of the answer, the length the inquiry screen lets the clerk type, or the verification's person.
TEST(LayoutColumns, EveryInquiryColumnKeepsTheLongestValuePutInIt)
{
    const TDDTableLayout inquiry = kyxtest::shippedDictionary().Layout(QStringLiteral("Inquiry"), QString());
    const struct {
        const char* column;
        int least;
        const char* why;
    } widths[] = {
        {"Weight", 28, "gross combination weight at 20-28"},
        {"VehInsCode", 14, "axles at 7-14"},
        {"EmisStatus", 7, "seats at 3-7"},
        {"MakeBody", 13, "body at 9-13"},
        {"Color", 10, "dealer-owned flag at 10"},
        {"Title", 8, "title number 1-8"},
        {"PreOdometer", 2, "plate type 1-2"},
        {"OwnLine7", 2, "disabled code at 2"},
        {"OwnLine6", 89, "owner 1: type|first 20|middle 20|last 45|"},
        {"Lien2Status", 89, "owner 2: type|first 20|middle 20|last 45"},
        {"Ownership", 14, "owner city typed, 14; the owner's ZIP+4 of an answer"},
        {"Request", 29, "requestor name"},
        {"InsName", 23, "requestor street"},
        {"InsPolicy", 23, "requestor second street line"},
        {"Lien4Status", 9, "requestor ZIP"},
        {"InsStatus", 20, "requestor city"},
        {"TitleReq", 20, "title typed, 8; the verified person's middle name"},
        {"MakeReq", 16, "title check digits, 2; the licence or ID number"},
        {"OwnType1", 4, "owner type; the verified person's suffix up to VIII"},
        {"VINReq", 21, "VIN typed; the verified person's first name"},
        {"NameReq", 45, "the verified person's last name"},
        {"LicenseReq", 9, "plate typed; the licence's expiry YYYYMMDD"},
        {"DealerReq", 8, "date of birth YYYYMMDD"},
        {"Requestor", 8, "registration control number"},
    };
    for (const auto& w : widths) {
        const kyx::db::FieldDef* f = Column(inquiry, QLatin1String(w.column));
        ASSERT_NE(f, nullptr) << w.column;
        EXPECT_EQ(f->DataType, kyx::db::ftString) << w.column;
        EXPECT_GE(f->Size, w.least) << w.column << ": " << w.why;
    }
}

} // namespace
