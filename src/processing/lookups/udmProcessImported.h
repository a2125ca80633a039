#pragma once
// Preparing registration rows that did not come from the entry screen (deals imported from a dealer system,
// rows made with defaults): the validation pass over freshly imported rows, and the vehicle-data vendor's make
// and body codes turned into the state's. The deal-kind columns, cents to dollars and a host blob's text are the
// records' own (processing/records/udmProcess.h).
#include <QString>
#include <QStringList>
#include <functional>

class TdmProcess;

namespace kyx::db
{
class Dataset;
}

// The progress window of the validation pass (shown only for more than five rows; no Cancel). The GUI makes
// one; without it nothing is shown.
struct TImportProgress {
    std::function<void(const QString& caption, int maximum)> Show;
    std::function<void(int position)> Position;
    std::function<void()> Hide;
};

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
    // The progress window of the validation pass (empty: none shown).
    TImportProgress Progress;

private:
    QString TranslateCode(kyx::db::Dataset& table, const QString& keyField, const QString& code,
                          const QString& resultField, QString* extraValue, const QString& extraField);
    TdmProcess& m_module;
};
