// One round trip of a registration or inquiry row with the state host. The record goes out from a name=value
// copy of the row that keeps the row's typed values in their stored form (dates "yyyy-MM-dd", exact amounts), so
// that the codec writes them in the host's form; a failed exchange leaves no split values, markers or short years
// in the stored row. Three outcomes are told apart: accepted, refused, and unknown (the host may have taken the
// record, but no trustworthy answer came back).
//
// What a caller prepares for the send (a record type, a status, a recovery's or amendment's values) is laid over
// the copy as a request, and the row takes it together with the answer only when the host accepted: a refusal
// stores the host's message lines and nothing else, and a lost connection or a program that ends mid-exchange
// leaves the stored row as it was, but for the message lines cleared before the send.
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "framework/cKyxTypes.h"
#include "platform/db/FieldValue.h"
#include "platform/text/Clock.h"
#include "platform/text/Currency.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/codec/RecordFields.h"
#include "processing/host/PeerMessages.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "processing/records/RecoveryListFile.h"

#include <QHash>

using namespace kyx;

namespace
{
using kyx::processing::company;

struct TSplit {
    int length;
    const char* current;
    const char* overflow;
    const char* buffer;
    bool notInTransitOnly;
};

// Six values the row keeps whole travel in a fixed-length field and an overflow field.
constexpr TSplit kSplits[] = {
    {30, "InsCo", "InsAgent", "InsAgent", false},
    {20, "InsPolicy", "InsAgentNo", "InsAgentNo", false},
    {10, "Lien1MiddleName", "Lien1LastName", "Lien1LastName", false},
    {10, "Lien2MiddleName", "Lien2LastName", "Lien2LastName", false},
    {20, "LienA1MiddleName", "Lien1Code", "LienA1MiddleName", true},
    {20, "LienA2MiddleName", "Lien2Code", "LienA2MiddleName", true},
};

QString L(const char* name)
{
    return QString::fromLatin1(name);
}

// A value at its wire edge: a blank that would be cut off by the host travels as "*".
QString markCurrent(QString text, int length)
{
    if (text.size() == length && text.endsWith(u' '))
        text[text.size() - 1] = u'*';
    return text;
}

QString markOverflow(QString text)
{
    if (text.size() > 1 && text.startsWith(u' '))
        text[0] = u'*';
    return text;
}

QString unmark(QString text)
{
    return text.replace(u'*', u' ');
}

// The row as name=value lines of canonical texts (owner fields in clear), and the kinds of its typed columns, so
// that the codec reads and writes its dates, amounts and integers as the row holds them.
QStringList wireCopy(db::Dataset& row, TFieldKinds& kinds)
{
    QStringList lines;
    for (const auto& [field, value] : ClearCanonicalTexts(row)) {
        if (const TFieldKind kind = TDatasetFields::kindOf(*field); kind != TFieldKind::Text && kind != TFieldKind::Memo)
            kinds.insert(TNameKey{field->FieldName()}, kind);
        if (!value.isEmpty())
            lines << field->FieldName() + u'=' + value;
    }
    return lines;
}

QHash<QString, QString> valuesByUpperName(const QStringList& lines)
{
    QHash<QString, QString> values;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !values.contains(line.left(eq).toUpper()))
            values.insert(line.left(eq).toUpper(), line.mid(eq + 1));
    }
    return values;
}

// Writes an accepted answer into the row (in edit mode). A value the host repeated as it went out keeps the value
// it was sent from: the wire cannot carry every stored value (an amount below a cent or below zero, a zero amount,
// a date of birth typed in another form), and what the host did not change must not change. A value the host
// changed, or sent where the row had none, is the host's. Only what differs from the row is written.
void applyAnswer(db::Dataset& row, const QStringList& answer, const QStringList& echo, const QStringList& sentFrom)
{
    const QHash<QString, QString> host = valuesByUpperName(answer);
    const QHash<QString, QString> repeated = valuesByUpperName(echo);
    const QHash<QString, QString> own = valuesByUpperName(sentFrom);
    TDatasetFields fields(row);
    for (const db::Field* field : row.FieldList()) {
        if (field->Calculated())
            continue;
        const QString name = field->FieldName();
        const QString key = name.toUpper();
        const QString value = host.value(key) == repeated.value(key) ? own.value(key) : host.value(key);
        const bool enciphered = IsEncipheredOwnerField(name);
        if (value == (enciphered ? fields.editText(name) : fields.text(name)))
            continue;
        if (enciphered)
            fields.setEditText(name, value);
        else
            fields.setText(name, value);
    }
}

// A refused answer leaves the row as it was: only the host's message lines are stored.
void storeMessages(db::Dataset& row, const IRecordFields& answer)
{
    TDatasetFields fields(row);
    for (int i = 1; i <= 10; ++i) {
        const QString name = QStringLiteral("Msg%1").arg(i);
        if (fields.hasField(name) && fields.text(name) != answer.text(name))
            fields.setText(name, answer.text(name));
    }
}

// The messages of the previous exchange are gone before the next record goes out, so that an exchange that
// brings no answer does not show an old refusal.
void clearStoredMessages(db::Dataset& row)
{
    QList<db::Field*> filled;
    for (int i = 1; i <= 10; ++i) {
        if (db::Field* field = row.FindField(QStringLiteral("Msg%1").arg(i)); field != nullptr && !field->IsNull())
            filled << field;
    }
    if (filled.isEmpty())
        return;
    const bool browsing = row.State() == db::dsBrowse;
    if (browsing)
        row.Edit();
    for (db::Field* field : filled)
        field->Clear();
    if (browsing)
        row.Post();
}

// The canonical text a field would hold once set to `text`, worked out without setting it: an amount is read
// as the field reads it (one that is no amount throws as the field would); a text too long for the field is
// refused as the field would refuse it.
QString asStored(const db::Field& field, const QString& text)
{
    const QVariant stored = db::TextToStored(field.DataType(), field.Size(), text, field.FieldName(), field.DataSet().Name());
    switch (TDatasetFields::kindOf(field)) {
    case TFieldKind::Money:
        return stored.isNull() ? QString() : Currency::fromRaw(stored.toLongLong()).toString();
    case TFieldKind::Text:
    case TFieldKind::Memo:
        return stored.toString();
    default:
        return text;
    }
}

// Lays the request's values over the wire copy; a name the row has no field for is left out, as the row
// would not take it either.
void overlay(db::Dataset& row, QStringList& wire, const TFieldValues& request)
{
    TNameValueFields w(wire);
    for (const auto& [name, value] : request) {
        if (const db::Field* field = row.FindField(name))
            w.setText(name, asStored(*field, value));
    }
}

QString fieldText(db::Dataset& row, const QString& name)
{
    const db::Field* field = row.FindField(name);
    return field != nullptr ? field->AsString() : QString();
}

void setField(db::Dataset& row, const QString& name, const QString& value)
{
    if (db::Field* field = row.FindField(name))
        field->SetAsString(value);
}

} // namespace

quint8 TransStatus(const QString& Status)
{
    if (Status.startsWith(u'0'))
        return 0;
    if (Status.startsWith(u'2'))
        return 2;
    if (Status.startsWith(u'4'))
        return 4;
    return 1;
}

namespace
{

// The values a registration takes for every send, which the row keeps when the host accepts: the version, the
// dealer, the clerk, the company, a cleared result code and inspection code, and no messages.
void prepRowFields(TCustomKYXApplication* app, TRecordType aRecType, QStringList& values, const QString& dealer)
{
    TNameValueFields w(values);
    if (aRecType == rtTitle) {
        w.setText(QStringLiteral("Version"), processing::recordVersion(app));
        w.setText(RegtTransStatFldName, QString());
        w.setText(QStringLiteral("Dealer"), dealer);
        w.setText(QStringLiteral("UserID"), processing::userId(app));
        w.setText(QStringLiteral("SafetyInspCode"), QString());
        if (const TCompany* c = company(app); w.text(QStringLiteral("CompanyCode")).isEmpty() && c != nullptr)
            w.setText(QStringLiteral("CompanyCode"), c->XOQCode());
    }
    for (int i = 1; i <= 10; ++i)
        w.setText(QStringLiteral("Msg%1").arg(i), QString());
}

} // namespace

void TdmProcess::PrepBeforeSend(TRecordType aRecType, QStringList& wire, bool inTransit) const
{
    prepRowFields(Application(), aRecType, wire, CompanyDMVCode ? CompanyDMVCode() : QString());
    if (aRecType != rtTitle)
        return;
    TNameValueFields w(wire);
    w.setText(QStringLiteral("TradeYear"), Year2Digit(w.text(QStringLiteral("TradeYear"))));
    const QString brand = w.text(QStringLiteral("OwnLocState")).trimmed();
    w.setText(QStringLiteral("Lease1Character"), (QStringLiteral("00") + brand + QStringLiteral("0000000000")).left(10));
    for (const TSplit& split : kSplits) {
        if (split.notInTransitOnly && inTransit)
            continue;
        const QString whole = w.text(L(split.buffer));
        w.setText(L(split.current), markCurrent(whole.left(split.length), split.length));
        w.setText(L(split.overflow), markOverflow(whole.mid(split.length)));
    }
}

void TdmProcess::PrepAfterReceive(QStringList& answer, TRecordType aRecType, bool inTransit) const
{
    if (aRecType != rtTitle && aRecType != rtRecovery)
        return;
    TNameValueFields a(answer);
    a.setText(QStringLiteral("OwnLocState"),
              a.text(QStringLiteral("Lease1Character")).replace(u'0', u' ').mid(2, 2).trimmed());
    a.setText(QStringLiteral("TradeYear"), Year4Digit(a.text(QStringLiteral("TradeYear")), kyx::Today()));
    for (const TSplit& split : kSplits) {
        if (split.notInTransitOnly && inTransit)
            continue;
        const QString whole = unmark(a.text(L(split.current))) + unmark(a.text(L(split.overflow)));
        a.setText(L(split.buffer), whole);
    }
    for (const char* name : {"OwnLocAddress1", "OwnLocAddress2", "OwnA1Suffix", "Own1TimeAddress1", "Own1TimeAddress2"})
        a.setText(L(name), unmark(a.text(L(name))));
    if (a.text(QStringLiteral("VehColor")) == u"DT")
        a.setText(QStringLiteral("OutOfStateTitle"), a.text(QStringLiteral("OutOfStateTitle")).left(8));
}

quint8 HexToChar(const QString& hex)
{
    int result = 0;
    int weight = 1;
    for (qsizetype i = hex.size() - 1; i >= 0; --i) {
        const int code = hex[i].unicode();
        const int digit = code >= '0' && code <= '9' ? code - '0' : code < 'G' ? code - 55 : code - 87;
        if (digit < 0 || digit > 15) {
            MessageDlg(QStringLiteral("Internal Error: HexToChar"), mtError, TMsgDlgButtons{mbOK});
            return 0;
        }
        result += digit * weight;
        weight *= 16;
    }
    return static_cast<quint8>(result & 0xFF);
}

bool IsDecimal(db::Dataset& DataSet, const QString& FieldName)
{
    const QString value = fieldText(DataSet, FieldName).trimmed();
    return !value.isEmpty() && value.contains(u'.');
}

bool DoDecimal(db::Dataset& DataSet, const QString& FieldName)
{
    db::Field* field = DataSet.FindField(FieldName);
    if (field != nullptr) {
        const QString dollars = CnvDollar(field->AsString());
        if (!dollars.isEmpty())
            field->SetAsString(dollars);
    }
    return false;
}

bool TdmProcess::ISDEFYErrorExists(db::Dataset& DataSet) const
{
    for (int i = 1; i <= 10; ++i) {
        const QString line = fieldText(DataSet, QStringLiteral("Msg%1").arg(i)).trimmed();
        if (!line.isEmpty() && line.contains(u"8617"))
            return true;
    }
    return false;
}

namespace
{

// The status a registration takes from an accepted answer: back-outs return to entry, a recovery answer to
// pending or complete; any other record keeps the row's own status.
void acceptedStatus(db::Dataset& row, const QString& code, const QString& recordType)
{
    const QString dealType = fieldText(row, QStringLiteral("VehColor"));
    TTransStatus status{};
    bool change = true;
    if (recordType == u"BACK" || recordType == u"BACR" || recordType == u"BACS") {
        status = dealType == u"TR2" ? IS_IPEND : IS_RENTRY;
    } else if (recordType == u"RCVR") {
        const bool pending = code.size() > 1 && code.at(1) == u'P';
        status = pending ? IS_PEND : IS_COMPLETE;
        setField(row, RegtTransFldName, pending ? QStringLiteral("PEND") : QStringLiteral("REGT"));
    } else {
        change = false;
    }
    if (change) {
        setField(row, RegtStatusFldName, status.LetterString());
        setField(row, RegtStatusDescFldName, status.TextString());
    }
}

} // namespace

TTransmitResult TdmProcess::execTransmit(db::Dataset& aDataSet, TRecordType aRecType, QStringList& EList)
{
    return ExchangeRow(aDataSet, aRecType, nullptr, EList);
}

TTransmitResult TdmProcess::ExecRequest(db::Dataset& row, const TFieldValues& request, QStringList& EList,
                                        TRecordType aRecType, const TAnswerCheck& keep)
{
    return ExchangeRow(row, aRecType, &request, EList, keep);
}

TTransmitResult TdmProcess::UnknownOutcome(const QString& control, TRecordType aRecType, const QString& why,
                                           QStringList& EList)
{
    QString queued;
    QString error;
    const QString folder = RecoveryFolder();
    if (aRecType != rtInquiry && !control.isEmpty() && QueueForRecovery(SessionPtr(), folder, control, error))
        queued = QStringLiteral(" Control %1 was put in the recovery list.").arg(control);
    else if (aRecType != rtInquiry)
        queued = QStringLiteral(" Control %1 could not be put in the recovery list: recover it by hand.").arg(control);
    QString reason = why;
    while (reason.endsWith(u'.'))
        reason.chop(1);
    const QString text =
        QStringLiteral("The outcome of control %1 at the state host is not known: %2.%3").arg(control, reason, queued);
    qWarning("execTransmit: %s", qPrintable(text));
    EList << text;
    return TTransmitResult::Unknown;
}

// The one place where a row meets the host. The row takes an answer only when the host accepted the record; a
// refusal stores the host's message lines and nothing else, and an exchange that brought no usable answer changes
// nothing but the cleared messages. What a caller prepares for the send (the record type, a status, a request's
// values) comes as request and reaches the row only with the acceptance, and only when the caller's keep does not
// turn the answer down.
TTransmitResult TdmProcess::ExchangeRow(db::Dataset& aDataSet, TRecordType aRecType, const TFieldValues* request,
                                        QStringList& EList, const TAnswerCheck& keep)
{
    const bool title = aRecType != rtInquiry;
    const QString control = fieldText(aDataSet, title ? RegtControlFldName : InqControlFldName);
    if (Host.Get() == nullptr) {
        EList << QStringLiteral("Errors establishing connection to XOQ Host");
        return TTransmitResult::Refused;
    }
    const bool inTransit = IsInTransit(aDataSet);
    TFieldKinds kinds;
    QStringList sentFrom = wireCopy(aDataSet, kinds);
    if (request != nullptr)
        overlay(aDataSet, sentFrom, *request);
    prepRowFields(Application(), aRecType, sentFrom, CompanyDMVCode ? CompanyDMVCode() : QString());
    QStringList wire = sentFrom;
    PrepBeforeSend(aRecType, wire, inTransit);
    TNameValueFields(sentFrom).setText(QStringLiteral("Password"), QString()); // never rests in a stored row
    clearStoredMessages(aDataSet);
    // The record is marked on its way before it goes out: a program that ends before the answer is stored finds
    // the mark at its next start and recovers the control instead of leaving it to be sent a second time.
    const QString folder = title && !control.isEmpty() ? RecoveryFolder() : QString();
    if (!folder.isEmpty()) {
        if (QString error;
            !MarkInFlight(SessionPtr(), folder, control, TNameValueFields(sentFrom).text(RegtTransFldName), error)) {
            EList << QStringLiteral("Control %1 was not sent: its transmission cannot be noted in the recovery list "
                                    "(%2).")
                         .arg(control, error);
            return TTransmitResult::Refused;
        }
    }
    const TTransmitResult result =
        SendAndStore(aDataSet, aRecType, control, wire, sentFrom, kinds, inTransit, EList, keep);
    // Left in place when the exchange threw: its outcome is not known, and the next start recovers it.
    if (QString error; !folder.isEmpty() && !ClearInFlight(SessionPtr(), folder, control, error))
        qWarning("execTransmit: control %s stays marked as on its way: %s", qPrintable(control), qPrintable(error));
    return result;
}

namespace
{

// What came back from the host: the library's return, its error text and, for an answer that came, why it could
// not be read (empty when it could).
struct THostReturn {
    TVantrelReturn rc;
    QString error;
    QString unreadable;
};

THostReturn sendAndReadAnswer(const TdmProcess& process, TRecordType aRecType, QStringList& wire, QStringList& answer,
                              QStringList& echo, TFieldKinds& kinds, bool inTransit)
{
    THostReturn got{vtSuccess, {}, {}};
    // The exchange began only with a host link (ExchangeRow).
    got.rc = process.Host.Get()->SendRecord(got.error, wire, answer, aRecType, aRecType, &kinds, &echo);
    if (got.rc != vtGoodPacket)
        return got;
    try {
        process.PrepAfterReceive(answer, aRecType, inTransit);
        process.PrepAfterReceive(echo, aRecType, inTransit);
    } catch (const std::exception& e) {
        got.unreadable = QString::fromUtf8(e.what());
    }
    return got;
}

// Why the outcome of an exchange is not known: no answer came back, or the one that came could not be read.
QString unknownOutcomeReason(const THostReturn& got)
{
    if (!got.unreadable.isEmpty())
        return QStringLiteral("its answer could not be read (%1)").arg(got.unreadable);
    return got.error.isEmpty() ? QStringLiteral("no answer came back") : got.error;
}

// An accepted answer into the row being edited; false (and the edit cancelled) when the caller's keep turns it
// down before the post: nothing of the answer is written then, and its outcome is known.
bool takeAcceptedAnswer(db::Dataset& row, TRecordType aRecType, const QStringList& answer, const QStringList& echo,
                        const QStringList& sentFrom, const QString& code, const QString& recordType, QStringList& EList,
                        const TAnswerCheck& keep)
{
    applyAnswer(row, answer, echo, sentFrom);
    if (const QString why = keep ? keep(row) : QString(); !why.isEmpty()) {
        row.Cancel();
        EList << why;
        return false;
    }
    if (aRecType == rtTitle) {
        acceptedStatus(row, code, recordType);
    } else if (aRecType == rtInquiry) {
        setField(row, InqStatusFldName, QStringLiteral("T"));
        setField(row, InqStatusDescFldName, QStringLiteral("Complete"));
    }
    return true;
}

} // namespace

// The exchange itself and the answer into the row.
TTransmitResult TdmProcess::SendAndStore(db::Dataset& aDataSet, TRecordType aRecType, const QString& control,
                                         QStringList& wire, const QStringList& sentFrom, TFieldKinds& kinds,
                                         bool inTransit, QStringList& EList, const TAnswerCheck& keep)
{
    const bool title = aRecType != rtInquiry;
    QStringList answer = wire, echo;
    const THostReturn got = sendAndReadAnswer(*this, aRecType, wire, answer, echo, kinds, inTransit);
    if (got.rc == vtReceiveError || got.rc == vtUserAbort || !got.unreadable.isEmpty())
        return UnknownOutcome(control, aRecType, unknownOutcomeReason(got), EList);
    if (got.rc == vtErrorPacket)
        return RefusedWithError(aDataSet, aRecType, got.error, EList);
    if (got.rc != vtGoodPacket) {
        EList << (got.error.isEmpty() ? QStringLiteral("Errors establishing connection to XOQ Host") : got.error);
        return TTransmitResult::Refused;
    }
    const TNameValueFields reply(answer, &kinds);
    const QString code = reply.text(title ? RegtTransStatFldName : InqTransStatFldName);
    const QString recordType = reply.text(title ? RegtTransFldName : InqTransFldName);
    const bool accepted = TransStatus(code) == 0 || TransStatus(code) == 4;
    try {
        aDataSet.Edit();
        if (accepted && !takeAcceptedAnswer(aDataSet, aRecType, answer, echo, sentFrom, code, recordType, EList, keep))
            return TTransmitResult::Refused;
        if (TransStatus(code) == 0 && recordType == u"DLDV")
            m_dldvStatus = QStringLiteral("S");
        if (!accepted)
            storeMessages(aDataSet, reply);
        aDataSet.Post();
    } catch (const std::exception& e) {
        if (aDataSet.State() != db::dsBrowse)
            aDataSet.Cancel();
        if (accepted)
            return UnknownOutcome(
                control, aRecType,
                QStringLiteral("its answer could not be written (%1)").arg(QString::fromUtf8(e.what())), EList);
    }
    CollectMessages(aDataSet, reply, aRecType, code, recordType, EList);
    return accepted ? TTransmitResult::Accepted : TTransmitResult::Refused;
}

QString TdmProcess::RecoveryFolder() const
{
    if (CompanyFolder)
        return CompanyFolder();
    const TCompany* c = company(Application());
    return c != nullptr ? c->CompanyPath() : QString();
}

// The host refused the record with an error text: it becomes the row's first message line.
TTransmitResult TdmProcess::RefusedWithError(db::Dataset& row, TRecordType aRecType, const QString& ErrMsg,
                                             QStringList& EList)
{
    const bool title = aRecType != rtInquiry;
    try {
        row.Edit();
        setField(row, QStringLiteral("Msg1"), ErrMsg.left(80));
        row.Post();
    } catch (const std::exception&) {
        if (row.State() != db::dsBrowse)
            row.Cancel();
        EList << ErrMsg;
        return TTransmitResult::Refused;
    }
    // An error packet carries no answer code: the row's own status is no word of the host's.
    CollectMessages(row, TDatasetFields(row), aRecType,
                    fieldText(row, title ? RegtTransStatFldName : InqTransStatFldName),
                    fieldText(row, title ? RegtTransFldName : InqTransFldName), EList, false);
    return TTransmitResult::Refused;
}

namespace
{

// What the host's message lines ask for beyond the list: the error text shown once, a refused verification's help
// lines, and whether the host holds the deal.
struct THostLineNotes {
    QString errorText, helpText;
    bool lock = false;
};

THostLineNotes readHostMessageLines(const IRecordFields& answer, const QString& code, bool dldvRefused,
                                    const std::function<QString(const QString&)>& worded, QStringList& EList)
{
    THostLineNotes notes;
    for (int i = 1; i <= 10; ++i) {
        const QString m = answer.text(QStringLiteral("Msg%1").arg(i));
        if (m.isEmpty())
            continue;
        if (m.contains(u"dropped WID") && code == u"R") {
            notes.errorText = worded(m);
            notes.lock = true;
        }
        if (dldvRefused) {
            if (m.indexOf(u'G') == 4)
                notes.helpText += m.mid(5);
            else
                notes.errorText += m.mid(5) + u'\r';
        }
        // Each line names its control, whatever its kind and answer: a batch's lines stay apart. A refused
        // verification's lines carry the host's message number and kind ahead of the text.
        EList << worded(dldvRefused && m.size() > 5 ? m.mid(5) : m);
    }
    return notes;
}

// The lock is recorded before the clerk is told, so that a closed program still keeps the deal locked. It is the
// one mark a refused request leaves on the row: the host holds the deal.
void lockHeldDeal(TdmProcess& process, db::Dataset& row)
{
    row.Edit();
    setField(row, QStringLiteral("OwnChg1"), QStringLiteral("L"));
    row.Post();
    if (process.LockDeal)
        process.LockDeal();
}

} // namespace

void TdmProcess::CollectMessages(db::Dataset& row, const IRecordFields& answer, TRecordType aRecType,
                                 const QString& code, const QString& recordType, QStringList& EList,
                                 bool codeFromAnswer)
{
    const bool dldvRefused = aRecType == rtInquiry && recordType == u"DLDV" && code != u"0";
    const QString control = answer.text(aRecType == rtInquiry ? InqControlFldName : RegtControlFldName).trimmed();
    // The host's line in the clerk's words: the control it is about (what a preload asked for), its text and the
    // answer's code.
    const QString subject =
        aRecType == rtInquiry && !m_inquirySubject.isEmpty() ? m_inquirySubject : QStringLiteral("Control ") + control;
    const auto worded = [&](const QString& text) {
        return PeerMessageLine({subject, codeFromAnswer ? code : QString(), text});
    };
    THostLineNotes notes = readHostMessageLines(answer, code, dldvRefused, worded, EList);
    if (notes.lock)
        lockHeldDeal(*this, row);
    if (notes.errorText.isEmpty())
        return;
    // A refused verification is offered for printing when a clerk is there; any other error text is shown once
    // (and written to the recovery log when nobody is there to close a box).
    const TdmHost* host = Host.Get();
    if ((code == u"1" || code == u"1F") && OfferRefusedPrint && (host == nullptr || host->Attended())) {
        OfferRefusedPrint(row, notes.errorText + u'\r' + notes.helpText);
        return;
    }
    if (dldvRefused && !notes.helpText.isEmpty())
        notes.errorText += u'\r' + notes.helpText;
    TellClerkOrLog(answer.text(aRecType == rtInquiry ? InqControlFldName : RegtControlFldName), notes.errorText);
}
