#pragma once
// "Template Maintenance": the templates of the active company (Defaults.db) in the pick list, one template on
// seven pages below it. A template is a partly filled deal a new deal starts from, so the pages are the
// registration screen's, bound to the template row; the saved owners, lienholders, insurers and fee-exempt
// bodies are picked into it as on the registration screen, and "Is Loaner" makes the company the owner. New
// asks for the new template's name and deal type.
#include "screens/maint/uCustomDataEntryForm.h"
#include "screens/rules/DefaultMaintRules.h"

#include <QHash>
#include <functional>

class QComboBox;
class QTabWidget;
class TfrmNewDefault;
class ICDVDataSet;
namespace kyx::db
{
class Query;
} // namespace kyx::db

class TfrmDefaultMaintenance : public TCustomDataEntryForm
{
public:
    // copyLists: which columns of a picked owner, lienholder or insurer go into the template.
    TfrmDefaultMaintenance(TdmDDV& ddv, TFieldCopyLists copyLists, QWidget* parent = nullptr);
    ~TfrmDefaultMaintenance() override;

    QWidget* Page(const QString& name) const;
    QWidget* Control(const QString& name) const;

    // The company that owns a loaner (the active company by default).
    std::function<TLoanerOwner()> LoanerOwner;

    void UpdateActions() override;

    QTabWidget* pagInitial;
    QWidget* edtDefaultName;
    QComboBox* ComboBox1; // the engine's messages, shown to developers only

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildNameBar();
    void BuildPages();
    void WirePickLists();
    void WireLoaner();
    // Puts the template row into edit mode; false without a row.
    bool EnsureEditing();
    void PickFromList(QWidget* list);
    void CopyTemplatePick(const TTemplatePick& pick, kyx::db::Query& picked);
    // After New: the dialog names the row and stores it, or its Cancel drops the row.
    void NewTemplate();
    void ShowEngineMessages();

    TdmDDV& m_ddv;
    const TFieldCopyLists m_copyLists;
    QHash<QString, QWidget*> m_controls;
    bool m_pagesRegistered = false;
    // The shared engine's report handler before this window added its own; given back when the window goes.
    std::function<void(TCDV*, ICDVDataSet*, int)> m_previousReport;
};
