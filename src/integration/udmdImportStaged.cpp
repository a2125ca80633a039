// The staged roads of the deal-import module: a row of the staging table RegtImport into the registrations.
#include "integration/ImportMapping.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmProcess.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

using kyx::db::Field;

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
    for (Field* source : tblRegtImport->FieldList()) {
        if (source->Calculated() || source->IsNull())
            continue;
        Field* target = tblRegt->FindField(source->FieldName());
        if (target == nullptr || target->Calculated())
            continue;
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
    SetFieldFromImportText(*zipField, zipField->AsString().trimmed().left(5));
    ExplodeZipState(zip, state);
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
    if (m_road == Road::Direct)
        return CheckForOverWrite(control);
    tblRegt->Edit();
    return true;
}

void TdmdImport::ExplodeStagedRow()
{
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
        if (PostImported(control, inserting, [this] { tblRegtImport->Delete(); }))
            return true;
        NoteUnstored(control, QStringLiteral("another workstation stored a registration with this control number "
                                             "meanwhile, and it was left as stored there"));
    } catch (const std::exception& e) {
        tblRegt->Cancel();
        Log(QStringLiteral("Deal import, control %1: the staged row was not stored: %2")
                .arg(control, QString::fromUtf8(e.what())));
        NoteUnstored(control, QString::fromUtf8(e.what()));
    }
    return false;
}

// A deal whose copy failed keeps its staged row, so that it can be imported again; the clerk is told at the end
// of the run.
void TdmdImport::NoteUnstored(const QString& control, const QString& why)
{
    m_unstored.append({control, why});
}

bool TdmdImport::Unstored(const QString& control) const
{
    return std::any_of(m_unstored.begin(), m_unstored.end(),
                       [&control](const TUnstoredDeal& deal) { return deal.control == control; });
}

void TdmdImport::TellUnstored()
{
    if (m_unstored.isEmpty())
        return;
    // Each problem was logged as it came; the clerk is told once, after the run's transactions are committed.
    QStringList lines;
    for (const TUnstoredDeal& deal : std::as_const(m_unstored)) {
        const QString why = QString(deal.why).remove(QRegularExpression(QStringLiteral("[.\\s]+$")));
        QString line = QStringLiteral("Control %1: %2.").arg(deal.control, why);
        if (ControlIn(QStringLiteral("RegtImport"), deal.control))
            line += QStringLiteral(" The deal stays staged, to be imported again.");
        lines << line;
    }
    MessageDlg(QStringLiteral("These deals were not stored in the registrations:\n\n") + lines.join(u'\n'),
               mtWarning, mbOK);
}

bool TdmdImport::SaveXMLRecord(const QString& Control)
{
    return SaveStagedRow(Control, -1);
}

bool TdmdImport::LocateStaged(const QString& control, int stagedId)
{
    if (stagedId < 0)
        return tblRegtImport->Locate(QStringLiteral("Control"), control);
    return tblRegtImport->Locate(QStringLiteral("Id;Control"), QVariantList{stagedId, control});
}

bool TdmdImport::SaveStagedRow(const QString& Control, int stagedId)
{
    RefreshSettings();
    m_road = Settings().DUQImportType == QLatin1String("D") ? Road::Direct : Road::XML;
    const auto stagingOpen = OpenForTheRun(*tblRegtImport);
    const auto regtOpen = OpenForTheRun(*tblRegt);
    if (!LocateStaged(Control, stagedId))
        return true;
    bool found = false;
    if (!PositionForStagedRow(Control, found))
        return false;
    return StoreStagedRow(Control, !found);
}
