#pragma once
// The one holder of the session with the state host: it opens a session for a company, exchanges one record
// at a time (built from a dataset row or a name=value list with the record codec, the answer written back into
// the same kind of target) and closes the session.
//
// An answer changes its target only as a whole: it is parsed aside, checked (a record of the kind sent, long
// enough to carry its result code, for the control number sent), and only then written into the row or list,
// without running the event loop in between, so the clerk cannot move or close the row under the write. Any
// failure leaves the target as it was, gives a TVantrelReturn other than vtGoodPacket, writes a line to the
// error log and describes the failure in ErrMsg. The dataset form also tells the clerk in an attended session
// (its callers show nothing for a failed exchange); the list form leaves that to its callers, which show ErrMsg.
//
// When the host accepted a record but its answer cannot be written into the row (the company database stays
// locked, the post is refused), the row is restored, the failure is logged, the control number is queued for
// recovery through the queue the recovery side registers (SetRecoveryQueue), the clerk is told, and the dataset's
// error passes to the caller. Without a registered queue the clerk is told to recover the number by hand.
#include "framework/cDataModule.h"
#include "platform/ui/MsgDlgTypes.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/codec/CParse.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kyx::db
{
class Dataset;
}
class TCustomKYXApplication;

class TdmHost : public TDataModule
{
public:
    // Where failures are reported; by default the application's error log and its message box.
    using TErrorLog = std::function<void(const QString& message, const QString& location)>;
    using TClerkMessage = std::function<void(const QString& message)>;
    // The folder of the current company (where its recovery list lives); empty when there is none.
    using TCompanyFolder = std::function<QString()>;
    // Puts a control number in the recovery list of a company folder; false with error set when it could not.
    // Recovery sends its records through this module, so the module knows the list only through this hook.
    using TRecoveryQueue = std::function<bool(const QString& companyFolder, const QString& control, QString& error)>;

    // library: the host library to use; by default the process-wide one, configured from the workstation
    // settings of app. Tells the library the current company and the product version. app: the running program's
    // settings, company, clerk and error log (nullptr: none, as in the engine's tests; failures go to the debug
    // output).
    explicit TdmHost(kyx::Vantrel* library = nullptr, TCustomKYXApplication* app = nullptr, QObject* parent = nullptr);
    ~TdmHost() override;

    // Opens a session. The company is named to the host on the first attended open and whenever it changes;
    // an unattended open never names it. On failure InTransmit is cleared and the error log has a line.
    kyx::TVantrelReturn InitCommSession(const QString& CompanyCode, kyx::TSessionMode SessMode);
    // Builds the record of SendTbl's current row with the layout of SendRec, exchanges it and writes the answer
    // (layout of RcvRec) into RcvTbl's current row when RcvTbl is SendTbl, else into a row appended to it, and
    // posts that row. vtErrorPacket: ErrMsg holds the host's error text (or says that a registration answer is
    // an inquiry record). Errors of the dataset while the answer is written pass to the caller, the row as before.
    kyx::TVantrelReturn SendRecord(QString& ErrMsg, kyx::db::Dataset* SendTbl, kyx::db::Dataset* RcvTbl,
                                   kyx::TRecordType SendRec, kyx::TRecordType RcvRec);
    // The same for name=value lists: the answer's values replace those of RcvTbl. kinds: the lists stand for a
    // row whose typed columns they hold in canonical text. sentBack (with a good answer): RcvTbl as it was, with
    // the record that went out read back into it by the receiving layout, so that a caller can tell the values
    // the host changed from those it repeated.
    kyx::TVantrelReturn SendRecord(QString& ErrMsg, QStringList& SendTbl, QStringList& RcvTbl, kyx::TRecordType SendRec,
                                   kyx::TRecordType RcvRec, const kyx::TFieldKinds* kinds = nullptr,
                                   QStringList* sentBack = nullptr);
    void CloseCommSession();
    // The company of later exchanges (first 8 characters), without opening anything.
    void ResetCommCompanyCode(const QString& CompanyCode);

    bool InTransmit() const { return FInTransmit; }
    // Whether a clerk is present for the session last opened: an unattended one (the daily pass) must never
    // wait on a message box.
    bool Attended() const { return m_attended; }
    const QString& CompCode() const { return m_compCode; }
    kyx::Vantrel& Library() const { return *m_library; }
    // The application object the module was handed (nullptr without one).
    TCustomKYXApplication* Application() const { return m_application; }

    void SetErrorLog(TErrorLog log) { m_errorLog = std::move(log); }
    void SetClerkMessage(TClerkMessage show) { m_clerkMessage = std::move(show); }
    void SetCompanyFolder(TCompanyFolder folder) { m_companyFolder = std::move(folder); }
    void SetRecoveryQueue(TRecoveryQueue queue) { m_recoveryQueue = std::move(queue); }

    // The library settings the workstation names (host address and port); none without an application object.
    static kyx::VantrelConfig ConfigFromSettings(TCustomKYXApplication* app);

private:
    // Builds, sends and receives; false with result and ErrMsg set when there is no usable answer text.
    bool Exchange(kyx::TParse& codec, const kyx::IRecordFields& source, kyx::TRecordType sendRec,
                  kyx::TRecordType rcvRec, QString& sent, QString& answer, QString& ErrMsg, kyx::TVantrelReturn& result,
                  bool tellClerk);
    std::optional<QString> BuildRecord(kyx::TParse& codec, const kyx::IRecordFields& source, kyx::TRecordType sendRec,
                                       kyx::TRecordType rcvRec, QString& sent, QByteArray& bytes) const;
    bool TakeAnswer(kyx::VantrelAnswer& reply, QString& answer, QString& ErrMsg, kyx::TVantrelReturn& result,
                    bool tellClerk);
    kyx::TVantrelReturn WriteIntoRow(kyx::TParse& codec, const QString& sent, const QString& answer,
                                     kyx::db::Dataset& sendTbl, kyx::db::Dataset& rcvTbl, kyx::TRecordType sendRec,
                                     kyx::TRecordType rcvRec, QString& ErrMsg);
    void PrepareCodec(kyx::TParse& codec, bool tellClerk) const;
    // Why the answer cannot be written into a target built from source (empty: it can).
    QString AnswerProblem(const QString& sent, const QString& answer, const kyx::IRecordFields& source,
                          const kyx::IRecordFields& parsed, kyx::TRecordType sendRec, kyx::TRecordType rcvRec) const;
    kyx::TVantrelReturn Fail(kyx::TVantrelReturn result, const QString& text, QString& ErrMsg, bool tellClerk);
    void ShowClerk(TMsgDlgType type, const QString& message) const;
    // The host accepted the record but its answer could not be written: log, queue, tell.
    void WriteBackFailed(const QString& reason, const kyx::IRecordFields& source, kyx::TRecordType sendRec,
                         QString& ErrMsg);
    QString CompanyFolder() const;
    bool QueueForRecovery(const QString& control, QString& error) const;
    void LogError(const QString& message) const;

    kyx::Vantrel* m_library;
    TCustomKYXApplication* m_application;
    QString m_compCode;
    bool FInTransmit = false;
    bool m_attended = true;
    TErrorLog m_errorLog;
    TClerkMessage m_clerkMessage;
    TCompanyFolder m_companyFolder;
    TRecoveryQueue m_recoveryQueue;
};
