// The registration screen's typed lengths against the shipped registration table: every edit and typed list
// the clerk writes in lets no more be typed than its column keeps, so that nothing typed is cut on store.
#include "processing/records/RecordTables.h"
#include "screens/entry/RegtEntryLayout.h"

#include <gtest/gtest.h>

namespace
{

TEST(RegtEntryLengths, EveryTypedLengthFitsItsColumn)
{
    const TDDTableLayout regt = kyxtest::shippedDictionary().Layout(QStringLiteral("Regt"), QString());
    ASSERT_FALSE(regt.IsEmpty());
    int checked = 0;
    for (const TRegtControl& c : RegtControls()) {
        const bool typed = c.Kind == TCtlKind::Edit || c.Kind == TCtlKind::Editable;
        if (!typed || c.MaxLength <= 0 || (c.Flags & cfReadOnly))
            continue;
        const kyx::db::FieldDef* column = nullptr;
        for (const kyx::db::FieldDef& f : regt.Fields)
            if (f.Name.compare(QLatin1String(c.Column), Qt::CaseInsensitive) == 0)
                column = &f;
        if (column == nullptr || column->DataType != kyx::db::ftString)
            continue; // a calculated or numeric column: the edit's own rules hold it
        ++checked;
        EXPECT_GE(column->Size, c.MaxLength) << c.Name << " " << c.Column;
    }
    EXPECT_GT(checked, 20) << "the table of the screen's controls was not read";
}

} // namespace
