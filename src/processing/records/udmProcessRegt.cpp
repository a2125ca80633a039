#include "processing/records/udmProcessRegt.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/codec/RecordFields.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"
#include "processing/records/DealLock.h"
#include "processing/records/udmProcess.h"
#include "processing/records/udmProcessInventory.h"

#include <QDate>

using namespace kyx;

namespace
{

QString textRegt(db::Dataset& row, const char* name)
{
    const db::Field* field = row.FindField(QString::fromLatin1(name));
    return field != nullptr ? field->AsString() : QString();
}

void setRegt(db::Dataset& row, const char* name, const QString& value)
{
    row.FieldByName(QString::fromLatin1(name))->SetAsString(value);
}

// The row as it stood, field by field in canonical text (owner fields in clear), so that a restore puts back
// the same values, not their display texts.
QStringList savePreBuf(db::Dataset& row)
{
    QStringList lines;
    for (const auto& [field, text] : ClearCanonicalTexts(row))
        lines << field->FieldName() + u'=' + text;
    return lines;
}

// Puts the row back as it stood, except the host's messages, packed data and lock mark (and, after a DEFY
// refusal, the marks it set).
void loadPreBuf(db::Dataset& row, const QStringList& preBuf, bool defy)
{
    const bool ro = textRegt(row, "VehColor") == u"RO";
    TDatasetFields fields(row);
    if (row.State() == db::dsBrowse)
        row.Edit();
    for (const QString& line : preBuf) {
        const qsizetype eq = line.indexOf(u'=');
        const QString name = line.left(eq);
        const QString upper = name.toUpper();
        if (upper.startsWith(u"MSG") || upper.startsWith(u"SECTION9") || name == u"OwnChg1")
            continue;
        if (defy && (upper == u"VEHTRANSMISSIONTYPE" || upper == u"LEASECHG2" || (ro && upper == u"REPPLATETYPE")))
            continue;
        const QString value = line.mid(eq + 1);
        if (IsEncipheredOwnerField(name)) {
            if (fields.editText(name) != value)
                fields.setEditText(name, value);
        } else if (fields.text(name) != value) {
            fields.setText(name, value);
        }
    }
    row.Post();
}

const char* const kReserve[] = {"Plate",    "Sticker",           "UnSticker",     "Fee3",      "Fee4",   "Fee5",
                                "Fee6",     "TransactionStatus", "TransStatDesc", "LeaseChg1", "InsType"};

QStringList saveReserve(db::Dataset& row)
{
    QStringList values;
    for (const char* name : kReserve)
        values << TDatasetFields(row).text(QString::fromLatin1(name));
    return values;
}

void loadReserve(db::Dataset& row, const QStringList& values)
{
    row.Edit();
    for (int i = 0; i < values.size(); ++i)
        TDatasetFields(row).setText(QString::fromLatin1(kReserve[i]), values[i]);
    row.Post();
}

// The weight-class change mark the row would take, worked out without changing the row.
QString weightClassChange(TdmProcess& process, db::Dataset& row)
{
    const bool browsing = row.State() == db::dsBrowse;
    if (browsing)
        row.Edit();
    process.SetWeightClassChange(row);
    const QString mark = textRegt(row, "InsType");
    if (browsing)
        row.Cancel();
    return mark;
}

void browse(db::Dataset& row)
{
    if (row.State() != db::dsBrowse)
        row.Post();
}

} // namespace

namespace
{

// The head of the inventory return: who returns, from where, for which control.
void setInvaHead(TNameValueFields& r, TdmProcess& process, db::Dataset& row, const QString& control)
{
    TCustomKYXApplication* app = process.Application();
    TCompany* company = processing::company(app);
    r.setText(QStringLiteral("StateCode"), processing::stateCode(app) + QStringLiteral("07"));
    r.setText(QStringLiteral("CompanyCode"), company != nullptr ? company->XOQCode() : textRegt(row, "CompanyCode"));
    r.setText(QStringLiteral("UserID"), processing::userId(app));
    r.setText(QStringLiteral("TransType"), QStringLiteral("INVA"));
    r.setText(QStringLiteral("Dealer"), process.CompanyDMVCode ? process.CompanyDMVCode() : QString());
    r.setText(QStringLiteral("Version"), processing::recordVersion(app));
    r.setText(QStringLiteral("Control"), control);
    r.setText(QStringLiteral("Location"), process.TerminalId ? process.TerminalId() : QString());
}

// The items to hand back, numbered 1 (plate), 2 (sticker) and 3 (weight sticker); false when there is none.
bool setInvaItems(TNameValueFields& r, db::Dataset& row, const QString& plateType, const QString& plate,
                  const QString& sticker, const QString& wsticker)
{
    bool any = false;
    auto item = [&](int n, const QString& type, const QString& serial) {
        r.setText(QStringLiteral("Action%1").arg(n), QStringLiteral("SA"));
        r.setText(QStringLiteral("Type%1").arg(n), type);
        r.setText(QStringLiteral("Serial%1").arg(n), serial);
        any = true;
    };
    if (textRegt(row, "PlateTagCode") != u"S" && !plate.isEmpty())
        item(1, plateType, plate);
    if (!sticker.isEmpty()) {
        const db::Field* exp = row.FindField(QStringLiteral("PlateExpDate"));
        item(2, exp != nullptr ? exp->AsDateTime().date().toString(QStringLiteral("yyMM")) : QString(), sticker);
    }
    if (!wsticker.isEmpty())
        item(3, u'W' + GetWeightClass([&](const QString& n) { return row.FieldByName(n)->Value(); }), wsticker);
    return any;
}

} // namespace

bool processINVA(TdmProcess& process, db::Dataset& aDataSet, const QString& sControl, const QString& sPlateType,
                 const QString& sPlate, const QString& sSticker, const QString& sWSticker, QStringList& EList)
{
    QStringList request;
    TNameValueFields r(request);
    setInvaHead(r, process, aDataSet, sControl);
    TdmHost* host = process.Host.Get();
    if (!setInvaItems(r, aDataSet, sPlateType, sPlate, sSticker, sWSticker) || host == nullptr)
        return false;
    QStringList answer;
    QString ErrMsg;
    const TVantrelReturn rc = host->SendRecord(ErrMsg, request, answer, rtINVA, rtINVA);
    const QString code = TNameValueFields(answer).text(QStringLiteral("TransStat"));
    // Only an explicit success counts: items whose return was not confirmed must be reconciled by hand.
    if (rc == vtGoodPacket && (code.startsWith(u'0') || code.startsWith(u'3')))
        return true;
    const QString why = rc != vtGoodPacket ? ErrMsg : QStringLiteral("result code \"%1\"").arg(code);
    const QString note = QStringLiteral("Plate %1, sticker %2, weight sticker %3 of control %4 were not returned "
                                        "to inventory: %5")
                             .arg(sPlate, sSticker, sWSticker, sControl, why);
    qWarning("processINVA: %s", qPrintable(note));
    EList << note;
    return false;
}

namespace
{

struct TRun {
    TdmProcess& process;
    db::Dataset& row;
    const TRegtRunHooks& hooks;
    QStringList& errors;
};

// The items of the row to hand back: plate type, plate, sticker, weight sticker.
void returnRowItems(TRun& run, const QString& control)
{
    db::Dataset& row = run.row;
    processINVA(run.process, row, control, textRegt(row, "PlateType"), textRegt(row, "Plate"), textRegt(row, "Sticker"),
                textRegt(row, "UnSticker"), run.errors);
}

void printCertificates(TRun& run, const QString& control)
{
    const TCertificateSettings settings =
        run.hooks.Certificates.value_or(TCertificateSettings::FromWorkstation(run.process.Application()));
    if (run.hooks.Reports == nullptr ||
        !DoPrintReports(*run.hooks.Reports, run.process, &run.row, control, false, settings))
        run.errors
            << QStringLiteral("Control %1 was accepted by the host, but its certificates did not print.").arg(control);
}

// The clerk confirms the accepted preliminary answer (true) or abandons the deal, whose items go back. Items the
// clerk exchanged in the confirmation go back to inventory in place of the reserved ones.
bool confirmPreliminary(TRun& run, const QString& control, QStringList& preBuf, QStringList& reserve)
{
    db::Dataset& row = run.row;
    reserve = saveReserve(row);
    const int answer = run.hooks.ConfirmUser ? run.hooks.ConfirmUser(row, preBuf) : 1;
    if (answer != 1) {
        returnRowItems(run, control);
        return false;
    }
    const QStringList kept = saveReserve(row);
    const QString plate = kept[0] != reserve[0] ? reserve[0] : QString();
    const QString sticker = kept[1] != reserve[1] ? reserve[1] : QString();
    const QString wsticker = kept[2] != reserve[2] ? reserve[2] : QString();
    if (!(plate + sticker + wsticker).isEmpty())
        processINVA(run.process, row, control, textRegt(row, "PlateType"), plate, sticker, wsticker, run.errors);
    reserve = kept;
    return true;
}

// A refused preliminary record: the row's items go back, and a refusal the clerk may defy marks the row so.
void refusedPreliminary(TRun& run, const QString& control, bool& defy)
{
    db::Dataset& row = run.row;
    if (!(textRegt(row, "Plate") + textRegt(row, "Sticker") + textRegt(row, "UnSticker")).isEmpty())
        returnRowItems(run, control);
    if (!run.process.ISDEFYErrorExists(row))
        return;
    defy = true;
    row.Edit();
    if (!textRegt(row, "RepPlate").startsWith(u'D'))
        setRegt(row, "LeaseChg2", QStringLiteral("R"));
    if (textRegt(row, "VehColor") == u"RO")
        setRegt(row, "RepPlateType", QStringLiteral("G"));
    row.Post();
}

// The preliminary record; false when the main record must not follow. unknown: no trustworthy answer came.
bool preliminary(TRun& run, const QString& control, QStringList& preBuf, QStringList& reserve, bool& defy,
                 bool& unknown)
{
    db::Dataset& row = run.row;
    TFieldValues request{{QStringLiteral("TransType"), QStringLiteral("PRLM")},
                         {QStringLiteral("Lien1Chg"), QString()},
                         {QStringLiteral("Certificate"), QString()},
                         {QStringLiteral("InsType"), weightClassChange(run.process, row)}};
    if (textRegt(row, "VehicleStatus") == u"U" && textRegt(row, "VehPrevTitleNum") == u"PA" &&
        textRegt(row, "OwnLocState") == u"W")
        request.append({QStringLiteral("LeaseChg1"), QStringLiteral("A")});
    const TTransmitResult result = run.process.ExecRequest(row, request, run.errors);
    if (result == TTransmitResult::Unknown) {
        unknown = true;
        return false;
    }
    bool goOn = false;
    if (result == TTransmitResult::Accepted)
        goOn = confirmPreliminary(run, control, preBuf, reserve);
    else
        refusedPreliminary(run, control, defy);
    loadPreBuf(row, preBuf, defy);
    return goOn;
}

// The pending or completing record by the status letter.
bool mainStep(TRun& run, const QString& control, const QStringList& preBuf, const QStringList& reserve,
              bool correction, bool defy)
{
    db::Dataset& row = run.row;
    const QChar letter = TdmProcess::GetChar(textRegt(row, "TransactionStatus"));
    const bool pending = letter == u'E' || letter == u'N' || letter == u'P';
    if (!pending && letter != u'O' && letter != u'R')
        return true;
    if (letter != u'R')
        loadReserve(row, reserve);
    const TTransStatus status = pending ? IS_PEND : IS_COMPLETE;
    TFieldValues request{{QStringLiteral("TransactionStatus"), status.LetterString()},
                         {QStringLiteral("TransStatDesc"), status.TextString()},
                         {QStringLiteral("TransType"), pending ? QStringLiteral("PEND") : QStringLiteral("REGT")}};
    if (run.process.IsNMVTISNeeded(row))
        request.append({QStringLiteral("LeaseChg1"), QStringLiteral("Y")});
    const TTransmitResult result = run.process.ExecRequest(row, request, run.errors);
    if (result == TTransmitResult::Accepted) {
        printCertificates(run, control);
    } else if (result == TTransmitResult::Refused) {
        if ((pending && !correction) || (letter == u'O' && run.process.IsInvRequired(row)))
            returnRowItems(run, control);
        loadPreBuf(row, preBuf, defy);
    }
    // Unknown: the row stays as it was before the send and nothing returns to inventory; the control waits in the
    // recovery list, which brings the host's copy.
    return result != TTransmitResult::Unknown;
}

// False when the outcome at the host is not known.
bool processOne(TRun& run, const QString& control)
{
    db::Dataset& row = run.row;
    TdmProcess& p = run.process;
    if (!p.IsSellerDINDiffThanProcessDealDIN(row)) {
        row.Edit();
        setRegt(row, "Msg1",
                QStringLiteral("Seller DIN cannot be the same as processing Dealer DIN for Control %1").arg(control));
        row.Post();
        return true;
    }
    QStringList preBuf = savePreBuf(row);
    if (textRegt(row, "VehColor") == u"DT") {
        // The temporary address of a duplicate title is not sent, whether or not the entry screen is open; the
        // restore after a refusal brings it back.
        row.Edit();
        for (const char* name : {"Lien2Address", "Lien1Address", "Lien2ZIP", "Lien2City", "Lien2State"})
            setRegt(row, name, QString());
        if (run.hooks.UpdateDuplicateTitleUI)
            run.hooks.UpdateDuplicateTitleUI(row, false);
        row.Post();
    }
    QStringList reserve = saveReserve(row);
    bool goOn = true, correction = true, defy = false, unknown = false;
    if (p.IsFirstStep(row) && (p.IsNMVTISNeeded(row) || (!p.IsSilentMode(row) && p.IsValidated(row) && p.IsInvRequired(row)))) {
        correction = false;
        goOn = preliminary(run, control, preBuf, reserve, defy, unknown);
    }
    if (goOn)
        unknown = !mainStep(run, control, preBuf, reserve, correction, defy);
    if (!unknown && textRegt(row, "VehColor") == u"DT" && run.hooks.UpdateDuplicateTitleUI) {
        row.Edit();
        run.hooks.UpdateDuplicateTitleUI(row, true);
        row.Post();
    }
    browse(row);
    return !unknown;
}

// The row of the control, found again when the cursor is elsewhere; false (and the error noted) when it is gone.
bool findRegtRow(TRun& run, const QString& control)
{
    if (textRegt(run.row, "Control") == control || run.row.Locate(QStringLiteral("Control"), control))
        return true;
    run.errors << QStringLiteral("Control %1: record not found in the local database").arg(control);
    return false;
}

// One control of the list under its deal's lock; true when it stays in the list: only a deal the host is known
// to have completed does.
bool sendLockedDeal(TRun& run, const QString& control)
{
    if (!findRegtRow(run, control))
        return false;
    TDealLock deal(run.row.GetSession(), run.row.DatabaseName(), control);
    if (!deal.TryAcquire()) {
        run.errors << deal.Refusal();
        return false;
    }
    // Another workstation may have sent the deal while this one waited: its state is read again.
    if (deal.OthersWrite())
        run.row.Refresh();
    if (!findRegtRow(run, control))
        return false;
    return processOne(run, control) && run.process.IsComplete(run.row);
}

void sendRegtList(TRun& run, QStringList& controls)
{
    for (qsizetype i = 0; i < controls.size();) {
        const QString control = controls[i];
        if (sendLockedDeal(run, control))
            ++i;
        else
            controls.removeAt(i);
    }
}

// The clerk learns what went wrong: a failure reported to nobody is no report.
void tellClerk(const QStringList& errors, QStringList* messages)
{
    if (messages != nullptr)
        *messages = errors;
    if (!errors.isEmpty())
        MessageDlg(errors.join(u'\n'), mtWarning, TMsgDlgButtons{mbOK});
}

} // namespace

bool processRegt(TdmProcess& process, QStringList& aControlList, const TRegtRunHooks& hooks, QStringList* messages)
{
    QStringList errors;
    db::Dataset& row = *process.tblRegT;
    bool opened = false;
    process.SuspendCDV(true);
    try {
        if (!process.OpenHostSession()) {
            errors << QStringLiteral("Errors establishing connection to XOQ Host");
        } else {
            opened = true;
            TRun run{process, row, hooks, errors};
            sendRegtList(run, aControlList);
        }
    } catch (...) {
        if (opened)
            process.CloseHostSession();
        // What the deals before the error got from the host (refusals, items not returned, outcomes not known)
        // is not lost behind the error the caller shows, nor behind a failing refresh.
        tellClerk(errors, messages);
        process.qryListRefresh(process.qryRegtList.get(), QString(), false);
        process.SuspendCDV(false);
        throw;
    }
    if (opened)
        process.CloseHostSession();
    process.qryListRefresh(process.qryRegtList.get(), QString(), false);
    process.SuspendCDV(false);
    tellClerk(errors, messages);
    return errors.isEmpty();
}
