/*
 * Carries records to the state host and brings the answers back into a dataset row or a name=value
 * list. InitCommSession opens the session and sets the company code and the attended flag that
 * later exchanges use; CloseCommSession ends it, and SendRecord does not open one itself. Both
 * SendRecord forms build the text with a codec, send it through Exchange, parse the answer aside
 * and check it with AnswerProblem before the caller's data changes. Failures reach the caller
 * through ErrMsg and the result, or as an exception when writing the row fails.
 */
#include "processing/host/uDMHost.h"

#include "framework/CLibText.h"
#include "framework/XoqMessageHook.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldValue.h"
#include "platform/text/Cp1252.h"
#include "processing/codec/DatasetFields.h"
#include "processing/codec/RecordOverlay.h"
#include "processing/host/ProcessContext.h"

#include <QtDebug>
#include <algorithm>
#include <exception>
#include <functional>

using namespace kyx;
using kyx::processing::appValue;
using kyx::processing::userId;

namespace
{

const QString kPassword = QStringLiteral("Password");

QString productVersion(TCustomKYXApplication* application)
{
    return appValue(application, [](TCustomKYXApplication& app) { return app.GetProdVer(); });
}

QString companyHostCode(TCustomKYXApplication* application)
{
    return appValue(application, [](TCustomKYXApplication& app) {
        return app.HasCompany() && app.GetCompany() ? app.GetCompany()->XOQCode() : QString();
    });
}

// The field that carries the control number of a record kind (empty: the kind has none).
QString controlFieldOf(TRecordType recType)
{
    switch (recType) {
    case rtTitle:
    case rtINVA:
        return QStringLiteral("Control");
    case rtInquiry:
        return QStringLiteral("Reference");
    default:
        return {};
    }
}

// The first field of a record text (state code and record kind).
QString recordHead(const QString& text)
{
    // The head ends at the first '$', '^' or '%'; a text with none of them is returned whole.
    qsizetype end = 0;
    while (end < text.size() && text[end] != QLatin1Char('$') && text[end] != QLatin1Char('^') &&
           text[end] != QLatin1Char('%'))
        ++end;
    return text.left(end);
}

// How many fields the first section of a record text holds.
int firstSectionFields(const QString& text)
{
    // The count starts at 1 because '$' stands between fields: "a$b$c^d" has 3 in its first
    // section. An empty text also counts as 1.
    int fields = 1;
    for (QChar c : text) {
        if (c == QLatin1Char('^') || c == QLatin1Char('%'))
            break;
        if (c == QLatin1Char('$'))
            ++fields;
    }
    return fields;
}

// What the busy indicator says while a record is with the host.
QString describe(const IRecordFields& source, TRecordType sendRec)
{
    // Inquiries keep their kind in TranType, the other records in TransType. Kind "X" with control
    // 10000001 reads "Sending X record 10000001 to the state host"; with both blank it reads
    // "Sending a record to the state host".
    const QString kind =
        (sendRec == rtInquiry ? source.text(QStringLiteral("TranType")) : source.text(QStringLiteral("TransType")))
            .trimmed();
    const QString key = controlFieldOf(sendRec);
    const QString control = key.isEmpty() ? QString() : source.text(key).trimmed();
    QString what = QStringLiteral("Sending ");
    what += kind.isEmpty() ? QStringLiteral("a record") : kind + QStringLiteral(" record");
    if (!control.isEmpty())
        what += QLatin1Char(' ') + control;
    return what + QStringLiteral(" to the state host");
}

// The field number of the result code in section 1 of every layout (TransStat / Status).
constexpr int ResultCodeField = 7;

} // namespace

TdmHost::TdmHost(Vantrel* library, TCustomKYXApplication* app, QObject* parent)
    : TDataModule(QStringLiteral("dmHost"), parent), m_library(library ? library : &vantrel()), m_application(app)
{
    FInTransmit = false;
    // Only the shared library object is configured from the settings; one passed in keeps the
    // configuration its owner gave it.
    if (library == nullptr)
        m_library->configure(ConfigFromSettings(m_application));
    // The terminal belongs to the current company; before one is set up there is nothing to tell the library.
    if (const QString company = companyHostCode(m_application); !company.isEmpty())
        m_library->VantrelInitTerminal2(company, productVersion(m_application), {}, {}, {}, {});
}

TdmHost::~TdmHost() = default;

VantrelConfig TdmHost::ConfigFromSettings(TCustomKYXApplication* app)
{
    VantrelConfig config;
    if (app == nullptr)
        return config;
    // A failed read is logged and does not stop the start. The host is stored first, so if the
    // port read throws, the host just read stays and the port keeps its default.
    try {
        config.host = app->GetHostAddress();
        config.port = static_cast<quint16>(app->GetHostPort());
    } catch (const std::exception& e) {
        qWarning("TdmHost: the host settings cannot be read: %s", e.what());
    }
    return config;
}

// ---- session ----

TVantrelReturn TdmHost::InitCommSession(const QString& CompanyCode, TSessionMode SessMode)
{
    // The flag is raised before the open call and lowered again if the open fails. After a success
    // it stays up until CloseCommSession.
    FInTransmit = true;
    // ShowClerk looks at this flag, so it must be set before anything in the session can fail with
    // a message.
    m_attended = SessMode != smOriginateUnattended;
    const QString user = userId(m_application);
    const QString version = productVersion(m_application);
    TVantrelReturn result;
    QString call;
    // The company code is passed to the library only for an attended session of a company other
    // than the one in m_compCode. Unattended sessions and a repeat of the same company use the
    // plain open call.
    if (SessMode == smOriginateUnattended || m_compCode == CompanyCode) {
        call = QStringLiteral("VantrelXoqHostOpen");
        result = m_library->VantrelXoqHostOpen(SessMode, user, version);
    } else {
        call = QStringLiteral("VantrelCompXoqHostOpen");
        result = m_library->VantrelCompXoqHostOpen(SessMode, user, version, CompanyCode);
    }
    if (result == vtSuccess) {
        // Set only after a successful open, so a failed attempt leaves the earlier company in
        // place. Exchange sends this code, cut to 8 characters, with each record.
        m_compCode = CompanyCode.left(8);
    } else {
        FInTransmit = false;
        QString line = QStringLiteral("TdmHost.InitCommSession: %1 Failed: %2").arg(call).arg(int(result));
        if (!m_library->lastError().isEmpty())
            line += QStringLiteral(" (%1)").arg(m_library->lastError());
        LogError(line);
    }
    return result;
}

void TdmHost::CloseCommSession()
{
    FInTransmit = false;
    m_library->VantrelXoqHostClose();
}

void TdmHost::ResetCommCompanyCode(const QString& CompanyCode)
{
    // Changes the company that the next records are sent for without reopening the session. It
    // also affects which open call the next InitCommSession chooses.
    m_compCode = CompanyCode.left(8);
}

// ---- reporting ----

void TdmHost::LogError(const QString& message) const
{
    // An installed log hook replaces the other two outlets; without it the application's log is
    // used, and without an application the Qt warning output.
    if (m_errorLog) {
        m_errorLog(message, QStringLiteral("TdmHost"));
        return;
    }
    if (m_application != nullptr)
        m_application->LogError(message, QStringLiteral("TdmHost"));
    else
        qWarning().noquote() << message;
}

// Fills ErrMsg, logs, and hands the result back so that callers can return it directly. The
// clerk's text says nothing was changed, so use this only for failures before the caller's data is
// written; WriteBackFailed covers the later ones.
TVantrelReturn TdmHost::Fail(TVantrelReturn result, const QString& text, QString& ErrMsg, bool tellClerk)
{
    ErrMsg = text;
    LogError(QStringLiteral("TdmHost.SendRecord: %1 (%2): %3")
                 .arg(QString::fromLatin1(vantrelReturnName(result)))
                 .arg(int(result))
                 .arg(text));
    if (tellClerk)
        ShowClerk(mtError,
                  QStringLiteral("The exchange with the state host failed; nothing was changed.\n\n%1").arg(text));
    return result;
}

void TdmHost::ShowClerk(TMsgDlgType type, const QString& message) const
{
    // An unattended session has no clerk to answer a message box, so the message is dropped here;
    // the callers in this class log it themselves.
    if (!m_attended)
        return;
    if (m_clerkMessage)
        m_clerkMessage(message);
    else
        XoqShowMessage(type, message);
}

QString TdmHost::CompanyFolder() const
{
    if (m_companyFolder)
        return m_companyFolder();
    return appValue(m_application, [](TCustomKYXApplication& app) {
        return app.HasCompany() && app.GetCompany() ? app.GetCompany()->CompanyPath() : QString();
    });
}

bool TdmHost::QueueForRecovery(const QString& control, QString& error) const
{
    // Having no queue is an ordinary failure with a reason, which WriteBackFailed then words for
    // the clerk.
    if (!m_recoveryQueue) {
        error = QStringLiteral("this program keeps no recovery list");
        return false;
    }
    return m_recoveryQueue(CompanyFolder(), control, error);
}

// Handles the case where the host has accepted the record but the local row could not take the
// answer. The two sides now differ, so the control number is queued for recovery, and the message
// says which of three things happened: no number to recover by, queued, or not queued and to be
// recovered by hand.
void TdmHost::WriteBackFailed(const QString& reason, const IRecordFields& source, TRecordType sendRec, QString& ErrMsg)
{
    const QString key = controlFieldOf(sendRec);
    const QString control = key.isEmpty() ? QString() : source.text(key).trimmed();
    QString queued;
    if (control.isEmpty()) {
        queued = QStringLiteral("The record has no control number to recover it by.");
    } else if (QString error; QueueForRecovery(control, error)) {
        queued = QStringLiteral("Control %1 was put in the recovery list: recover it from the host.").arg(control);
    } else {
        queued = QStringLiteral("Control %1 could not be put in the recovery list (%2): recover it from the host by "
                                "hand.")
                     .arg(control, error);
    }
    // For control 10000001 without a reason this reads "The state host accepted control 10000001,
    // but its answer could not be written: the database refused it.", followed by the queue
    // sentence.
    ErrMsg = QStringLiteral("The state host accepted %1, but its answer could not be written: %2 %3")
                 .arg(control.isEmpty() ? QStringLiteral("the record") : QStringLiteral("control ") + control,
                      reason.isEmpty() ? QStringLiteral("the database refused it.") : reason, queued);
    LogError(QStringLiteral("TdmHost.SendRecord: ") + ErrMsg);
    ShowClerk(mtError, ErrMsg);
}

void TdmHost::PrepareCodec(TParse& codec, bool tellClerk) const
{
    // An empty format means the setting is unknown; the codec then keeps its own date format.
    // Otherwise the setting is converted to Qt's notation first.
    const QString format = appValue(m_application, [](TCustomKYXApplication& app) { return app.ShortDateFormat(); });
    if (!format.isEmpty())
        codec.SetShortDateFormat(kyx::db::QtShortDateFormat(format));
    // The codec's notes on single values (a missing field, a value that does not convert) are shown at once.
    codec.SetNotifier([this, tellClerk](const QString& note) {
        LogError(QStringLiteral("TdmHost.SendRecord: ") + note);
        if (tellClerk)
            ShowClerk(mtWarning, note);
    });
}

// ---- one exchange ----

bool TdmHost::Exchange(TParse& codec, const IRecordFields& source, TRecordType sendRec, TRecordType rcvRec,
                       QString& sent, QString& answer, QString& ErrMsg, TVantrelReturn& result, bool tellClerk)
{
    // A record that cannot be built is reported as a transmit error without calling the library,
    // so the host has not seen it.
    QByteArray bytes;
    if (const std::optional<QString> refusal = BuildRecord(codec, source, sendRec, rcvRec, sent, bytes)) {
        result = Fail(vtTransmitError, *refusal, ErrMsg, tellClerk);
        return false;
    }
    VantrelAnswer reply =
        m_library->VantrelXoqHostSendRcv(bytes, m_compCode, QLatin1String(VantrelTerminal), describe(source, sendRec));
    return TakeAnswer(reply, answer, ErrMsg, result, tellClerk);
}

// The record's text and its bytes on the wire; why it cannot be sent when it cannot.
std::optional<QString> TdmHost::BuildRecord(TParse& codec, const IRecordFields& source, TRecordType sendRec,
                                            TRecordType rcvRec, QString& sent, QByteArray& bytes) const
{
    // The answer's layout is checked before sending too. Otherwise the host could accept a record
    // whose answer cannot be parsed.
    if (TParse::Layout(sendRec).empty() || TParse::Layout(rcvRec).empty())
        return QStringLiteral("Record type %1 is not a host record type.")
            .arg(int(TParse::Layout(sendRec).empty() ? sendRec : rcvRec));
    if (!codec.VantrelBuildOutgoing(source, sent, sendRec))
        return codec.LastError();
    // The limit applies to the bytes on the wire, so the length is taken after the conversion to
    // code page 1252. A record of exactly VantrelMaxRecord bytes still goes out.
    bytes = toCp1252(sent);
    if (bytes.size() > VantrelMaxRecord)
        return QStringLiteral("The record is %1 characters long; the host takes at most %2. It was not sent.")
            .arg(bytes.size())
            .arg(VantrelMaxRecord);
    return std::nullopt;
}

// The host's answer: its text, and whether it is one the caller can write back.
bool TdmHost::TakeAnswer(VantrelAnswer& reply, QString& answer, QString& ErrMsg, TVantrelReturn& result, bool tellClerk)
{
    const TVantrelReturn rc = reply.result;
    // NUL bytes become spaces before the conversion, one for one, so the text keeps its length.
    reply.text.replace('\0', ' ');
    answer = fromCp1252(reply.text);
    if (rc == vtGoodPacket) {
        result = rc;
        return true;
    }
    if (rc == vtErrorPacket) {
        // The host's refusal: its text goes to the caller, which shows it with the record.
        ErrMsg = answer;
        // The refusal is logged but not shown here, whatever tellClerk says; the other failures go
        // through Fail, which can show them.
        LogError(QStringLiteral("TdmHost.SendRecord: the host answered an error: %1").arg(answer));
        result = rc;
        return false;
    }
    const QString reason = reply.reason.isEmpty() ? QStringLiteral("The host gave no answer.") : reply.reason;
    result = Fail(rc, reason, ErrMsg, tellClerk);
    return false;
}

// Returns why an answer must not be written back, or an empty text when it may be. The checks run
// from the outer form inwards: end mark, record head, enough fields to hold the result code, then
// the control number.
QString TdmHost::AnswerProblem(const QString& sent, const QString& answer, const IRecordFields& source,
                               const IRecordFields& parsed, TRecordType sendRec, TRecordType rcvRec) const
{
    if (!answer.endsWith(QLatin1Char('%')))
        return QStringLiteral("The host's answer is incomplete (it does not end with \"%\").");
    // Heads are compared only when the same record type is expected back, since a different type
    // may rightly have another head.
    if (sendRec == rcvRec && recordHead(answer) != recordHead(sent))
        return QStringLiteral("The host answered a \"%1\" record to a \"%2\" record.")
            .arg(recordHead(answer), recordHead(sent));
    // The first section needs at least six '$' before its first '^' or '%' for the seventh field,
    // the result code, to be there.
    if (firstSectionFields(answer) < ResultCodeField)
        return QStringLiteral("The host's answer ends before its result code.");
    const QString key = controlFieldOf(rcvRec);
    // Numbers can be compared only if both kinds keep them in the same field: title and INVA share
    // Control, while an inquiry uses Reference. A blank number on either side is not a mismatch.
    if (!key.isEmpty() && controlFieldOf(sendRec) == key) {
        const QString mine = source.text(key).trimmed();
        const QString theirs = parsed.text(key).trimmed();
        if (!mine.isEmpty() && !theirs.isEmpty() && mine != theirs)
            return QStringLiteral("The host answered for control number %1, not for %2 that was sent.")
                .arg(theirs, mine);
    }
    return {};
}

TVantrelReturn TdmHost::SendRecord(QString& ErrMsg, db::Dataset* SendTbl, db::Dataset* RcvTbl, TRecordType SendRec,
                                   TRecordType RcvRec)
{
    // Both datasets must be open before the codec reads them. The two may be one and the same
    // dataset; WriteIntoRow then updates its current row instead of appending.
    if (SendTbl == nullptr || RcvTbl == nullptr || !SendTbl->Active() || !RcvTbl->Active())
        return Fail(vtTransmitError, QStringLiteral("The record to send is not open."), ErrMsg, true);
    TParse codec;
    PrepareCodec(codec, true);
    const TDatasetFields source(*SendTbl);
    QString sent, answer;
    TVantrelReturn result = vtFailure;
    if (!Exchange(codec, source, SendRec, RcvRec, sent, answer, ErrMsg, result, true))
        return result;
    return WriteIntoRow(codec, sent, answer, *SendTbl, *RcvTbl, SendRec, RcvRec, ErrMsg);
}

namespace
{

// The whole answer is known to fit: it is written in at once (no events run in between). A failure puts the row
// back as it was and is handed to failed (with its reason, when it gave one) before it goes on to the caller.
void writeParsedAnswer(db::Dataset& rcvTbl, TDatasetFields& target, TRecordOverlay& parsed, bool append,
                       const std::function<void(const QString&)>& failed)
{
    // The state is read before Append or Edit changes it, because it decides how a failure is
    // undone.
    const db::DataSetState before = rcvTbl.State();
    const bool startedEdit = append || (before != db::dsEdit && before != db::dsInsert);
    QList<QPair<QString, QString>> previous;
    // The caller was already editing the row, and Cancel would throw away the caller's own unsaved
    // changes too. So the old values of just the fields about to be written are kept and put back
    // one by one.
    if (!startedEdit) {
        for (const QString& name : parsed.writtenNames())
            previous.append({name, target.text(name)});
    }
    auto restore = [&] {
        if (startedEdit) {
            rcvTbl.Cancel();
        } else {
            for (const auto& [name, value] : previous)
                target.setText(name, value);
        }
    };
    try {
        if (append)
            rcvTbl.Append();
        else if (startedEdit)
            rcvTbl.Edit();
        // If the caller was already editing, neither Append nor Edit runs and the values go into
        // the open edit. Post then saves them together with the caller's changes.
        parsed.apply(target);
        rcvTbl.Post();
    } catch (const std::exception& e) {
        // The row is put back before the failure is reported, so it already has its old values
        // while the clerk reads the message.
        restore();
        failed(QString::fromUtf8(e.what()).trimmed());
        throw;
    } catch (...) {
        // An exception of another type carries no readable reason; the empty text makes
        // WriteBackFailed say that the database refused it.
        restore();
        failed(QString());
        throw;
    }
}

} // namespace

TVantrelReturn TdmHost::WriteIntoRow(TParse& codec, const QString& sent, const QString& answer, db::Dataset& sendTbl,
                                     db::Dataset& rcvTbl, TRecordType sendRec, TRecordType rcvRec, QString& ErrMsg)
{
    const TDatasetFields source(sendTbl);
    TDatasetFields target(rcvTbl);
    // A separate receiving dataset gets a new row; the same dataset has its current row
    // overwritten.
    const bool append = &rcvTbl != &sendTbl;
    // Parsed values are held in the overlay until writeParsedAnswer applies them, so the checks
    // below can turn the answer down with the row untouched.
    TRecordOverlay parsed(target, append);
    codec.VantrelParseIncoming(parsed, answer, rcvRec);
    if (const QString problem = AnswerProblem(sent, answer, source, parsed, sendRec, rcvRec); !problem.isEmpty())
        return Fail(vtReceiveError, problem, ErrMsg, true);
    if (target.hasField(kPassword))
        parsed.setText(kPassword, QString()); // a password never rests in a transaction row
    if (rcvRec == rtTitle &&
        ExtractWord(parsed.text(QStringLiteral("Section9")), 6, QLatin1Char('/')) == QLatin1String("TINQ")) {
        // The answer belongs to an inquiry: the row keeps its values.
        ErrMsg = QStringLiteral("Control %1 is for an Inquiry Record").arg(parsed.text(QStringLiteral("Control")));
        // The result is vtErrorPacket although the host sent a good packet, so the caller treats
        // it like a refusal. The text is logged and returned in ErrMsg, not shown here.
        LogError(QStringLiteral("TdmHost.SendRecord: ") + ErrMsg);
        return vtErrorPacket;
    }
    // A failed write leaves this method as an exception after WriteBackFailed has filled ErrMsg,
    // so callers must expect a throw as well as a result code.
    writeParsedAnswer(rcvTbl, target, parsed, append,
                      [&](const QString& why) { WriteBackFailed(why, source, sendRec, ErrMsg); });
    return vtGoodPacket;
}

// The list form shows the clerk nothing itself: codec notes go to the log, failures to the log and
// ErrMsg. It writes no dataset, so there is no recovery step.
TVantrelReturn TdmHost::SendRecord(QString& ErrMsg, QStringList& SendTbl, QStringList& RcvTbl, TRecordType SendRec,
                                   TRecordType RcvRec, const TFieldKinds* kinds, QStringList* sentBack)
{
    TParse codec;
    PrepareCodec(codec, false);
    const TNameValueFields source(SendTbl, kinds);
    QString sent, answer;
    TVantrelReturn result = vtFailure;
    if (!Exchange(codec, source, SendRec, RcvRec, sent, answer, ErrMsg, result, false))
        return result;
    QStringList lines = RcvTbl; // parsed aside: the list changes only with a usable answer
    TNameValueFields parsed(lines, kinds);
    codec.VantrelParseIncoming(parsed, answer, RcvRec);
    // The check still reads SendTbl through source, so it must come before RcvTbl is replaced in
    // case both are the same list.
    if (const QString problem = AnswerProblem(sent, answer, source, parsed, SendRec, RcvRec); !problem.isEmpty())
        return Fail(vtReceiveError, problem, ErrMsg, false);
    parsed.setText(kPassword, QString());
    if (sentBack != nullptr) {
        // Parses the sent text over a copy of the old RcvTbl with the answer's layout, so the
        // caller can compare sent and received values field by field. This must run before RcvTbl
        // takes the answer.
        QStringList echo = RcvTbl;
        TNameValueFields echoed(echo, kinds);
        codec.VantrelParseIncoming(echoed, sent, RcvRec);
        echoed.setText(kPassword, QString());
        *sentBack = echo;
    }
    RcvTbl = lines;
    return vtGoodPacket;
}
