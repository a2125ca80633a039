#pragma once
// The transaction data module (dmProcess): the registration record (table Regt, processed ones in
// RegtPg) and the inquiry record (Inquiry, sent ones in InquiryArch) with their cursors, list queries and
// validation engines; the status letters and their texts; the events that run on every post, calculation
// and list filter; the list refresh and the control-number test. The processing operations on these records
// build on this module.
//
// Table layouts come from the data dictionary. The six owner fields of AllFields() are kept enciphered by the
// dictionary's field encryptor; a registration is never stored with one of them in clear (without an
// encryptor the post is refused). The host header column Password is never kept.
#include "Lib/encryption/CDVValidatedDataSet.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/cServices.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "processing/codec/CParse.h"
#include "processing/records/ProcessWindows.h"
#include "processing/records/udmdXoqProcess.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TdmDataDictionary;
class TdmDDV;
class TdmHost;
class TWebServiceGateway;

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

// How one exchange with the state host ended. Unknown: the host may have taken the record but its answer
// cannot be trusted (the connection dropped after the send, the answer could not be written); the row stays
// as it was and its control number waits in the recovery list.
enum class TTransmitResult { Accepted, Refused, Unknown };

// Field values by name, in the order they are set.
using TFieldValues = QList<std::pair<QString, QString>>;

// Looks at an accepted answer already written into the row being edited, before it is stored: the reason it must
// not be kept, or an empty text to keep it.
using TAnswerCheck = std::function<QString(kyx::db::Dataset& row)>;

// The result class of a host result code: 0, 2 and 4 by the first character, 1 for anything else.
quint8 TransStatus(const QString& Status);
// The value of a hexadecimal text (low byte); a character that is no hexadecimal digit gives 0 and the clerk
// is shown "Internal Error: HexToChar".
quint8 HexToChar(const QString& hex);
// Whether the field's trimmed text is not empty and holds a decimal point.
bool IsDecimal(kyx::db::Dataset& DataSet, const QString& FieldName);
// Turns the field's whole cents into dollars (exactly; a value that is no number stays); answers false.
bool DoDecimal(kyx::db::Dataset& DataSet, const QString& FieldName);

// Status letter and text, plate tag code and lease flag of a row in edit or insert state, from its deal type
// (VehColor); a deal type not handled leaves the row as it is.
void GetDealInfo(kyx::db::Dataset& aDataSet);
// The display name of the current registration row: the lessee's for a lease deal (Own1Type beginning with
// "L"), else owner 1's; a company ("C") by its last name alone, anyone else as "first middle last", one blank
// apart (an empty part leaves no double blank).
QString GetNameString(kyx::db::Dataset& ds);
// Stores a display name in the row's NameDesc, fitted to that column: the list shows and sorts by it, while the
// names it is built from stay whole in their own columns.
void StoreNameDesc(kyx::db::Dataset& ds, const QString& name);
// A whole number of cents as text -> dollars in shortest form ("1525" -> "15.25", "1500" -> "15"); empty for
// empty or non-numeric text. Exact: no binary floating point.
QString CnvDollar(const QString& Dollar);
// A host blob: its end mark dropped (when it contains "%") and "=" plus two hexadecimal digits decoded to that
// character. An "=" not followed by two hexadecimal digits stays as it is.
QString ConvertBlob(const QString& Blob);

// The six enciphered owner fields of the registration tables, in the order deal import reads them.
const QStringList& AllFields();
// Whether a column is one of those (by name, in any case).
bool IsEncipheredOwnerField(const QString& name);
// The row's stored columns in their order (calculated ones left out), each with its canonical text: the
// enciphered owner fields in clear, so that the texts can be written back or sent as the clerk typed them.
QList<std::pair<const kyx::db::Field*, QString>> ClearCanonicalTexts(kyx::db::Dataset& row);

class TdmProcess : public TdmdXoqProcess
{
public:
    // session: the databases (nullptr: none, every table reports "no database session"); dictionary: whose field
    // encryptor the owner fields are kept through; sharedData: the shared data module, whose scheme and lookup lists
    // the engines validate by, whose explosions they decode with and whose quick filter the lists filter by (each
    // nullptr: none); app: the running program's company, settings and logs (nullptr: none).
    explicit TdmProcess(kyx::db::Session* session, TdmDataDictionary* dictionary = nullptr,
                        TdmDDV* sharedData = nullptr, TCustomKYXApplication* app = nullptr, QObject* parent = nullptr);
    // The shared data module this one was handed; the windows over this module filter and decode through it.
    TdmDDV* SharedData() const { return m_sharedData; }
    ~TdmProcess() override;

    // ---- the tables of the numbering base
    kyx::db::Dataset* InqTable() override { return tblInq.get(); }
    kyx::db::Dataset* InqArchTable() override { return tblInqArc.get(); }
    kyx::db::Dataset* RegTable() override { return tblRegT.get(); }
    kyx::db::Dataset* RegCommTable() override { return tblRegtComm.get(); }
    kyx::db::Dataset* RegPgTable() override { return tblRegtPg.get(); }

    // ---- services
    // The databases of the module (the recovery's placeholder rows are written through it).
    using TdmdXoqProcess::DbSession;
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

    // ---- questions about the current row of a registration (or inquiry) dataset
    // The first character of Status, or no letter (QChar()) when Status is blank.
    static QChar GetChar(const QString& Status);
    bool IsInTransit(kyx::db::Dataset& DataSet) const;
    bool IsInTransitAndOutOfCountry(kyx::db::Dataset& DataSet) const;
    bool IsInAmend(kyx::db::Dataset& DataSet) const;
    bool IsWeightClassChange(kyx::db::Dataset& DataSet) const;
    bool IsMV1005Printable(kyx::db::Dataset& DataSet) const;
    bool IsNMVTISNeeded(kyx::db::Dataset& DataSet) const;
    bool IsInvRequired(kyx::db::Dataset& DataSet) const;
    bool IsFirstStep(kyx::db::Dataset& DataSet) const;
    bool IsSellerDINDiffThanProcessDealDIN(kyx::db::Dataset& DataSet) const;
    bool IsSilentMode(kyx::db::Dataset& DataSet) const;
    bool IsComplete(kyx::db::Dataset& DataSet) const;
    bool IsCompleteOtherday(kyx::db::Dataset& DataSet) const;
    bool IsBackout(kyx::db::Dataset& DataSet) const;
    bool IsRepend(kyx::db::Dataset& DataSet) const;
    bool IsDelete(kyx::db::Dataset& DataSet) const;
    bool IsReserve(kyx::db::Dataset& DataSet) const;
    bool IsPend(kyx::db::Dataset& DataSet) const;
    bool IsIncomplete(kyx::db::Dataset& DataSet) const;
    bool IsValidated(kyx::db::Dataset& DataSet) const;
    bool IsReadyToTransmit(kyx::db::Dataset& DataSet) const;
    bool IsReady(kyx::db::Dataset& DataSet) const;
    bool IsRPend(kyx::db::Dataset& DataSet) const;
    bool IsBeforePend(kyx::db::Dataset& DataSet) const;
    bool IsOneStep(kyx::db::Dataset& DataSet) const;
    bool IsLienCheck(kyx::db::Dataset& DataSet) const;
    bool CanChange(kyx::db::Dataset& DataSet) const;
    bool IsNoHostError(kyx::db::Dataset& DataSet) const;
    bool IsEmptyTable(kyx::db::Dataset& DataSet) const;
    bool IsInqReadyToTransmit(kyx::db::Dataset& DataSet) const;
    bool IsFeeChange() const;
    // Whether an inquiry answer carries a stop: any of Cond1 to Cond10, OwnLine8 or OwnLine9 is not null.
    bool IsStop(kyx::db::Dataset& aDataSet) const;
    // Decides whether the registered gross weight leaves the class of the rating and records it in InsType
    // ("Y" or empty); the row must be in edit mode.
    bool SetWeightClassChange(kyx::db::Dataset& DataSet) const;
    // The weight class of a rating (1 to 5; 0 above 11000) and whether a weight lies in that class.
    static int WeightClass(int GVWR);
    static bool WeightClassInRange(int GVWR, int GW);
    // Reads the silent plate tag codes from "SILENT.INI" beside the program; always true (a missing or
    // unreadable file leaves no codes).
    bool LoadSilentCodes();

    // The company's DMV code (the dealer number the seller's must differ from); by default the current
    // company's.
    std::function<QString()> CompanyDMVCode;

    // ---- the round trip of one row with the state host
    // Sends the current row of aDataSet (registration for rtTitle, inquiry for rtInquiry); EList receives the
    // host's message lines. The row's message lines are cleared before the send. The row takes the answer only when
    // the host accepted the record (a value the host repeated unchanged keeps the row's own); a refusal stores only
    // the host's message lines (an error answer: its text in Msg1) and the lock mark of a held deal; an exchange
    // without a usable answer changes nothing else.
    TTransmitResult execTransmit(kyx::db::Dataset& aDataSet, kyx::TRecordType aRecType, QStringList& EList);
    // The same with the request's values in place of the row's own (a name the row has no field for is left
    // out): what a caller prepares for a send reaches the row only with the host's acceptance. An accepted answer
    // that keep turns down is not stored: the row stays as it was, EList takes the reason and the result is Refused.
    TTransmitResult ExecRequest(kyx::db::Dataset& row, const TFieldValues& request, QStringList& EList,
                                kyx::TRecordType aRecType = kyx::rtTitle, const TAnswerCheck& keep = {});
    // The wire preparation and its undoing, on a name=value copy of a row.
    void PrepBeforeSend(kyx::TRecordType aRecType, QStringList& wire, bool inTransit) const;
    void PrepAfterReceive(QStringList& answer, kyx::TRecordType aRecType, bool inTransit) const;
    // True when a message line of the row holds the DEFY refusal "8617".
    bool ISDEFYErrorExists(kyx::db::Dataset& DataSet) const;
    // Disables the entry screen's deal pages when that screen is open.
    std::function<void()> LockDeal;
    // Offers a refused driver's-licence verification (row: the inquiry) for printing, with the host's text; the
    // program hands over the inquiries' offer. Without one the refusal is shown like any other error.
    std::function<void(kyx::db::Dataset& row, const QString& text)> OfferRefusedPrint;
    // The folder of the company whose recovery list takes controls of unknown outcome (by default the current
    // company's).
    std::function<QString()> CompanyFolder;
    // The reports that print the completed inquiries and a refused verification (the screens over this module
    // print through them too); nothing prints without them.
    TServiceLink<IReportService> Reports;
    // The workstation's terminal id, which the station table of the session module holds (empty when unknown).
    std::function<QString()> TerminalId;
    // The state host link (made after this module) that every exchange goes through; without one nothing is sent.
    TServiceLink<TdmHost> Host;
    // The web-service gateway (it outlives the module), which the screens over this module send their web requests
    // through; nullptr: none, and they send nothing.
    TWebServiceGateway* WebServices = nullptr;
    // The windows the runs over this module show the clerk (none by default: a run without a display).
    TProcessWindows Windows;
    // Whether an inquiry's answer preloads a new registration (the new-transaction screen's choice); no by default.
    std::function<bool()> RegistrationPreload;
    // The company's code at the host: the open company's, else the one the host link last named.
    QString HostCode() const;
    // Opens the attended session of that company through Host: false without a host link or when it did not open.
    // CloseHostSession closes it (nothing without a host link).
    bool OpenHostSession() const;
    void CloseHostSession() const;
    QString RecoveryFolder() const;

    // ---- the validation engines' glue and new registrations
    // Moves the status letter of a row being edited after a rule pass of the registration (inquiry) engine.
    // The lien verification is read from Sender, the engine whose pass it was, when one is given.
    void RegtValidationReport(kyx::db::Dataset& DataSet, int FailCount, const TCDV* Sender = nullptr) const;
    void InqValidationReport(kyx::db::Dataset& DataSet, int FailCount) const;
    // The value a rule profile's map gives for value, read against the current registration row.
    QString RegTMapTranslate(const QString& aMap, const QString& aValue) const;
    // Switches both engines off (true) or on again (false) around bulk work and host exchanges.
    void SuspendCDV(bool bSuspend);
    // The Id of the template list's current row (-1 when it has none); moving the list to the template with
    // that Id, or to its first row when none has it.
    int GetCurrentDefault() const;
    void SetCurrentDefault(int Value);
    // Copies the template CurrentDefaultName into the empty columns of tblRegT's row (not its ID).
    void ApplyRegtDefault();
    // Fills a new registration row (in insert mode) with its defaults: deal type, template, lien check, control
    // number, dates, flags, the empty power-of-attorney layout, the company's standing fees, the deal type's
    // first status (GetDealInfo) and the royalty marker.
    void InitRegRecord(kyx::db::Dataset& aDataSet, const QString& aControlNo);
    // The NMVTIS lines of the row's Section9 (the host's offset|length pairs cut out of its data tokens).
    void AddNMVTIS(QStringList& Lines, kyx::db::Dataset& Dataset) const;
    // The first status letter and dependent fields of the row's deal type (by default the imported-deal support's
    // GetDealInfo).
    std::function<void(kyx::db::Dataset& row)> GetDealInfo;
    // Whether registration stickers are no longer issued: true from the setting EffectiveDateToProcess on
    // (default the end of 2016).
    bool IsStickerEffective() const;

    // ---- inquiries and back-out
    // Fills a new inquiry row (in insert or edit mode): reference, requestor, version, record type, state and
    // reason codes, user, company host code, transfer option, today's date and the first status.
    void InitInqRecord(kyx::db::Dataset& aDataSet, const QString& aControlNo, const QString& aRequestorNo);
    // Sends the inquiry with that reference and copies the state's answer into the current registration row.
    void PreloadInq(const QString& aControl);
    // Backs out the current registration (control aControl) at the host; true when the caller may delete it.
    bool processBack(const QString& aControl);

    // ---- events
    void tblRegtBeforePost(kyx::db::Dataset& DataSet);
    // Numbers a new inquiry and consumes the company's control number when the inquiry will create that
    // registration.
    void tblInqBeforePost(kyx::db::Dataset& DataSet);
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
    // The registration engine (on tblRegT) and the inquiry engine (on tblInq). Each takes its table -- which
    // opens the table and builds the engine's field records -- at its first use, not at the module's
    // creation: nothing needs them before the clerk has logged on. Every use goes through these.
    TCDV& ddvRegT() { return BoundEngine(m_ddvRegT, *tblRegT); }
    TCDV& ddvInq() { return BoundEngine(m_ddvInq, *tblInq); }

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
    // The state of the last driver's-licence verification answer the host accepted ("S": verified); empty
    // before one, and after ForgetDLDVStatus.
    const QString& DLDVStatus() const { return m_dldvStatus; }
    void ForgetDLDVStatus() { m_dldvStatus.clear(); }

private:
    void CreateTables(kyx::db::Session* session);
    std::unique_ptr<TCDVTable> ValidatedTable(kyx::db::Session* session, const QString& table);
    std::unique_ptr<kyx::db::Table> PostedTable(kyx::db::Session* session, const QString& table);
    void WireRegistrationTable(TCDVTable& table);
    void CreateQueries(kyx::db::Session* session);
    void SetUpEngines();
    // The engine, bound to the table the first time it is asked for.
    static TCDV& BoundEngine(TCDV& engine, TCDVTable& table);
    // The engines' VIN and ZIP explosions go to the shared data module.
    void WireExplosions();
    void EncipherOwnerFields(kyx::db::Dataset& DataSet) const;
    TTransmitResult ExchangeRow(kyx::db::Dataset& aDataSet, kyx::TRecordType aRecType, const TFieldValues* request,
                                QStringList& EList, const TAnswerCheck& keep = {});
    TTransmitResult SendAndStore(kyx::db::Dataset& aDataSet, kyx::TRecordType aRecType, const QString& control,
                                 QStringList& wire, const QStringList& sentFrom, kyx::TFieldKinds& kinds,
                                 bool inTransit, QStringList& EList, const TAnswerCheck& keep);
    TTransmitResult RefusedWithError(kyx::db::Dataset& row, kyx::TRecordType aRecType, const QString& ErrMsg,
                                     QStringList& EList);
    // An exchange without a trustworthy answer: the control goes to the recovery list and the clerk is told.
    TTransmitResult UnknownOutcome(const QString& control, kyx::TRecordType aRecType, const QString& why,
                                   QStringList& EList);
    // The host's message lines of the answer (the row once written, or the answer list) into EList, each in the
    // clerk's words (the control, the host's text and, when codeFromAnswer, the answer's code); a "dropped WID"
    // answer locks the deal in the row; errors are shown once.
    void CollectMessages(kyx::db::Dataset& row, const kyx::IRecordFields& answer, kyx::TRecordType aRecType,
                         const QString& code, const QString& recordType, QStringList& EList,
                         bool codeFromAnswer = true);
    // An error box for the clerk; in an unattended session a line of the recovery's error log instead.
    void TellClerkOrLog(const QString& control, const QString& text);

    TCDV m_ddvRegT, m_ddvInq; // through ddvRegT() and ddvInq() only
    QString m_dldvStatus;
    // What the host's lines about the inquiry being sent name; empty: its control number (a preload names what
    // the clerk typed instead, for its temporary inquiry's number is none the clerk ever saw).
    QString m_inquirySubject;
    TdmDataDictionary* m_dictionary;
    TdmDDV* m_sharedData;
};
