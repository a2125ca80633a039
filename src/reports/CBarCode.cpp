/*
 * Draws barcode symbols and builds the text of the title barcode. TBarCodeGenerator hands its text
 * to kyx::barcode::Encode for Code 39 and PDF417 and returns a symbol with an error for other
 * types. TitleBarcodeText turns a report row into subfiles, renders each to a string and puts a
 * header with their offsets and lengths in front. CountyCodeElement makes the digits that can be
 * passed to it as countyCode.
 */
#include "reports/CBarCode.h"

#include "platform/text/Cp1252.h"

#include <QList>

// Types without a case, BC_PDF417 among them, keep the members' initial values. Of what is set
// here Draw reads FBarHeight alone, and only for Code 39.
TBarCodeGenerator::TBarCodeGenerator(TBarCodeType type) : FBarCodeType(type)
{
    switch (type) {
    case BC_CODE39:
        FBarHeight = 95, FHumanWhere = 2, FHumanFace = QStringLiteral("OCR A Extended");
        break;
    case BC_EXT39:
        FBarHeight = 95, FHumanWhere = 5, FHumanFace = QStringLiteral("Arial"), FHumanStyle = 1, FRatio = 20;
        break;
    case BC_CODE128:
        FBarHeight = 48, FHumanWhere = 2, FHumanFace = QStringLiteral("OCR A Extended");
        break;
    case BC_ZIP:
        FBarWidth = 1, FBarHeight = 1, FRatio = 0, FDPI = 85;
        break;
    default:
        break;
    }
}

kyx::barcode::Symbol TBarCodeGenerator::Draw() const
{
    kyx::barcode::SymbolOptions options;
    if (FBarCodeType == BC_CODE39) {
        options.heightModules = FBarHeight;
        return kyx::barcode::Encode(kyx::barcode::Symbology::Code39, FText, options);
    }
    if (FBarCodeType == BC_PDF417) {
        // Zero or less leaves the column count at the default of SymbolOptions.
        if (FForcedCols > 0)
            options.pdfColumns = FForcedCols;
        return kyx::barcode::Encode(kyx::barcode::Symbology::Pdf417, FText, options);
    }
    // Types with settings in the constructor, such as BC_CODE128, also end here; nothing is
    // thrown, so the caller has to look at error.
    kyx::barcode::Symbol none;
    none.error = QStringLiteral("symbology %1 is not drawn by this program").arg(int(FBarCodeType));
    return none;
}

namespace
{

struct Element {
    const char* id;
    QString value;
};

struct Subfile {
    const char* type;
    QList<Element> elements;
    // False closes the last element with the plain separator, as the ZA subfile at the end of both
    // lists needs.
    bool lastEndsWithE = true;
};

QString Clean(QString value)
{
    // CR and LF separate the elements of the finished text, so one inside a value would end its
    // element early.
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

// "@" ends each part of the NAA name; a reader that splits there would cut a name holding one. The other name
// elements carry the same names, so they read the same way.
QString NamePart(const QString& value)
{
    return Clean(value).replace(QLatin1Char('@'), QLatin1Char(' '));
}

QString Fixed(const QString& value, int width)
{
    // Pads with blanks and cuts the excess: at width 8 "ABC1234" gains one blank. Cleaning comes
    // first, or removed breaks would shorten the field.
    return Clean(value).leftJustified(width, QLatin1Char(' '), true);
}

QString FullName(const TReportRow& row, const char* first, const char* middle, const char* last)
{
    QString name;
    for (const char* part : {first, middle}) {
        // Empty parts are skipped to avoid double blanks: "ANN", "" and "LEE" give "ANN LEE".
        const QString text = row.Str(QLatin1String(part));
        if (!text.isEmpty())
            name += text + QLatin1Char(' ');
    }
    return (name + row.Str(QLatin1String(last))).trimmed();
}

QList<Subfile> RegistrationSubfiles(const TReportRow& row, const QString& countyCode)
{
    auto s = [&row](const char* field) { return Clean(row.Str(QLatin1String(field))); };
    const QDate expiry = row.Date(QStringLiteral("PlateExpDate"));
    // Each part ends with "@" even when empty: LEE, ANN and no middle name give "LEE@ANN@@".
    const QString naa = NamePart(row.Str(QStringLiteral("Own1LastName"))) + QLatin1Char('@') +
                        NamePart(row.Str(QStringLiteral("Own1FirstName"))) + QLatin1Char('@') +
                        NamePart(row.Str(QStringLiteral("OwnA1MiddleName"))) + QLatin1Char('@');
    // Values keep their own length here. Year "2019" becomes "19", while one of two characters or
    // fewer gives an empty VAL.
    return {
        {"TD", {{"TAA", s("TitleNum").left(11)}, {"TAC", QStringLiteral("PA42")}, {"TAD", QStringLiteral("PA42")}}},
        {"VH",
         {{"VAD", s("VehVIN")},
          {"VAL", s("VehYear").mid(2, 2)},
          {"VAK", s("VehMake")},
          {"VAN", s("VehFuel")},
          {"VAT", s("VehGrossWeight") + QStringLiteral(" LB")}}},
        {"OW",
         {{"NAA", naa},
          {"NAB", NamePart(row.Str(QStringLiteral("Own1LastName")))},
          {"NAC", NamePart(row.Str(QStringLiteral("Own1FirstName")))},
          {"NAM", s("OwnAddress1")},
          {"NAN", s("OwnAddress2")},
          {"NAO", s("OwnCity")},
          {"NAP", s("OwnState")}}},
        {"RG",
         {{"RAG", expiry.isValid() ? expiry.toString(QStringLiteral("yyyyMMdd")) : QString()}, {"RAM", s("Plate")}}},
        {"ZA", {{"ZAA", countyCode}}, false},
    };
}

// Each value has a fixed width, with blanks for what is not filled in, so subfile lengths do not
// vary with the row; TD is 41 characters.
QList<Subfile> InTransitSubfiles(const TReportRow& row)
{
    auto f = [&row](const char* field, int width) { return Fixed(row.Str(QLatin1String(field)), width); };
    const QString second = FullName(row, "Own2FirstName", "OwnA2MiddleName", "Own2LastName");
    return {
        {"TD",
         {{"TAA", QString(17, QLatin1Char(' '))}, {"TAC", QStringLiteral("PA42")}, {"TAD", QStringLiteral("PA42")}}},
        {"VH",
         {{"VAD", f("VehVIN", 25)},
          {"VAL", QString(2, QLatin1Char(' '))},
          {"VAK", QString(4, QLatin1Char(' '))},
          {"VAN", QString(1, QLatin1Char(' '))},
          {"VAT", QString(9, QLatin1Char(' '))}}},
        {"OW",
         {{"NAA", QString(35, QLatin1Char(' '))},
          {"NAB", Fixed(NamePart(FullName(row, "Own1FirstName", "OwnA1MiddleName", "Own1LastName")), 35)},
          {"NAC", Fixed(second.isEmpty() ? QStringLiteral("NONE") : NamePart(second), 35)},
          {"NAM", f("OwnAddress1", 35)},
          {"NAN", f("OwnAddress2", 35)},
          {"NAO", f("OwnCity", 15)},
          {"NAP", f("OwnState", 2)}}},
        {"RG", {{"RAG", QString(8, QLatin1Char(' '))}, {"RAM", f("Plate", 8)}}},
        {"ZA", {{"ZAA", QString(2, QLatin1Char(' '))}}, false},
    };
}

QString SubfileText(const Subfile& subfile, const QString& s, const QString& e)
{
    // An empty value still writes its id and separator. ZA with code 02 gives "ZA", s, "ZAA02", s.
    QString text = QLatin1String(subfile.type) + s;
    for (int i = 0; i < subfile.elements.size(); ++i) {
        const bool last = i + 1 == subfile.elements.size();
        text +=
            QLatin1String(subfile.elements[i].id) + subfile.elements[i].value + (last && subfile.lastEndsWithE ? e : s);
    }
    return text;
}

} // namespace

QString CountyCodeElement(const TReportRow& row, const std::function<QString(const QString&)>& codeOf)
{
    const QString lease = row.Str(QStringLiteral("LeaseCounty"));
    const QString name = lease.isEmpty() ? row.Str(QStringLiteral("OwnCounty")) : lease;
    bool ok = false;
    // Without codeOf the county field itself must hold the number. Empty or non-numeric text gives
    // "00", "7" gives "07", and three digits stay three.
    const int code = (codeOf ? codeOf(name) : name).trimmed().toInt(&ok);
    return QString::number(ok ? code : 0).rightJustified(2, QLatin1Char('0'));
}

QByteArray TitleBarcodeText(TTitleBarcodeVariant variant, const TReportRow& row, const QString& countyCode)
{
    const bool amended = variant == TTitleBarcodeVariant::Amended;
    const QString s = amended ? QStringLiteral("\r") : QStringLiteral("\n");
    const QString e = amended ? QStringLiteral("\r\n") : QStringLiteral("\n\r");
    const QList<Subfile> subfiles =
        variant == TTitleBarcodeVariant::InTransit ? InTransitSubfiles(row) : RegistrationSubfiles(row, countyCode);

    QStringList bodies;
    for (const Subfile& subfile : subfiles)
        bodies << SubfileText(subfile, s, e);
    const QString preamble = QStringLiteral("@") + s + QStringLiteral(";;\r");
    const QString headerStart = QStringLiteral("AAMVA36001005");
    // A designator takes ten characters: two of type, four of offset, four of length.
    const int designatorsLength = int(subfiles.size()) * 10;
    // Counted from zero to the first body: preamble 5, header start 13, five designators 50 and s
    // 1 make 69. An in-transit header therefore lists TD00690041, then VH01100065.
    int offset = int(preamble.size() + headerStart.size()) + designatorsLength + int(s.size());
    QString header = headerStart;
    for (int i = 0; i < subfiles.size(); ++i) {
        // Padding never cuts, so an offset or length above 9999 would break the ten-character
        // size.
        header += QLatin1String(subfiles[i].type) + QString::number(offset).rightJustified(4, QLatin1Char('0')) +
                  QString::number(bodies[i].size()).rightJustified(4, QLatin1Char('0'));
        offset += int(bodies[i].size());
    }
    // Offsets and lengths were counted in QChars and match the output only while each becomes one
    // byte.
    return kyx::toCp1252(preamble + header + s + bodies.join(QString()));
}
