#pragma once
// The "NMVTIS Inquiry" window (a VIN and "Force NMVTIS Report") and the "NMVTIS Agreement" window a user
// accepts before the first report. The rules are in screens/rules/NmvtisInquiry.h; these forms only bind them.
#include "screens/rules/NmvtisInquiry.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TWebServiceGateway;

class TfrmNMVTISAgreement : public QDialog
{
public:
    explicit TfrmNMVTISAgreement(QWidget* parent = nullptr);
    QString UserName() const;

private:
    QLineEdit* m_name = nullptr;
    QPushButton* m_accept = nullptr;
};

class TfrmNMVTISInq : public QDialog
{
public:
    explicit TfrmNMVTISInq(QWidget* parent = nullptr);
    QString VIN() const;
    bool Force() const;

private:
    QLineEdit* m_vin = nullptr;
    QCheckBox* m_force = nullptr;
};

// The agreement placeholder: the maker's legal wording is not part of this build.
extern const QString NMVTIS_AGREEMENT_PLACEHOLDER;

// The action hub's "NMVTIS Inquiry": the agreement check, then the inquiry window and its report, asked through
// the gateway webServices.
void OpenNmvtisInquiry(const TUserAgreementService& service, TWebServiceGateway& webServices, QWidget* parent);
