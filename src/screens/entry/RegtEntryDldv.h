#pragma once
// The registration screen's licence-verification and power-of-attorney controls: the four "RUN DLDV" buttons,
// the four power-of-attorney boxes that open the power-of-attorney window, the "Show POA Information "
// buttons, the type changes and the exception combos. They keep the deal's flag string (Lease2DOB) and its
// power-of-attorney records (Section9). The boxes follow the row shown, on every change of deal.
#include "screens/rules/DldvSession.h"

#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QPushButton;
class QWidget;
class TdmProcess;
namespace kyx::db
{
class Dataset;
class Field;
} // namespace kyx::db

class TRegtEntryDldv : public QObject
{
public:
    // form: the registration screen, its pages built; ensureEditing puts the row into edit state (false when
    // there is no row).
    TRegtEntryDldv(QWidget* form, TdmProcess* process, std::function<bool()> ensureEditing);

    // Party 1 owner, 2 co-owner, 3 lessee, 4 co-lessee.
    void RunDLDV(int party);
    void POABoxClicked(int party, bool checked);
    void TypeChanged(int party);
    void ExceptionLeft(int party);
    void ShowPOAInfo(bool lessees);
    // The boxes and the information buttons from the row shown.
    void ShowRow();

    QCheckBox* chkPOA[4] = {};
    QPushButton* btnDLDV[4] = {};
    QPushButton *btnOwnPOAInfo = nullptr, *btnLesseePOAInfo = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void EnablePOAInfo();
    kyx::db::Dataset& Row() const;
    bool HasRow() const;
    QString Flags() const;
    void WriteFlag(int position, QChar value);
    void FieldChanged(kyx::db::Field* field);
    void CoOwnerDobChanged();

    QWidget* m_form;
    TdmProcess* m_process;
    std::function<bool()> m_ensureEditing;
    // What this screen and the windows it opens leave for each other.
    TDldvSession m_session;
    QWidget* m_exceptionCombos[4] = {};
    bool m_writing = false;
};
