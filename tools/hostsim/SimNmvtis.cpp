/*
 * Produces the simulated answer to an NMVTIS report request. nmvtisAnswer() looks at the mode
 * first, then at the VIN, and on success stores the PDF from nmvtisReport() as base64 text in the
 * caller's files.
 */
#include "SimNmvtis.h"

#include "platform/vindecoder/VinCheck.h"

#include <QUrl>

namespace hostsim
{

QByteArray nmvtisReport(const QString& vin)
{
    const QByteArray text = "BT /F1 18 Tf 72 700 Td (SIMULATED NMVTIS REPORT - NOT REAL TITLE HISTORY) Tj "
                            "0 -30 Td (VIN " + vin.toLatin1().left(21) + ") Tj ET";
    QByteArray pdf = "%PDF-1.4\n% SIMULATED - no NMVTIS data\n";
    QList<qsizetype> offsets;
    // The offset is taken before the object is appended, since the xref table needs the byte where
    // it begins. The number comes from the count so far, so the order of the calls below must fit
    // references such as "4 0 R".
    const auto object = [&pdf, &offsets](const QByteArray& body) {
        offsets << pdf.size();
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<</Type/Catalog/Pages 2 0 R>>");
    object("<</Type/Pages/Kids[3 0 R]/Count 1>>");
    object("<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>");
    object("<</Length " + QByteArray::number(text.size()) + ">>\nstream\n" + text + "\nendstream");
    object("<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
    const qsizetype xref = pdf.size();
    // Six entries are the free entry 0 and the five objects; another object means raising this
    // count and the trailer's Size.
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    // PDF wants xref entries of exactly 20 bytes, so the zero padding and the blank before the
    // newline both matter.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer<</Size 6/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QJsonObject nmvtisAnswer(const QString& vin, const QString& cmf, const QString& mode, const QString& pageBase,
                         QJsonObject* files)
{
    // The modes "d009" and "consent" answer before the VIN is checked, so they work with any VIN.
    if (mode == QLatin1String("d009"))
        return {{QStringLiteral("FResult"), QStringLiteral("False")},
                {QStringLiteral("FStatus"), QStringLiteral("D009")},
                {QStringLiteral("FMessage_"), QStringLiteral("THE REPORT IS NOT READY YET; ASK FOR A REPRINT")}};
    if (mode == QLatin1String("consent"))
        return {{QStringLiteral("FResult"), QStringLiteral("False")},
                {QStringLiteral("FStatus"), QStringLiteral("C001")},
                {QStringLiteral("FConsentSiteURL"),
                 QStringLiteral("%1/nmvtis/consent/%2").arg(pageBase, QString::fromLatin1(QUrl::toPercentEncoding(cmf)))},
                {QStringLiteral("FMessage_"), QStringLiteral("THE DEALER HAS NOT GIVEN CONSENT")}};
    if (kyx::vin::checkCharacter(vin) == '\0')
        return {{QStringLiteral("FResult"), QStringLiteral("False")},
                {QStringLiteral("FStatus"), QStringLiteral("E100")},
                {QStringLiteral("FMessage_"), QStringLiteral("VIN IS NOT VALID")}};
    // A caller that passes no files object still gets the success answer, without a report.
    if (files != nullptr)
        files->insert(QStringLiteral("NMVTIS.PDF"), QString::fromLatin1(nmvtisReport(vin).toBase64()));
    return {{QStringLiteral("FResult"), QStringLiteral("True")}, {QStringLiteral("FStatus"), QStringLiteral("0000")}};
}

} // namespace hostsim
