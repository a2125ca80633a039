#pragma once
// "Accounting List": the company's posting status rows, one a voucher date, with the clerk's ways to post a
// new day, post a listed day again, remove rows from this workstation and preview the posting activity report
// of the selected days. The posting runs in the accounting run dialog; the report and the help come from the
// program through the links.
#include "framework/gui/uCustomChildForm.h"
#include "integration/AIAccountingList.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QTableWidget;
class TXoqDateEdit;
class TdmDataDictionary;
class TWebServiceGateway;

struct TAccountingListLinks {
    // Posts the day ("mm/dd/yyyy") in the run dialog; repost: the clerk already agreed to post a day that may be in
    // the DMS (posted, or cut short before the DMS named its entry).
    // seen: the row's status and reference as the list showed them, which the run holds the agreement to.
    std::function<void(const QString& date, bool repost, const TAIPostStatusRow& seen, QWidget* parent)> post;
    // Previews the posting activity report of the voucher dates; false when no status row has one of them.
    std::function<bool(const QStringList& voucherDates, int acctInterface)> display;
    std::function<void()> help;
};

// "New Posting Request": the accounting date of the registrations to post.
class TfrmAINewPostRequest : public QDialog
{
public:
    explicit TfrmAINewPostRequest(QWidget* parent = nullptr);
    TXoqDateEdit* dpdbTransDate = nullptr;
    // "mm/dd/yyyy" after OK; empty after Cancel.
    QString TransactionDate() const { return result() == Accepted ? m_date : QString(); }
    void accept() override;

private:
    QString m_date;
};

class TfrmAIAccountingList : public TCustomChildForm
{
public:
    TfrmAIAccountingList(std::unique_ptr<TdmdAI> data, TAccountingListLinks links, QWidget* parent = nullptr);
    ~TfrmAIAccountingList() override;

    QTableWidget* dbgAccountingList = nullptr;
    QAction *actNew = nullptr, *actDelete = nullptr, *actTransmit = nullptr, *actExit = nullptr, *actHelp = nullptr,
            *actDisplay = nullptr;
    // The date chosen in the new-request dialog ("mm/dd/yyyy"), empty when none.
    QString TransactionDate;

    void Reload();
    const QList<TAIPostStatusRow>& ShownRows() const { return m_rows; }
    // Runs the new-request dialog; a test may put its own in place.
    std::function<QString(QWidget*)> AskDate;

    void NewClick();
    void TransmitClick();
    void DeleteClick();
    void DisplayClick();

private:
    QAction* AddAction(const QString& name, const QString& caption, const QString& hint, void (TfrmAIAccountingList::*slot)());
    QWidget* BuildToolBar(QWidget* client);
    void BuildActions();
    void BuildGrid();
    void Post(const QString& date, const QString& status, const QString& reference);
    int CurrentIndex() const;
    QList<int> SelectedIndexes() const;

    std::unique_ptr<TdmdAI> m_data;
    TAIAccountingList m_list;
    TAccountingListLinks m_links;
    QList<TAIPostStatusRow> m_rows;
};

// The posting of a day in the run dialog, for the running program (app) over its dictionary.
// webServices: the gateway the posting goes through.
void PostAccountingDay(TCustomKYXApplication* app, const TdmDataDictionary* dictionary, TWebServiceGateway* webServices,
                       const QString& date, bool repost, const TAIPostStatusRow& seen, QWidget* parent);
