#pragma once
// "Inquiry List": the title, plate and VIN inquiries of the current company over Inquiry (current) or
// InquiryArch (archive). Opens inquiries in the inquiry entry screen, starts new ones, deletes them (of any
// status) and previews their printout; a double click in the archive previews instead of opening. It is the one
// list screen whose import timer starts the deal import by itself.
#include "screens/lists/uCustomListForm.h"

#include <functional>

class TdmProcess;
class TdmdHub;

class TfrmInquList : public TCustomListForm
{
public:
    // Opens the inquiry entry screen with "reference=TRUE|FALSE" lines (empty: a new inquiry).
    using EntryOpener = std::function<void(const QStringList& ctrlList)>;

    // hub: the action hub that opens the entry screen (nullptr: none); the list prints through the processing
    // module's reports.
    TfrmInquList(TdmProcess& process, TdmdHub* hub, QWidget* parent = nullptr, const QString& dataRoot = {},
                 const QString& programFolder = {});

    // By default the action hub's inquiry entry screen.
    void SetEntryOpener(EntryOpener opener) { m_openEntry = std::move(opener); }

    // The printout of the selected inquiries, or without a selection of the current one, in the preview window
    // (the selection is cleared).
    void PrintExecute();
    void MaintDeleteExecute() override;

protected:
    QString CurrentDB() const override { return QStringLiteral("inquiry.db"); }
    QString ArchiveDB() const override { return QStringLiteral("inquiryArch.db"); }
    bool IsItemReadyToSend(kyx::db::Dataset& row) override;
    void OpenSelectedRecords(const QStringList* ctrlList) override;
    void ViewCurrent() override;
    void ViewArchive() override;
    void showEvent(QShowEvent* event) override;
    // Preview follows the current row from the start: a selection is not needed to preview the row the clerk
    // stands on.
    void UpdateOwnActions() override;

private:
    void GridDoubleClicked();
    // The reference of the row the list stands on; empty when the list is empty.
    QString CurrentReference() const;

    TdmProcess& m_process;
    EntryOpener m_openEntry;
};
