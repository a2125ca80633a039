#pragma once
// The "User Confidentiality Agreement" form: the clerk types a name, reads the agreement printout through
// "READ THE TERMS" (which fixes the name), then accepts with "I Agree" and confirms. The form records nothing:
// it gives the accepted name to its caller.
#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

class TfrmUserConfidentialAgreement : public QDialog
{
public:
    // showTerms: shows the agreement printout for the typed name, docked into host (a panel of the form: a
    // window of its own could not be used while the form is modal).
    using ShowTerms = std::function<void(const QString& userName, QWidget* host)>;
    explicit TfrmUserConfidentialAgreement(ShowTerms showTerms, QWidget* parent = nullptr);

    bool AcceptStatus() const { return m_acceptStatus; }
    QString UserName() const { return m_userName; }
    bool TermsViewed() const { return m_termsViewed; }

private:
    void BuildAgreementName(QVBoxLayout& layout);
    void BuildAgreementTerms(QVBoxLayout& layout);
    QPushButton* BuildAgreementButtons(QVBoxLayout& layout);
    void UpdateLink();
    void ViewTerms();
    void Agree();

    ShowTerms m_showTerms;
    QWidget* m_terms = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_viewTerms = nullptr;
    QPushButton* m_accept = nullptr;
    bool m_acceptStatus = false;
    bool m_termsViewed = false;
    QString m_userName;
};

// Shows the form modally: the accepted user name, nullopt when the clerk cancelled or did not confirm.
std::optional<QString> AskConfidAgreement(TfrmUserConfidentialAgreement::ShowTerms showTerms, QWidget* parent);
