#pragma once
// The certificates' barcodes: the generator settings per symbology, and the text of the PDF417 on the
// registration credential in the AAMVA layout of subfiles and element identifiers (registration, in-transit
// and amended variants). The symbols themselves are libzint's work (platform/barcode).
#include "platform/barcode/Barcode.h"
#include "reports/ReportRow.h"

#include <QByteArray>
#include <QString>
#include <functional>

enum TBarCodeType {
    BC_UPCA,
    BC_UPCE,
    BC_EANJAN13,
    BC_EANJAN8,
    BC_CODE39,
    BC_EXT39,
    BC_INT25,
    BC_CODE128,
    BC_CODABAR,
    BC_ZIP,
    BC_MSIPLESSEY,
    BC_CODE93,
    BC_EXT93,
    BC_UCC128,
    BC_HIBC,
    BC_PDF417,
    BC_UPCE0,
    BC_UPCE1,
    BC_CODE128A,
    BC_CODE128B,
    BC_CODE128C,
    BC_CODE49,
    BC_CODE16KAUTO,
    BC_CODE16KA,
    BC_CODE16KB,
    BC_CODE16KC,
    BC_MAXICODE
};

class TBarCodeGenerator
{
public:
    explicit TBarCodeGenerator(TBarCodeType type);

    TBarCodeType FBarCodeType;
    int FRotation = 0, FColor = 0, FBarWidth = 2, FBarHeight = 50, FHumanWhere = 0;
    QString FHumanFace;
    int FHumanSize = 10, FHumanStyle = 0, FSupplement = 0, FRatio = 25, FCheckSum = 0, FpdfSecurity = 0;
    int FForcedRows = 0, FForcedCols = 0, FAddDotsToSpace = 0, FAddDotsToBar = 0;
    QByteArray FText; // single-byte (Windows-1252) data
    int FDPI = 300;

    // The symbol of FText. Only Code 39 and PDF417 are drawn here; others fail with a reason.
    kyx::barcode::Symbol Draw() const;
};

enum class TTitleBarcodeVariant { Registration, InTransit, Amended };

// The county code element: the county name (LeaseCounty, else OwnCounty) looked up as a code, as two digits
// ("05"; "00" for a name that is not in the list).
QString CountyCodeElement(const TReportRow& row, const std::function<QString(const QString& countyName)>& codeOf);

// The PDF417 text. The subfile designators of the header carry the offset (from the "@") and length of each
// subfile as written, so that a reader that follows them finds every subfile. Values are cleaned of CR and LF,
// and "@" inside a name part becomes a blank, so that no value can break the structure.
QByteArray TitleBarcodeText(TTitleBarcodeVariant variant, const TReportRow& row, const QString& countyCode);
