#pragma once
// Preparing registration rows that did not come from the entry screen (deals imported from a dealer system,
// rows made with defaults): the deal-kind columns from the deal type, money kept in whole cents, the validation
// pass over freshly imported rows, the escaped text of a host blob, and the vehicle-data vendor's make and body
// codes turned into the state's.
#include <QString>
#include <QStringList>
#include <functional>

class TdmProcess;

namespace kyx::db
{
class Dataset;
}

// Status letter and text, plate tag code and lease flag of a row in edit or insert state, from its deal type
// (VehColor); a deal type not handled leaves the row as it is.
void GetDealInfo(kyx::db::Dataset& aDataSet);
// A whole number of cents as text -> dollars in shortest form ("1525" -> "15.25", "1500" -> "15"); empty for
// empty or non-numeric text. Exact: no binary floating point.
QString CnvDollar(const QString& Dollar);
// A host blob: its end mark dropped (when it contains "%") and "=" plus two hexadecimal digits decoded to that
// character. An "=" not followed by two hexadecimal digits stays as it is.
QString ConvertBlob(const QString& Blob);

// The progress window of the validation pass (shown only for more than five rows; no Cancel). The GUI
// registers one; without it nothing is shown.
struct TImportProgress {
    std::function<void(const QString& caption, int maximum)> Show;
    std::function<void(int position)> Position;
    std::function<void()> Hide;
};
void SetImportProgress(const TImportProgress& progress);

class TProcessImported
{
public:
    explicit TProcessImported(TdmProcess& module);

    // Validates every registration whose status text is "Imported"; returns their number, aFirstCtrl the first
    // one's control number (unchanged when there is none). The table's filter and controls are restored, also
    // after an error.
    int ValidateImported(QString& aFirstCtrl);
    // The state's make code of a vendor make code (the code itself when Make.db has none; empty for empty).
    QString FindDMVMakeCode(const QString& POLKMakeCode);
    // The state's body code of a vendor body code, and the body row's exception handling in ExHandle.
    QString FindPABodyCode(const QString& POLKBodyCode, QString& ExHandle);
    // Fills the vehicle columns of the row from its VIN: make, fuel, year, body and model when empty (or always
    // with OverWriteVINValues), and the vehicle type.
    void ImpExplodeVIN(kyx::db::Dataset& aDataSet, bool OverWriteVINValues);

    // The VIN explosion as name=value lines (default: the shared data module's).
    std::function<void(const QString& vin, QStringList& values)> ExplodeVIN;

private:
    QString TranslateCode(kyx::db::Dataset& table, const QString& keyField, const QString& code,
                          const QString& resultField, QString* extraValue, const QString& extraField);
    TdmProcess& m_module;
};
