#pragma once
// The accounting-interface settings frames of the Options screen: the company's ADP or R&R interface row,
// each field written as it is left, the send and recover runs of the posting templates, and the posting-
// template editors. Leaving the frame re-stamps a changed row, works out whether the interface is enabled and
// shows or hides the main window's "Accounting" button.
#include "integration/AIAcctgTrans.h"
#include "integration/udmdAI.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

struct TAIOptionsLinks {
    std::function<bool()> askAccessCode;              // the support access code of the day was given
    std::function<void()> refreshAccountingButton;    // after the enabled state was worked out
    std::function<void(bool definitions)> openEditor; // the posting-template editors
    std::function<void(TAcctInterfaceProcessType)> run; // the run dialog (send or restore)
};

class TfraAIOptions : public QWidget
{
public:
    enum class Kind { Adp, Rr };
    TfraAIOptions(Kind kind, TdmdAI& data, TAIOptionsLinks links, QWidget* parent = nullptr);
    ~TfraAIOptions() override;

    // Re-stamps a changed row, clears the cash-disbursement fields when due, recomputes the enabled state.
    void Leave();
    // Ctrl+Alt+A (ADP): the product values are shown only after the access code, and hidden again after a while.
    void ToggleProductValues();

    QLineEdit* Edit(const QString& field) const;
    QComboBox *cbPostingOption = nullptr, *cbGeneratePosting = nullptr, *cbTransactionCode = nullptr;
    QLineEdit *edProductName = nullptr, *edProductServerName = nullptr, *edProductServerPassword = nullptr,
              *edPortNumber = nullptr;
    QRadioButton *rbDefinitions = nullptr, *rbTemplate = nullptr;
    QPushButton *btnUpdate = nullptr, *btnSend = nullptr, *btnRecover = nullptr;

private:
    QWidget* BuildFields();
    void AddPostingOptionChoice(QFormLayout& form);
    void AddTransactionCodeChoice(QFormLayout& form);
    void AddGeneratePostingChoice(QFormLayout& form);
    void AddProductFields(QFormLayout& form);
    QWidget* BuildTemplates();
    void ReadRow();
    void Write(const QString& field, const QVariant& value);
    void EditLeft(QLineEdit* edit, const QString& field);
    void CoverProductValues();
    void Send();
    void Recover();
    void Update();
    QString Table() const;

    Kind m_kind;
    TdmdAI& m_data;
    TAIOptionsLinks m_links;
    TAIRow m_row;
    QList<std::pair<QString, QLineEdit*>> m_edits;
    bool m_changed = false;
    bool m_transCodeChanged = false;
    bool m_filling = false;
    bool m_revealed = false;
    QTimer* m_hideTimer = nullptr;
};
