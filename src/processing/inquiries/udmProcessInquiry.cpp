// Sending inquiries, moving their answers into registrations and archiving them.
#include "processing/inquiries/udmProcessInquiry.h"

#include "framework/cCompany.h"
#include "framework/cServices.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"

#include <QDate>
#include <QScopeGuard>

using namespace kyx;

namespace
{
using kyx::processing::company;
using kyx::processing::hostCode;
using kyx::processing::inquiryStateCode;
using kyx::processing::recordVersion;
using kyx::processing::userId;

const QString kNotFound = QStringLiteral("Record not found in the PennDOT Database");
const QString kNoSession = QStringLiteral("Errors establishing connection to XOQ Host");

QString text(db::Dataset& row, const QString& name)
{
    const db::Field* field = row.FindField(name);
    return field != nullptr ? field->AsString() : QString();
}

QString text(db::Dataset& row, const char* name)
{
    return text(row, QString::fromLatin1(name));
}

void set(db::Dataset& row, const QString& name, const QString& value)
{
    if (db::Field* field = row.FindField(name))
        field->SetAsString(value);
}

void set(db::Dataset& row, const char* name, const QString& value)
{
    set(row, QString::fromLatin1(name), value);
}

// The fields an inquiry row of either kind starts with.
void initCommon(const TdmProcess& p, db::Dataset& row, const QString& aControlNo, const QString& aRequestorNo)
{
    set(row, InqControlFldName, aControlNo);
    set(row, "Requestor", aRequestorNo);
    set(row, "Version", recordVersion(p.Application()));
    set(row, "UserId", userId(p.Application()));
    set(row, "CompCode", p.HostCode());
    set(row, "TransferOption", QStringLiteral("N"));
    set(row, InqStatusFldName, IS_ENTRY.LetterString());
    set(row, InqStatusDescFldName, IS_ENTRY.TextString());
}

bool onReference(db::Dataset& table, const QString& reference)
{
    if (!table.Active())
        table.Open();
    return text(table, InqControlFldName) == reference || table.Locate(InqControlFldName, reference);
}

// Opens the session of the current company; false (with the reason in the messages) when it did not open.
bool openSession(const TdmProcess& p, QStringList& messages)
{
    if (p.OpenHostSession())
        return true;
    messages << kNoSession;
    return false;
}

// A registration made from an inquiry takes the inquiry's requestor as its control number: it must be a
// number no registration, processed or not, already has.
QString transferClash(TdmProcess& p, const QString& control)
{
    if (control.trimmed().isEmpty())
        return QStringLiteral("The inquiry names no control number for the registration: none was created");
    if (p.ControlExists(control))
        return QStringLiteral("Control %1 already exists: no registration was created").arg(control);
    return {};
}

void transferToRegistration(TdmProcess& p, const QString& reference, QStringList& messages)
{
    db::Dataset& inq = *p.tblInq;
    const QString option = text(inq, "TransferOption");
    if (option.isEmpty() || option == u"N")
        return;
    const QString requestor = text(inq, "Requestor");
    const QString clash = transferClash(p, requestor);
    if (!clash.isEmpty()) {
        messages << QStringLiteral("%1 : %2").arg(reference, 10).arg(clash);
        MessageDlg(clash, mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    db::Dataset& reg = *p.tblRegT;
    reg.Append();
    try {
        p.InitRegRecord(reg, requestor);
        MoveInqToRegt(p, reference);
        if (reg.State() != db::dsBrowse)
            reg.Post();
    } catch (...) {
        if (reg.State() != db::dsBrowse)
            reg.Cancel();
        throw;
    }
}

// Sends one listed inquiry; false when the reference leaves the list.
bool sendOne(TdmProcess& p, db::Dataset& work, const QString& reference, bool IsDLDV, QStringList& messages)
{
    if (!onReference(work, reference)) {
        messages << QStringLiteral("%1 : %2").arg(reference, 10).arg(kNotFound);
        return false;
    }
    const TTransmitResult result = p.execTransmit(work, rtInquiry, messages);
    if (result != TTransmitResult::Accepted) {
        // A refused verification is not kept; one whose outcome is unknown stays for the clerk to see.
        if (IsDLDV && result == TTransmitResult::Refused)
            work.Delete();
        return false;
    }
    if (!IsDLDV)
        transferToRegistration(p, reference, messages);
    MoveInqToInqArc(p, reference, work);
    if (onReference(work, reference))
        work.Delete();
    return true;
}

void printInquiries(IReportService* reports, const QStringList& references, bool IsDLDV)
{
    if (reports == nullptr || references.isEmpty())
        return;
    // Every completed inquiry prints: a printable one is charged by the state whether it prints or not.
    reports->setReportSource(rscComm);
    try {
        if (IsDLDV) {
            reports->executeReport(rtpDLDV, references, nullptr, rdsPrinter);
            reports->executeReport(rtpDLDV, references, nullptr, rdsWindow);
        } else {
            reports->executeReport(rtpInquiry, references, nullptr, rdsNone);
        }
    } catch (...) {
        reports->setReportSource(rscCurrent);
        throw;
    }
    reports->setReportSource(rscCurrent);
}

// A printout that runs after the send has returned has no caller left to take its failure: the clerk is told.
void printAnswersLater(const TServiceLink<IReportService>& reports, const QStringList& references)
{
    try {
        printInquiries(reports.Get(), references, false);
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("The inquiry answers could not be shown: ") + QString::fromLocal8Bit(e.what()),
                   mtError, TMsgDlgButtons{mbOK});
    }
}

// What ends an inquiry run however it ends: the progress closes, the list shows the new states, the rule engine
// runs again and the caller gets the messages.
struct TInquiryRunEnd {
    TdmProcess& p;
    IInquiryProgress* progress;
    bool IsDLDV;
    const QStringList& errors;
    QStringList* messages;

    void operator()() const
    {
        if (progress)
            progress->Finish();
        p.qryListRefresh(p.qryInqList.get(), QString(), false);
        if (!IsDLDV)
            p.SuspendCDV(false);
        if (messages != nullptr)
            *messages = errors;
    }
};

// Sends each inquiry of the list in turn until the clerk cancels; those not sent are marked in unsent. Returns
// the references that were sent.
QStringList sendInquiryList(TdmProcess& p, db::Dataset& work, const QStringList& references, bool IsDLDV,
                            QStringList& errors, IInquiryProgress* progress, QList<bool>& unsent)
{
    const int n = static_cast<int>(references.size());
    if (!IsDLDV && !p.tblRegT->Active())
        p.tblRegT->Open();
    if (progress) {
        progress->Start(n);
        progress->SetCaption(QStringLiteral("Initializing communication"));
    }
    QStringList completed;
    for (int i = 0; i < n; ++i) {
        if (progress && progress->Cancelled())
            break;
        if (progress)
            progress->SetCaption(QStringLiteral("Processing transaction %1 out of %2").arg(i + 1).arg(n));
        if (sendOne(p, work, references.at(i), IsDLDV, errors))
            completed << references.at(i);
        else
            unsent[i] = true;
        if (progress)
            progress->Step();
    }
    return completed;
}

// The answers of a registration inquiry print once the send has returned, when the window asks for it so.
void printSentInquiries(TdmProcess& p, const QStringList& completed, bool IsDLDV)
{
    const TInquiryWindows& hooks = p.Windows.Inquiry;
    if (!IsDLDV && hooks.AfterSend && !completed.isEmpty())
        hooks.AfterSend([reports = p.Reports, completed] { printAnswersLater(reports, completed); });
    else
        printInquiries(p.Reports.Get(), completed, IsDLDV);
}

} // namespace

void TdmProcess::InitInqRecord(db::Dataset& aDataSet, const QString& aControlNo, const QString& aRequestorNo)
{
    initCommon(*this, aDataSet, aControlNo, aRequestorNo);
    set(aDataSet, InqTransFldName, QStringLiteral("TINQ"));
    set(aDataSet, "StateCode", inquiryStateCode(Application()));
    set(aDataSet, "ReasonCode", QStringLiteral("N"));
    set(aDataSet, "Lien4Date", kyx::Today().toString(Qt::ISODate));
}

void InitDLDVRecord(TdmProcess& p, db::Dataset& aDataSet, const QString& aControlNo, const QString& aRequestorNo)
{
    aDataSet.Append();
    // The verification cursor bypasses the inquiry table's events: the row is numbered here.
    if (db::Field* id = aDataSet.FindField(QStringLiteral("Id")); id != nullptr && id->IsNull())
        id->SetAsInteger(p.NextInq());
    initCommon(p, aDataSet, aControlNo, aRequestorNo);
    set(aDataSet, InqTransFldName, QStringLiteral("DLDV"));
    set(aDataSet, "StateCode", inquiryStateCode(p.Application()));
}

namespace
{
// An inquiry row names its reference, the state it asks and the company that asks, or the host turns it down.
// The state and the company are the office's and are filled in as a new inquiry's are; the reference is the
// clerk's choice in the control-number dialog, and a row without one is refused.
void completeInquiryOwner(const TdmProcess& p, db::Dataset& row)
{
    if (text(row, InqControlFldName).trimmed().isEmpty())
        throw db::RequiredFieldError(QStringLiteral("An inquiry without a control number cannot be saved. Start it "
                                                    "with New, which asks for its number."),
                                     row.Name(), InqControlFldName);
    if (text(row, "StateCode").trimmed().isEmpty())
        set(row, "StateCode", inquiryStateCode(p.Application()));
    if (text(row, "CompCode").trimmed().isEmpty())
        set(row, "CompCode", p.HostCode());
}
} // namespace

void TdmProcess::tblInqBeforePost(db::Dataset& DataSet)
{
    completeInquiryOwner(*this, DataSet);
    db::Field* id = DataSet.FieldByName(QStringLiteral("Id"));
    if (id->IsNull())
        id->SetAsInteger(NextInq());
    // The deal number the inquiry will transfer to is consumed when it is still the company's stored next
    // number; compared with what is stored, not with this workstation's copy, which another one may have
    // moved past.
    TCompany* c = company(Application());
    const QString requestor = text(DataSet, "Requestor");
    if (c != nullptr && c->UseAutoControl() && !requestor.isEmpty())
        c->AdvancePastUsed(requestor);
    ddvInq().ClearDisabledFields();
}

bool processInq(TdmProcess& p, QStringList& aControlList, bool IsDLDV, QStringList* messages)
{
    QStringList errors;
    const int n = static_cast<int>(aControlList.size());
    const TInquiryWindows& hooks = p.Windows.Inquiry;
    std::unique_ptr<IInquiryProgress> progress = n >= 2 && hooks.MakeProgress ? hooks.MakeProgress() : nullptr;
    db::Dataset& work = IsDLDV ? static_cast<db::Dataset&>(*p.tblDLDV) : *p.tblInq;
    if (!IsDLDV)
        p.SuspendCDV(true);
    const TInquiryRunEnd finish{p, progress.get(), IsDLDV, errors, messages};
    if (!openSession(p, errors)) {
        // Nothing was sent: the clerk's list stays as it was.
        finish();
        MessageDlg(kNoSession, mtWarning, TMsgDlgButtons{mbOK});
        return false;
    }
    QList<bool> unsent(n, false);
    QStringList completed;
    try {
        completed = sendInquiryList(p, work, aControlList, IsDLDV, errors, progress.get(), unsent);
    } catch (...) {
        p.CloseHostSession();
        finish();
        throw;
    }
    p.CloseHostSession();
    for (int i = n - 1; i >= 0; --i) {
        if (unsent.at(i))
            aControlList.removeAt(i);
    }
    try {
        printSentInquiries(p, completed, IsDLDV);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return errors.isEmpty();
}

namespace
{

// What the clerk typed to preload the deal, as the host's lines about its answer name it; empty when nothing was.
QString preloadSubject(db::Dataset& inquiry)
{
    const std::pair<const char*, const char*> asked[] = {
        {"VINReq", "VIN"}, {"TitleReq", "Title Number"}, {"LicenseReq", "Plate Number"}};
    for (const auto& [column, caption] : asked) {
        if (const QString typed = text(inquiry, column).trimmed(); !typed.isEmpty())
            return QLatin1String(caption) + u' ' + typed;
    }
    return {};
}

// Takes an accepted answer into the registration, once the clerk was told of a stop on the vehicle (a condition,
// or an eighth or ninth owner line).
void takePreloadAnswer(TdmProcess& p, const QString& aControl)
{
    db::Dataset& inquiry = *p.tblInq;
    bool stop = !text(inquiry, "OwnLine8").isEmpty() || !text(inquiry, "OwnLine9").isEmpty();
    for (int i = 1; i <= 10; ++i)
        stop = stop || !text(inquiry, QStringLiteral("Cond%1").arg(i)).isEmpty();
    if (stop)
        MessageDlg(QStringLiteral("There is a STOP on the vehicle. Press OK to continue"), mtInformation,
                   TMsgDlgButtons{mbOK});
    MoveInqToRegt(p, aControl);
    MoveInqToInqArc(p, aControl, inquiry);
}

// The lines said about the preload, into the registration's message fields, as many as they hold.
void storePreloadMessages(db::Dataset& registration, const QStringList& messages)
{
    int k = 1;
    for (const QString& line : messages) {
        if (!line.isEmpty() && k <= 10)
            set(registration, QStringLiteral("Msg%1").arg(k++), line.left(80));
    }
}

} // namespace

void TdmProcess::PreloadInq(const QString& aControl)
{
    QStringList messages;
    SuspendCDV(true);
    auto finish = [&] {
        qryListRefresh(qryInqList.get(), QString(), false);
        SuspendCDV(false);
    };
    try {
        if (openSession(*this, messages)) {
            try {
                bool accepted = false;
                if (!onReference(*tblInq, aControl)) {
                    messages << kNotFound;
                } else {
                    m_inquirySubject = preloadSubject(*tblInq);
                    const auto named = qScopeGuard([this] { m_inquirySubject.clear(); });
                    accepted = execTransmit(*tblInq, rtInquiry, messages) == TTransmitResult::Accepted;
                }
                if (accepted)
                    takePreloadAnswer(*this, aControl);
            } catch (...) {
                CloseHostSession();
                throw;
            }
            CloseHostSession();
            storePreloadMessages(*tblRegT, messages);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

bool MoveInqToRegt(TdmProcess& p, const QString& aControl)
{
    db::Dataset& inq = *p.tblInq;
    if (!onReference(inq, aControl))
        return false;
    db::Dataset& reg = *p.tblRegT;
    TDatasetFields from(inq), to(reg);
    const QString option = text(inq, "TransferOption");
    const bool ro = text(reg, "VehColor") == u"RO";
    const bool preload = p.RegistrationPreload && p.RegistrationPreload();
    bool duplicateTitle = false;
    if (option == u"O") {
        if (ro)
            DoROTransfer(from, to, option, preload);
        else
            DoOwnerTransfer(from, to, PreloadCopyMap(TPreloadType::ptOwner));
    }
    if (option == u"V") {
        if (ro)
            DoROTransfer(from, to, option, preload);
        else
            duplicateTitle = DoVehicleTransfer(from, to, PreloadCopyMap(TPreloadType::ptVehicle));
    }
    if (option == u"B") {
        DoOwnerTransfer(from, to, PreloadCopyMap(TPreloadType::ptOwner));
        duplicateTitle = DoVehicleTransfer(from, to, PreloadCopyMap(TPreloadType::ptVehicle));
    }
    if (duplicateTitle && p.Windows.Inquiry.UpdateDuplicateTitleUI)
        p.Windows.Inquiry.UpdateDuplicateTitleUI(reg);
    for (int i = 1; i <= 10; ++i) {
        const QString name = QStringLiteral("Msg%1").arg(i);
        set(reg, name, text(inq, name));
    }
    return true;
}

bool MoveInqToInqArc(TdmProcess& p, const QString& aControl, db::Dataset& InqTable)
{
    if (!onReference(InqTable, aControl))
        return false;
    db::Dataset& arc = *p.tblInqArc;
    const bool wasOpen = arc.Active();
    if (!wasOpen)
        arc.Open();
    arc.Append();
    try {
        for (const db::Field* source : InqTable.FieldList()) {
            db::Field* target = arc.FindField(source->FieldName());
            if (target != nullptr && !source->Calculated() && !target->Calculated())
                target->SetValue(source->Value());
        }
        arc.Post();
    } catch (...) {
        arc.Cancel();
        if (!wasOpen)
            arc.Close();
        throw;
    }
    if (!wasOpen)
        arc.Close();
    return true;
}

void DLDVUIValidation(const TInquiryWindows& hooks, db::Dataset& aDataSet)
{
    const QString flags = text(aDataSet, "Lease2DOB");
    if (hooks.SetDLDVStatus)
        hooks.SetDLDVStatus(flags);
    if (!flags.isEmpty() && hooks.CheckPOA) {
        // Positions a short string lacks count as not set.
        for (int box = 1; box <= 4; ++box) {
            const QChar flag = flags.size() >= 6 + box ? flags.at(5 + box) : QLatin1Char('0');
            if (flag != u'0')
                hooks.CheckPOA(box);
        }
    }
    if (text(aDataSet, "TransactionStatus") == IS_COMPLETE.LetterString() && hooks.EnablePOABoxes)
        hooks.EnablePOABoxes(false);
    if (hooks.EnablePOAInfo)
        hooks.EnablePOAInfo();
}
