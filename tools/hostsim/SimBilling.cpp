/*
 * Builds a one-page PDF by hand as bytes in memory. The text lines become a content stream, the
 * stream goes into the last of five numbered objects, and the cross-reference table is then made
 * from the positions at which those objects were written. The amounts are fixed; only the company
 * and the period vary.
 */
#include "SimBilling.h"

#include <QList>
#include <QStringList>

namespace hostsim
{

namespace
{

// Text for a PDF string literal: only printable ASCII, with the delimiters escaped.
QByteArray PdfText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char ch = c.unicode() >= 32 && c.unicode() < 127 ? char(c.unicode()) : '?';
        if (ch == '(' || ch == ')' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out;
}

} // namespace

QByteArray BillingPdf(const QString& cmf, int year, int month)
{
    // Year 2026 and month 3 give 2026-03.
    const QString period = QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
    const QStringList lines{
        QStringLiteral("SIMULATED HOST - BILLING DETAIL (TEST DATA, NOT A BILL)"),
        QStringLiteral("Company: %1").arg(cmf),
        QStringLiteral("Billing period: %1").arg(period),
        QString(),
        QStringLiteral("Registrations transmitted            12     $  36.00"),
        QStringLiteral("Paid inquiries                        3     $   4.50"),
        QStringLiteral("Total                                       $  40.50"),
    };
    // The ' operator moves down by the leading of 14 before it shows its text, so the first line
    // sits at height 726, not 740.
    QByteArray content = "BT /F1 11 Tf 50 740 Td 14 TL\n";
    for (const QString& line : lines)
        content += '(' + PdfText(line) + ") '\n";
    content += "ET\n";

    // An entry's place in this list fixes its object number, counted from 1, so reordering entries
    // breaks references such as 5 0 R.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // PDF readers expect entries of exactly 20 bytes: ten digits of offset plus the ten characters
    // added here, including the blank before the newline.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace hostsim
