#pragma once
// The transaction data module (global dmProcess): the registration record (table Regt, processed ones in
// RegtPg) and the inquiry record (Inquiry, sent ones in InquiryArch) with their cursors, list queries and
// validation engines; the status letters and their texts; the events that run on every post, calculation
// and list filter; the list refresh and the control-number test. The processing operations on these records
// build on this module.
//
// Table layouts come from the data dictionary. The six owner fields of AllFields() are kept enciphered by the
// dictionary's field encryptor; a registration is never stored with one of them in clear (without an
// encryptor the post is refused). The host header column Password is never kept.
#include "Lib/validation/CDVEngine.h"
#include "Lib/encryption/CDVValidatedDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "processing/udmdXoqProcess.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A status letter with its text.
struct TTransStatus {
    QChar Letter;
    const char* Text;
    QString TextString() const { return QString::fromLatin1(Text); }
    QString LetterString() const { return QString(Letter); }
};

inline constexpr TTransStatus IS_ENTRY{u'I', "Incomplete"};
inline constexpr TTransStatus IS_RENTRY{u'J', "RIncomplete"};
inline constexpr TTransStatus IS_IMPORTED{u'I', "Imported"};
inline constexpr TTransStatus IS_IPEND{u'N', "IPending"};
inline constexpr TTransStatus IS_RPEND{u'O', "RPending"};
inline constexpr TTransStatus IS_PEND{u'P', "Pending"};
inline constexpr TTransStatus IS_EPENDING{u'E', "EPending"};
inline constexpr TTransStatus IS_READY{u'R', "Ready"};
inline constexpr TTransStatus IS_COMPLETE{u'T', "Complete"};
inline constexpr TTransStatus IS_RESERVED{u'V', "Reserved"};
inline constexpr TTransStatus IS_BACKOUT{u'X', "Backout"};
inline constexpr TTransStatus IS_MK_READY{u'M', "Ready to Send"};

// The six enciphered owner fields of the registration tables, in the order deal import reads them.
const QStringList& AllFields();

class TdmProcess : public TdmdXoqProcess
{
public:
    // session: the databases (nullptr: the default session). Uses the shared data module (scheme, lookup lists,
    // list filter) and the dictionary's field encryptor when they exist.
    explicit TdmProcess(kyx::db::Session* session = nullptr, QObject* parent = nullptr);
    ~TdmProcess() override;

    // ---- the tables of the numbering base
    kyx::db::Dataset* InqTable() override { return tblInq.get(); }
    kyx::db::Dataset* InqArchTable() override { return tblInqArc.get(); }
    kyx::db::Dataset* RegTable() override { return tblRegT.get(); }
    kyx::db::Dataset* RegCommTable() override { return tblRegtComm.get(); }
    kyx::db::Dataset* RegPgTable() override { return tblRegtPg.get(); }

    // ---- services
    // The text of a status letter (by its first character); "Undetermined" for an empty value, "Unknown" for a
    // letter without text.
    static QString GetTransactionStatusString(const QString& Status);
    // The description of a plate tag code in the lookup list "TRANSTYPES" (empty when there is none).
    QString GetTagCodeString(const QString& TagCode) const;
    // Whether a registration, processed or not, has the control number (false for an empty one).
    bool ControlExists(const QString& aControl);
    // Re-opens a list (keeping its filter state) and puts it on the deal aControl, by "Certificate" when isWID,
    // else by the control field, or by the inquiry reference when the list has no control field. True when
    // found, or when aControl is empty.
    bool qryListRefresh(kyx::db::Dataset* aDataSet, const QString& aControl, bool isWID);

    // ---- events
    void tblRegtBeforePost(kyx::db::Dataset& DataSet);
    void tblRegTCalcFields(kyx::db::Dataset& DataSet);
    void qryRegtListFilterRecord(kyx::db::Dataset& DataSet, bool& Accept);
    // The after-post flush of every table: a post is on disk when it returns, so there is nothing to do.
    void DBIPostChanges(kyx::db::Dataset&) {}

    // The display name of a registration (the owner look-ups provide it); NameDesc is left as it is without.
    std::function<QString(kyx::db::Dataset& DataSet)> NameString;

    // ---- components
    std::unique_ptr<TCDVTable> tblRegT, tblRegtPg, tblInq;
    std::unique_ptr<kyx::db::Table> tblRegtComm, tblInqArc, tblDLDV, tblMake, tblBody;
    std::unique_ptr<TCDVQuery> qryRegtList, qryRegT;
    std::unique_ptr<kyx::db::Query> qryInqList, qryDefault, qryDefaultList, BaseQuery;
    TCDV ddvRegT, ddvInq;

    // ---- the module's fields
    QStringList FReadyRecords;
    QStringList FSilentCodes; // plate tag codes of silent mode
    bool FCheckingControl = false;
    bool FCheckingOwnerName = false;
    bool KeepFeesInSynch = false;
    QStringList RegList, InqList, InqRptList; // sorted, without duplicates
    int RegListIdx = 0, InqListIdx = 0;
    QString CurrentDefaultName;
    bool RegScreenVisible = false;
    std::function<void()> GUIRegNotification;

private:
    void CreateTables(kyx::db::Session* session);
    void CreateQueries(kyx::db::Session* session);
    void SetUpEngines();
    void AssignFieldNameGlobals();
    void EncipherOwnerFields(kyx::db::Dataset& DataSet) const;
};

extern TdmProcess* dmProcess;
