// Recovery and amendment of registrations, and recovery of inquiries, from the state host's copy.
//
// A stored registration changes only when the clerk agreed and the host accepted the request: the request's
// values (an amendment's VIN, WID, amount and packed data in Section9, the record type) travel in the outgoing
// copy only, and the row takes the host's answer once it is accepted. A refusal, a lost connection or a program
// ended mid-exchange leave the row as it was; a row that did not exist is created bare (id and key) for the
// answer and removed again unless the recovery succeeds. An archived inquiry is relabelled only by the host's
// accepted copy. The registration table is left open or closed as the caller had it (the entry screen may hold it).
#include "processing/recovery/udmProcessRecovery.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "processing/recovery/uRecover.h"

#include <QDate>

using namespace kyx;
using kyx::db::Session;

namespace
{
using kyx::processing::company;
using kyx::processing::hostCode;
using kyx::processing::inquiryStateCode;
using kyx::processing::stateCode;
using kyx::processing::recordVersion;

QString textRecovery(db::Dataset& row, const QString& name)
{
    const db::Field* field = row.FindField(name);
    return field != nullptr ? field->AsString() : QString();
}

QString dmvCode(TdmProcess& p)
{
    if (p.CompanyDMVCode)
        return p.CompanyDMVCode();
    TCompany* c = company(p.Application());
    return c != nullptr ? c->DMVCode() : QString();
}

// A registration request: the key it is found by and the values it carries.
struct TRegRequest {
    QString keyField;
    QString keyValue;
    TFieldValues values;
    bool refreshByWID = false;
};

QString askReplace(const QString& keyField, const QString& keyValue)
{
    return keyField + u' ' + keyValue + QStringLiteral(" already exists.  Do you want to replace this record?");
}

// The answer, written into the row but not yet stored, names a control number that another registration,
// processed or not, already holds.
bool duplicateControl(TdmProcess& p, db::Dataset& row)
{
    const QString control = textRecovery(row, RegtControlFldName);
    if (control.isEmpty())
        return false;
    Session& s = p.DbSession();
    const qlonglong inRegt =
        s.SelectValue(QStringLiteral("SELECT count(*) FROM \"Regt.db\" WHERE Control = ? AND Id <> ?"),
                      {control, textRecovery(row, QStringLiteral("Id"))}, Session::dbCompany)
            .toLongLong();
    const qlonglong inPg = s.TableExists(Session::dbCompany, QStringLiteral("RegtPg.db"))
                               ? s.SelectValue(QStringLiteral("SELECT count(*) FROM \"RegtPg.db\" WHERE Control = ?"),
                                               {control}, Session::dbCompany)
                                     .toLongLong()
                               : 0;
    return inRegt + inPg > 0;
}

// The host's copy is checked before it is stored: the control index holds a number once, and a copy whose
// number another deal holds is not kept (a new row, or a stored one the answer would give another number).
TTransError sendRegRequest(TdmProcess& p, db::Dataset& row, const TRegRequest& req, bool existed, QString& ErrorMsgs)
{
    if (!row.Locate(req.keyField, req.keyValue)) {
        ErrorMsgs = QStringLiteral("%1 %2 could not be found in the registrations.").arg(req.keyField, req.keyValue);
        return teUnknown;
    }
    const QString storedControl = textRecovery(row, RegtControlFldName);
    const TAnswerCheck keep = [&](db::Dataset& answered) {
        const QString control = textRecovery(answered, RegtControlFldName);
        if ((existed && control == storedControl) || !duplicateControl(p, answered))
            return QString();
        return QStringLiteral("Control %1 already exists: the recovered copy was not kept.").arg(control);
    };
    QStringList messages;
    const TTransmitResult sent = p.ExecRequest(row, req.values, messages, rtTitle, keep);
    if (sent == TTransmitResult::Accepted)
        return teNone;
    ErrorMsgs = messages.join(u'\n');
    return sent == TTransmitResult::Refused ? teHostError : teUnknown;
}

// Removes the placeholder by its id: the cursor may not see it (a filter), the table always does.
void deletePlaceholder(TdmProcess& p, db::Dataset& row, int id)
{
    p.DbSession().ExecSQL(QStringLiteral("DELETE FROM \"REGT.DB\" WHERE ID = ?"), {id}, Session::dbCompany);
    row.Refresh();
}

// A row that holds only the key until the host's copy fills it; its id.
int insertPlaceholder(TdmProcess& p, db::Dataset& row, const TRegRequest& req)
{
    // The key field is one of two fixed names; only the values are the caller's.
    const int placeholder = p.NextReg();
    p.DbSession().ExecSQL(QStringLiteral("INSERT INTO \"REGT.DB\" (ID, %1) VALUES (:ID, :%1)").arg(req.keyField),
                          {placeholder, req.keyValue}, Session::dbCompany);
    row.Refresh();
    return placeholder;
}

// Sends the request unless there is no key or the clerk keeps the row that is there.
TTransError sendUnlessKept(TdmProcess& p, db::Dataset& row, const TRegRequest& req, bool existed, bool aInteractive,
                           QString& ErrorMsgs)
{
    bool yes = true;
    if (existed && aInteractive)
        yes = MessageDlg(askReplace(req.keyField, req.keyValue), mtWarning, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
    if (req.keyValue.isEmpty() || !yes)
        return teUserCancel;
    try {
        return sendRegRequest(p, row, req, existed, ErrorMsgs);
    } catch (const std::exception& e) {
        ErrorMsgs = QString::fromUtf8(e.what());
        return teUnknown;
    }
}

TTransError recoverRegistration(TdmProcess& p, TRegRequest req, bool aInteractive, QString& ErrorMsgs)
{
    p.SuspendCDV(true);
    ErrorMsgs.clear();
    db::Dataset& row = *p.tblRegT;
    const bool wasOpen = row.Active();
    TTransError result = teUserCancel;
    bool existed = false;
    int placeholder = 0;
    auto finish = [&] {
        try {
            if (!wasOpen && row.Active())
                row.Close();
            p.qryListRefresh(p.qryRegtList.get(), req.keyValue, req.refreshByWID);
        } catch (const std::exception&) {
        }
        p.SuspendCDV(false);
    };
    try {
        if (!wasOpen)
            row.Open();
        existed = !req.keyValue.isEmpty() && row.Locate(req.keyField, req.keyValue);
        if (!existed && !req.keyValue.isEmpty())
            placeholder = insertPlaceholder(p, row, req);
        result = sendUnlessKept(p, row, req, existed, aInteractive, ErrorMsgs);
        if (result != teNone && placeholder > 0)
            deletePlaceholder(p, row, placeholder);
    } catch (const std::exception& e) {
        ErrorMsgs = QString::fromUtf8(e.what());
        result = teUnknown;
        try {
            if (placeholder > 0)
                deletePlaceholder(p, row, placeholder);
        } catch (const std::exception&) {
        }
    }
    finish();
    return result;
}

} // namespace

TTransError processRecovery(TdmProcess& p, const QString& aControl, bool aInteractive, QString& ErrorMsgs, bool isWID,
                            const QString& asCMF)
{
    TRegRequest req;
    req.keyField = isWID ? QStringLiteral("Certificate") : RegtControlFldName;
    req.keyValue = aControl;
    req.refreshByWID = isWID;
    req.values = {{QStringLiteral("StateCode"), stateCode(p.Application()) + QStringLiteral("01")},
                  {RegtTransFldName, QStringLiteral("RCVR")},
                  {QStringLiteral("Version"), recordVersion(p.Application())},
                  {QStringLiteral("CompanyCode"), isWID && !asCMF.isEmpty() ? asCMF : p.HostCode()},
                  {QStringLiteral("Dealer"), isWID ? QString() : dmvCode(p)}};
    return recoverRegistration(p, req, aInteractive, ErrorMsgs);
}

TTransError processAmend(TdmProcess& p, const QString& aCMF, const QString& aControl, const QString& aWID,
                         const QString& aVIN, const QString& sEFTAmount, const QString& aComment, bool aInteractive,
                         QString& ErrorMsgs)
{
    TRegRequest req;
    req.keyField = RegtControlFldName;
    req.keyValue = aControl;
    req.values = {{QStringLiteral("StateCode"), stateCode(p.Application()) + QStringLiteral("01")},
                  {RegtTransFldName, QStringLiteral("UPDT")},
                  {QStringLiteral("Version"), recordVersion(p.Application())},
                  {QStringLiteral("CompanyCode"), aCMF},
                  {QStringLiteral("Dealer"), dmvCode(p)},
                  {QStringLiteral("VehVIN"), aVIN},
                  {QStringLiteral("Certificate"), aWID},
                  {QStringLiteral("EFTAmount"), sEFTAmount},
                  {QStringLiteral("Section9"), aComment}};
    return recoverRegistration(p, req, aInteractive, ErrorMsgs);
}

namespace
{

void fillNewInquiry(TdmProcess& p, db::Dataset& arc, const QString& reference)
{
    TDatasetFields f(arc);
    f.setText(QStringLiteral("Id"), QString::number(p.NextInq()));
    f.setText(InqControlFldName, reference);
    f.setText(QStringLiteral("StateCode"), inquiryStateCode(p.Application()));
    f.setText(QStringLiteral("XoqLevel"), QStringLiteral("3"));
    f.setText(QStringLiteral("CompCode"), p.HostCode());
    f.setText(QStringLiteral("Version"), recordVersion(p.Application()));
}

// Asks the host for its copy of the inquiry into the archive; a row made for it goes again when none came.
TTransError sendInquiryRecovery(TdmProcess& p, db::Dataset& arc, const QString& reference, bool existed,
                                QString& ErrorMsgs)
{
    if (!existed) {
        arc.Append();
        fillNewInquiry(p, arc, reference);
        arc.Post();
    }
    QStringList messages;
    TTransmitResult sent = TTransmitResult::Unknown;
    try {
        // The record type reaches the archived row only with the host's copy.
        sent = p.ExecRequest(arc, {{InqTransFldName, QStringLiteral("ICVR")}}, messages, rtInquiry);
    } catch (const std::exception& e) {
        messages << QString::fromUtf8(e.what());
    }
    if (sent == TTransmitResult::Accepted)
        return teNone;
    ErrorMsgs = messages.join(u'\n');
    if (!existed && arc.Locate(InqControlFldName, reference))
        arc.Delete();
    return sent == TTransmitResult::Refused ? teHostError : teUnknown;
}

} // namespace

TTransError processInqRecovery(TdmProcess& p, const QString& reference, bool aInteractive, QString& ErrorMsgs)
{
    p.SuspendCDV(true);
    ErrorMsgs.clear();
    if (reference.isEmpty()) {
        p.SuspendCDV(false);
        return teUnknown;
    }
    db::Dataset& arc = *p.tblInqArc;
    TTransError result = teUnknown;
    try {
        if (!arc.Active())
            arc.Open();
        const bool existed = arc.Locate(InqControlFldName, reference);
        bool yes = true;
        if (existed && aInteractive)
            yes = MessageDlg(QStringLiteral("Control ") + reference +
                                 QStringLiteral(" already exists.  Do you want to replace this record?"),
                             mtWarning, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
        result = yes ? sendInquiryRecovery(p, arc, reference, existed, ErrorMsgs) : teUserCancel;
    } catch (const std::exception& e) {
        ErrorMsgs = QString::fromUtf8(e.what());
        result = teUnknown;
    }
    p.SuspendCDV(false);
    return result;
}

void TdmProcess::TellClerkOrLog(const QString& control, const QString& message)
{
    if (const TdmHost* host = Host.Get(); host == nullptr || host->Attended()) {
        MessageDlg(message, mtError, TMsgDlgButtons{mbOK});
        return;
    }
    // Nobody is there to close a box: the night's pass would hang on it.
    QString line = message.trimmed();
    line.replace(u'\r', u' ');
    LogRecoveryProblem(Windows.RecoveryLog, control + QStringLiteral(": ") + line);
}
