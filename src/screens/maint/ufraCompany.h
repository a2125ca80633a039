#pragma once
// The company frame: a company's name, host number, type, address, telephones, licence, price limit, the
// automatic control numbers and the four messenger-service fees (kept in Company columns of other names: the
// plate fee in County, the online fee in Name2, the other fee in CompM3, the notary fee in CompL1, all shown
// and typed as money). Every control is upper case and bound to the company list through one data source.
// "Link JOF" opens the title-service customer form.
#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class TCDVDBCheckBox;
class TCDVDBComboBox;
class TCDVDBEdit;
class TWebServiceGateway;
namespace kyx::db
{
class DataSource;
}

// The empty data frame the data frames derive from: the frame itself is no tab stop.
class TfraCustomData : public QWidget
{
public:
    explicit TfraCustomData(QWidget* parent = nullptr);
};

class TfraCompany : public TfraCustomData
{
public:
    explicit TfraCompany(QWidget* parent = nullptr);

    // Binds every control to the source's dataset.
    void SetDataSource(kyx::db::DataSource* source);
    // Opens the title-service customer form; by default the modal "JOF Customer Information", which signs on
    // through WebServices (none: the link opens nothing).
    std::function<void(QWidget* parent)> OnLinkJof;
    // The web-service gateway the screen that holds the frame hands it (it outlives the frame).
    TWebServiceGateway* WebServices = nullptr;
    void JOFClick();

    TCDVDBEdit *edtName, *edtXOQCode, *edtAddress1, *edtAddress2, *edtZip, *edtPhone, *edtPhoneFax, *edtContact;
    TCDVDBEdit *edtDmvLicense, *edtMaxPrice, *edtAutoControl, *edtInqAutoControl;
    TCDVDBEdit *cedtPlate, *cedtService, *cedtOther, *cedtNotary;
    TCDVDBComboBox *cbxCompType, *cbxCity, *cbxState;
    TCDVDBCheckBox *chkUseAutoControl, *chkUseInqAutoControl;
    QLabel* JOF;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildAddressFields();
    void BuildContactFields();
    void BuildAutoControlFields();
    void BuildFeeFields();
    void BuildJofLink();
    void LayFields();
    QGroupBox* LayAutoControls();
    QGroupBox* LayFees();
    QList<QWidget*> BoundControls() const;
    bool m_keysAllowed = false;
};
