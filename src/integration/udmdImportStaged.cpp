// The staged roads of the deal-import module: a row of the staging table RegtImport into the registrations.
#include "integration/ImportMapping.h"
#include "integration/StagedImport.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmProcess.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

using kyx::db::Field;

// Copies one row of the staging table into the registrations and removes it in the transaction
// that stores the registration. SaveStagedRow finds the row, remembers its identity in m_copyFrom,
// positions tblRegt and lets StoreStagedRow fill, complete and post it. The outcome is left in
// m_copy, from which the direct road decides whether the staged row must still be dropped. Deals
// that failed or were stored by another workstation are collected during the run, and TellUnstored
// reports them together at its end.
bool TdmdImport::CheckForOverWrite(const QString& control)
{
    const QString status = tblRegt->FieldByName(QStringLiteral("TransactionStatus"))->AsString().left(1);
    if (status == QLatin1String("I") || status == QLatin1String("J")) {
        if (MessageDlg(QStringLiteral("(%1) Registration exists!, Replace it?").arg(control), mtConfirmation,
                       mbYes | mbNo) != mrYes)
            return false;
        tblRegt->Edit();
        return true;
    }
    MessageDlg(QStringLiteral("Registration exists and cannot be replaced"), mtInformation, mbOK);
    return false;
}

void TdmdImport::CopyStagedRow()
{
    // Null columns are skipped, so when an existing registration is edited it keeps its own value
    // wherever the staged row has none.
    for (Field* source : tblRegtImport->FieldList()) {
        // The run that staged the row is the staging table's own, not the deal's.
        if (source->Calculated() || source->IsNull() ||
            source->FieldName().compare(kImportRunColumn, Qt::CaseInsensitive) == 0)
            continue;
        // Columns are paired by name, and those the registrations lack are passed over. The staged
        // Id is copied as well, but tblRegtBeforePost replaces it with a registration number.
        Field* target = tblRegt->FindField(source->FieldName());
        if (target == nullptr || target->Calculated())
            continue;
        // Text is stored in upper case, as on the buffer road; other types are passed as values,
        // without a detour through text.
        if (target->DataType() == kyx::db::ftString || target->DataType() == kyx::db::ftMemo)
            target->SetAsString(source->AsString().toUpper());
        else
            target->SetValue(source->Value());
    }
}

void TdmdImport::ExplodeStagedZip(const QString& zip, const QString& state, const QString& city, const QString& county)
{
    Q_UNUSED(city); // the city stays as staged
    Field* zipField = tblRegt->FindField(zip);
    if (zipField == nullptr)
        return;
    // Cut before the lookup, because ExplodeZipState reads the column again: "12345-6789" is
    // stored and looked up as 12345.
    SetFieldFromImportText(*zipField, zipField->AsString().trimmed().left(5));
    ExplodeZipState(zip, state);
    // An empty county name means the party has no such column, as with the lienholders. Otherwise
    // a staged county is discarded.
    if (!county.isEmpty())
        if (Field* c = tblRegt->FindField(county))
            c->Clear();
}

bool TdmdImport::PositionForStagedRow(const QString& control, bool& found)
{
    found = tblRegt->Locate(QStringLiteral("Control"), control);
    if (!found) {
        tblRegt->Insert();
        return true;
    }
    // The direct road asks the clerk before replacing a registration; the XML road goes straight
    // to editing it, whatever its status.
    if (m_road == Road::Direct)
        return CheckForOverWrite(control);
    tblRegt->Edit();
    return true;
}

void TdmdImport::ExplodeStagedRow()
{
    // Works on the columns CopyStagedRow has just filled, so it cannot run before it. The true has
    // two-digit years converted even where there is no VIN to decode.
    ExplodeVehicle(QStringLiteral("VehVin"),
                   {QStringLiteral("VehMake"), QStringLiteral("VehYear"), QStringLiteral("VehBody"),
                    QStringLiteral("VehFuel")},
                   true);
    ExplodeVehicle(QStringLiteral("TradeVIN"),
                   {QStringLiteral("TradeMake"), QStringLiteral("TradeYear"), QStringLiteral("TradeBody"), QString()},
                   true);
    ExplodeStagedZip(QStringLiteral("OwnZip"), QStringLiteral("OwnState"), QStringLiteral("OwnCity"),
                     QStringLiteral("OwnCounty"));
    ExplodeStagedZip(QStringLiteral("LeaseZip"), QStringLiteral("LeaseState"), QStringLiteral("LeaseCity"),
                     QStringLiteral("LeaseCounty"));
    ExplodeStagedZip(QStringLiteral("Lien1Zip"), QStringLiteral("Lien1State"), QStringLiteral("Lien1City"), {});
    ExplodeStagedZip(QStringLiteral("Lien2Zip"), QStringLiteral("Lien2State"), QStringLiteral("Lien2City"), {});
}

void TdmdImport::FillStagedTagCode()
{
    Field* tag = tblRegt->FieldByName(QStringLiteral("PlateTagCode"));
    // GetRegtType may read the staged row itself, so tblRegtImport must still stand on it; it is
    // deleted only later, during the post.
    if (tag->AsString().isEmpty())
        SetFieldFromImportText(*tag, GetRegtType());
    tblRegt->FieldByName(QStringLiteral("PlateTagCodeDesc"))
        ->SetAsString(Process() != nullptr ? Process()->GetTagCodeString(tag->AsString()) : QString());
}

bool TdmdImport::StoreStagedRow(const QString& control, bool inserting)
{
    try {
        CopyStagedRow();
        ExplodeStagedRow();
        FillStagedTagCode();
        // The delete runs inside PostImported's transaction, so the staged row disappears only
        // together with a stored registration, and Stored is set only after the commit.
        if (PostImported(control, inserting, [this] { tblRegtImport->Delete(); })) {
            m_copy = StagedCopy::Stored;
            return true;
        }
        NoteFailedCopy(control, QStringLiteral("another workstation stored a registration with this control number "
                                               "meanwhile, and it was left as stored there"));
    } catch (const std::exception& e) {
        tblRegt->Cancel();
        Log(QStringLiteral("Deal import, control %1: the staged row was not stored: %2")
                .arg(control, QString::fromUtf8(e.what())));
        NoteFailedCopy(control, QString::fromUtf8(e.what()));
    }
    return false;
}

void TdmdImport::NoteFailedCopy(const QString& control, const QString& why)
{
    // A failure may only mean that another workstation was faster with this same staged row. That
    // case is kept apart, because CopyDirectRow drops the staged row after Failed but not after
    // StoredElsewhere.
    if (CopiedElsewhere(control)) {
        m_copy = StagedCopy::StoredElsewhere;
        NoteStoredElsewhere(control);
        return;
    }
    m_copy = StagedCopy::Failed;
    NoteUnstored(control, why);
}

// The staged row the last copy started from, found by its id, its control and the run that staged it.
QString TdmdImport::CopiedRowCondition()
{
    // coalesce lets a row with a null Id match the -1 that SaveStagedRow recorded for it. A plain
    // comparison with null is never true, and such a row would be counted as gone.
    return QStringLiteral("coalesce(Id, -1) = :i and Control = :c and coalesce(%1, '') = :r").arg(kImportRunColumn);
}

QVariantList TdmdImport::CopiedRowParams(const QString& control) const
{
    // The order follows the placeholders :i, :c and :r of CopiedRowCondition; the two must be
    // changed together.
    return {m_copyFrom.id, control, m_copyFrom.importRun};
}

// Both workstations copy from the one staging table, and a copy removes its staged row in the transaction that
// stores the registration: a row gone while the registrations hold its deal was stored by the other workstation.
bool TdmdImport::CopiedElsewhere(const QString& control)
{
    const int left = DbSession()
                         .SelectValue(QStringLiteral("select count(*) from RegtImport where ") + CopiedRowCondition(),
                                      CopiedRowParams(control), kyx::db::Session::dbCompany)
                         .toInt();
    // Both tests are needed: a staged row still present means that nobody took it, and a missing
    // one without a registration was removed some other way.
    return left == 0 && ControlIn(QStringLiteral("Regt"), control);
}

void TdmdImport::NoteStoredElsewhere(const QString& control)
{
    Log(QStringLiteral("Deal import, control %1: another workstation stored the deal from the staged row meanwhile.")
            .arg(control));
    // The copy and its caller can both report the same control, and the clerk should see it once.
    if (!m_storedElsewhere.contains(control))
        m_storedElsewhere << control;
}

void TdmdImport::DropCopiedRow(const QString& control)
{
    // The condition names the exact row last copied, so a row another run staged for the same
    // control stays. A failed delete is only logged and does not stop the remaining deals.
    try {
        DbSession().ExecSQL(QStringLiteral("delete from RegtImport where ") + CopiedRowCondition(),
                            CopiedRowParams(control), kyx::db::Session::dbCompany);
    } catch (const std::exception& e) {
        Log(QStringLiteral("Direct import, control %1: the staged row was not removed: %2")
                .arg(control, QString::fromUtf8(e.what())));
    }
}

// Each deal whose copy failed is told to the clerk at the end of the run.
void TdmdImport::NoteUnstored(const QString& control, const QString& why)
{
    m_unstored.append({control, why});
}

void TdmdImport::TellUnstored()
{
    // Each problem was logged as it came; the clerk is told once, after the run's transactions are committed.
    QStringList parts;
    if (!m_unstored.isEmpty()) {
        QStringList lines;
        for (const TUnstoredDeal& deal : std::as_const(m_unstored)) {
            // Trailing periods and blanks are cut because the sentence adds its own period: "disk
            // full.. " ends as "disk full."
            const QString why = QString(deal.why).remove(QRegularExpression(QStringLiteral("[.\\s]+$")));
            QString line = QStringLiteral("Control %1: %2.").arg(deal.control, why);
            // The direct road has no pick that would take a staged row up again: the row went with the failure.
            if (m_road == Road::Direct)
                line += QStringLiteral(" The deal must be requested again.");
            else if (ControlIn(QStringLiteral("RegtImport"), deal.control))
                line += QStringLiteral(" The deal stays staged, to be imported again.");
            lines << line;
        }
        parts << QStringLiteral("These deals were not stored in the registrations:\n\n") + lines.join(u'\n');
    }
    if (!m_storedElsewhere.isEmpty())
        parts << QStringLiteral("These deals were stored in the registrations at another workstation:\n\n") +
                     m_storedElsewhere.join(QStringLiteral(", "));
    // A single deal that was not stored makes the message a warning; if all were merely stored
    // elsewhere, it is plain information.
    if (!parts.isEmpty())
        MessageDlg(parts.join(QStringLiteral("\n\n")), m_unstored.isEmpty() ? mtInformation : mtWarning, mbOK);
}

bool TdmdImport::SaveXMLRecord(const QString& Control)
{
    // The empty run means that the control alone picks the row, whichever run staged it.
    return SaveStagedRow(Control, QString());
}

bool TdmdImport::LocateStaged(const QString& control, const QString& importRun)
{
    if (importRun.isEmpty())
        return tblRegtImport->Locate(QStringLiteral("Control"), control);
    // Run and control must both match, so a row staged for the same control by another request is
    // not picked up.
    return tblRegtImport->Locate(kImportRunColumn + QStringLiteral(";Control"), QVariantList{importRun, control});
}

bool TdmdImport::SaveStagedRow(const QString& Control, const QString& importRun)
{
    // The settings are read again first, since the road is taken from them and decides both the
    // replace question and the MsgInd mark.
    RefreshSettings();
    m_road = Settings().DUQImportType == QLatin1String("D") ? Road::Direct : Road::XML;
    const auto stagingOpen = OpenForTheRun(*tblRegtImport);
    const auto regtOpen = OpenForTheRun(*tblRegt);
    m_copy = StagedCopy::NoneStaged;
    // Returns true although nothing was copied; a caller that has to tell this from a stored deal
    // must look at m_copy, which stays NoneStaged.
    if (!LocateStaged(Control, importRun))
        return true;
    const Field* id = tblRegtImport->FieldByName(QStringLiteral("Id"));
    // Recorded before the copy starts: once it has failed, the row may be gone, and these values
    // are what CopiedElsewhere and DropCopiedRow search by.
    m_copyFrom = {id->IsNull() ? -1 : id->AsInteger(), tblRegtImport->FieldByName(kImportRunColumn)->AsString()};
    bool found = false;
    if (!PositionForStagedRow(Control, found)) {
        // Covers the clerk's No as well as a registration whose status forbids replacing. The
        // staged row is left for the caller to deal with.
        m_copy = StagedCopy::Declined;
        return false;
    }
    return StoreStagedRow(Control, !found);
}
