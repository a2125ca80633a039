#pragma once
// "Title & Registration": the clerk's list of registration and title deals over Regt (current) or RegtPg
// (archive), filtered by status, with the deal-type change, the delete of incomplete deals, the deal import
// and the preview of the selected deals' certificates and printouts.
#include "framework/cKyxTypes.h"
#include "screens/lists/uCustomListForm.h"

#include <QDate>
#include <functional>

class TdmProcess;
class TdmdHub;
class QMenu;

class TfrmRegtList : public TCustomListForm
{
public:
    // Opens the entry screen with "control=TRUE|FALSE" lines (empty: a new deal).
    using EntryOpener = std::function<void(const QStringList& ctrlList)>;

    // hub: the action hub that opens the entry screen and offers this list in the menus (nullptr: neither);
    // dataRoot: where "userprefs.ini" lies (empty: the program's data root); programFolder: where the shipped
    // layout lies (empty: the program's folder). The list prints through the processing module's reports.
    TfrmRegtList(TdmProcess& process, TdmdHub* hub, QWidget* parent = nullptr, const QString& dataRoot = {},
                 const QString& programFolder = {});

    // By default the action hub's registration entry screen.
    void SetEntryOpener(EntryOpener opener) { m_openEntry = std::move(opener); }

    // The status filter: 0 "ALL", 1 "Incomplete", 2 "Complete".
    void ChooseStatusFilter(int choice);
    void SetCustomFilter(const QString& filter);
    TDealType GetDealType();
    // Gives every selected deal that may change the deal type (see DealTypeChange), in one transaction.
    void SetDealType(TDealType chosen);
    void MaintDealTypeExecute();
    void MaintDeleteExecute() override;

    // The print menu's items, in menu order.
    void PrintRegCard();
    void PrintRegCardPage2();
    void PrintSelected(TReportType type);
    void PrintMV1005();
    void PrintCertificate();

    QMenu* pmPrint() const { return m_printMenu; }
    int StatusFilterChoice() const;

protected:
    QString CurrentDB() const override { return QStringLiteral("regt.db"); }
    QString ArchiveDB() const override { return QStringLiteral("regtpg.db"); }
    bool IsItemReadyToSend(kyx::db::Dataset& row) override;
    void OpenSelectedRecords(const QStringList* ctrlList) override;
    void ViewCurrent() override;
    void ViewArchive() override;
    void UpdateOwnActions() override;
    std::optional<QColor> RowColour(kyx::db::Dataset& row) override;
    void BeforeReadingRows() override;
    // The list is offered from the menus again once it is current.
    void Activate() override;

private:
    void BuildFilter();
    void BuildRegtActions();
    void BuildPrintMenu();
    QString CurrentText(const char* field) const;
    // The selected deals' control numbers in selection order (the selection is cleared).
    QStringList TakeSelection();
    // Runs work on the registration table (opened when closed, closed again afterwards), then refreshes the list.
    void WithRegTable(const std::function<void(kyx::db::Dataset& table)>& work);
    void Report(TReportType type, const QStringList& keys, int copies = 1, int pageIdx = 1, int pageMax = 1);

    TdmProcess& m_process;
    TdmdHub* m_hub;
    EntryOpener m_openEntry;
    QPointer<QWidget> m_watchedEntry; // the entry screen whose closing offers the list again
    QDate m_today; // of the rows the grid reads now (see BeforeReadingRows)
    QMenu* m_printMenu = nullptr;
    class QGroupBox* m_filterGroup = nullptr;
    class QRadioButton* m_filterButtons[3] = {};
};
