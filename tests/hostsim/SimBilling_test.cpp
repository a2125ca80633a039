/*
 * Builds one simulated billing PDF, follows its startxref offset to the cross-reference table and
 * each entry to its object, then looks for the labels in the text.
 */
#include "SimBilling.h"

#include <QList>
#include <gtest/gtest.h>

// The cross-reference table must point at each object, or a viewer rejects the file.
TEST(SimBilling, TheBillingPdfIsWellFormedAndLabelledAsSimulated)
{
    const QByteArray pdf = hostsim::BillingPdf(QStringLiteral("C(1)23"), 2025, 3);
    ASSERT_TRUE(pdf.startsWith("%PDF-1.4\n"));
    ASSERT_TRUE(pdf.endsWith("%%EOF\n"));
    const qsizetype start = pdf.lastIndexOf("startxref\n");
    ASSERT_GT(start, 0);
    // The 10 is the length of "startxref\n"; the digits up to the next line break are the table's
    // byte offset.
    const qsizetype xref = pdf.mid(start + 10).split('\n').first().toLongLong();
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 6\n"));
    const QList<QByteArray> entries = pdf.mid(xref).split('\n').mid(3, 5);
    for (int i = 0; i < entries.size(); ++i) {
        const qsizetype offset = entries.at(i).left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(i + 1) + " 0 obj\n")) << i;
    }
    EXPECT_TRUE(pdf.contains("(SIMULATED HOST - BILLING DETAIL \\(TEST DATA, NOT A BILL\\)) '"));
    // Parentheses delimit a PDF string, so those of C(1)23 must arrive escaped.
    EXPECT_TRUE(pdf.contains("Company: C\\(1\\)23"));
    EXPECT_TRUE(pdf.contains("Billing period: 2025-03"));
}
