#pragma once
// "Inquiry Data Entry": the clerk keys title, plate, VIN and owner inquiries for the state host, one row of
// Inquiry per number in the edit list, and sends the checked ones. A new inquiry takes its number from the
// inquiry control-number dialog. A transmission that fails is logged and told to the clerk once; an inquiry
// leaves the edit list only when the host accepted it.
#include "screens/entry/uCustomEntryForm.h"
#include "screens/rules/InquiryEntryRules.h"

#include <QHash>
#include <functional>

class QTabWidget;
class TdmProcess;

class TfrmInquEntry : public TCustomEntryForm
{
public:
    // process: the transaction module whose inquiry table the screen edits and whose numbers its new inquiries
    // must not repeat.
    explicit TfrmInquEntry(TdmProcess* process, QWidget* parent = nullptr);
    ~TfrmInquEntry() override;

    void AddControls(const QStringList* list) override;
    void MaintNewExecute() override;

    QWidget* Control(const QString& name) const { return m_controls.value(name); }
    QTabWidget* pgcInquiry() const { return m_pages; }

    // ---- what the screen asks of its surroundings (the program's company and dialogs by default)
    // Asks the new inquiry's number (the row is in insert state); false when the clerk cancelled.
    std::function<bool(QString& number)> AskControlNumber;
    std::function<TRequestorCompany()> RequestorCompany;
    std::function<bool()> AutoRegistrationNumbers;
    std::function<QString()> NextRegistrationNumber;
    // Where a failed transmission is logged (the program's error log by default).
    std::function<void(const QString&)> LogError;

    // The handlers of the transfer list and the printable box.
    void TransferChanged();
    void PrintableClicked(bool byClerk);
    // Sends the listed inquiries; on return the list holds those the host accepted.
    void DoTransmit(QStringList& list);

protected:
    void AddNewRecord(bool& ok) override;
    void TransmitRecords(QStringList& list) override;
    bool IsReadyToSend() override;
    bool IsTransmittable() override;
    QWidget* EdgeControl(bool first) const override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ReturnToInquiryList();
    void BuildPage();
    QWidget* BuildInquiryTab();
    void LayInquiryControls(QWidget* page);
    bool InquiryIsCurrent(const QString& reference);
    QString ColumnText(const char* column) const;

    TdmProcess* m_process;
    QTabWidget* m_pages = nullptr;
    QHash<QString, QWidget*> m_controls;
    QList<QWidget*> m_order;
    bool m_containerRegistered = false;
};

