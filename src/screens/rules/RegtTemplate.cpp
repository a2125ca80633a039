/*
 * Copies the recurring values of a deal into a named template row, creating the row or overwriting
 * the one of that name. SaveRegtTemplate settles refusal, name and overwriting first, then brings
 * the row into edit or append state, and CopyAllowed fills it before the post. What is copied is
 * decided by the list in RegtTemplateColumns alone, so a new deal column stays out of templates
 * until it is added there.
 */
#include "screens/rules/RegtTemplate.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "processing/codec/DatasetFields.h"

const QStringList& RegtTemplateColumns()
{
    // Neither Id nor DefaultName may be listed: CopyAllowed runs after the key is set and would
    // overwrite it with the deal's value.
    static const QStringList columns{
        // the deal and its plate
        QStringLiteral("VehColor"), QStringLiteral("PlateTagCode"), QStringLiteral("PlateType"),
        QStringLiteral("PlateEmissionCode"), QStringLiteral("VehTransmissionType"),
        // vehicle classes and title brand inspection numbers of the dealer's station
        QStringLiteral("VehFuel"), QStringLiteral("VehicleStatus"), QStringLiteral("VehCond"), QStringLiteral("VehMake"),
        QStringLiteral("VehBody"), QStringLiteral("VehOdomStatus"), QStringLiteral("OwnCheck"),
        QStringLiteral("VehPrevTitleNum"), QStringLiteral("OwnLocState"), QStringLiteral("Own1TimeZIP"),
        QStringLiteral("Own2Character"), QStringLiteral("InsAgentPhone"),
        // kinds of owners and lessees (not who they are)
        QStringLiteral("OwnNames"), QStringLiteral("Own1Type"), QStringLiteral("Own2Type"), QStringLiteral("OwnConnect"),
        QStringLiteral("RetiredCode"), QStringLiteral("Lease1Sex"), QStringLiteral("LeaseNames"),
        QStringLiteral("LeaseNameType"), QStringLiteral("Lease2NameType"), QStringLiteral("LeaseMail"),
        // the usual insurer
        QStringLiteral("InsAgent"), QStringLiteral("InsCode"),
        // the usual lienholders
        QStringLiteral("LienNames"), QStringLiteral("LienCheck"), QStringLiteral("Lien1FirstName"),
        QStringLiteral("Lien1LastName"), QStringLiteral("Lien1Address"), QStringLiteral("LienA1MiddleName"),
        QStringLiteral("Lien1City"), QStringLiteral("Lien1State"), QStringLiteral("Lien1ZIP"),
        QStringLiteral("Lien2FirstName"), QStringLiteral("Lien2LastName"), QStringLiteral("Lien2Address"),
        QStringLiteral("LienA2MiddleName"), QStringLiteral("Lien2City"), QStringLiteral("Lien2State"),
        QStringLiteral("Lien2ZIP"),
        // tax exemption kind and the standing fees
        QStringLiteral("Tax"), QStringLiteral("ExemptCode"), QStringLiteral("TitleFee"), QStringLiteral("Fee3"),
        QStringLiteral("Fee4"), QStringLiteral("Fee5"), QStringLiteral("Fee6"),
    };
    return columns;
}

namespace
{
void CopyAllowed(kyx::db::Dataset& regt, kyx::db::Dataset& templates)
{
    kyx::TDatasetFields from(regt);
    kyx::TDatasetFields to(templates);
    for (const QString& column : RegtTemplateColumns()) {
        // A column that either table lacks is skipped without a message, so the two tables need
        // not have the same layout.
        if (from.hasField(column) && to.hasField(column))
            to.setText(column, from.text(column));
    }
}
} // namespace

TTemplateSave SaveRegtTemplate(kyx::db::Dataset& regt, kyx::db::Dataset& templates, const QString& name,
                               const TTemplateSaveHooks& hooks)
{
    if (kyx::TDatasetFields(regt).text(QStringLiteral("PlateTagCode")) == u"MA")
        return TTemplateSave::Refused;
    // The key is trimmed and upper-cased before the search, so " fleet " and "Fleet" both mean the
    // template FLEET.
    const QString key = name.trimmed().toUpper();
    if (key.isEmpty())
        return TTemplateSave::NoName;
    regt.CheckBrowseMode();
    const bool exists = templates.Locate(QStringLiteral("DefaultName"), key);
    if (exists) {
        // A missing ConfirmOverwrite hook counts as a no. The question comes before Edit, so a
        // declined save leaves the existing row out of edit state.
        if (!hooks.ConfirmOverwrite || !hooks.ConfirmOverwrite())
            return TTemplateSave::Declined;
        templates.Edit();
        // An overwritten template forgets what the old deal left in it.
        for (kyx::db::Field* f : templates.FieldList()) {
            // Id and DefaultName identify the row and CopyAllowed does not write them, so clearing
            // them would lose the template's key.
            if (f->FieldName().compare(u"Id", Qt::CaseInsensitive) != 0 &&
                f->FieldName().compare(u"DefaultName", Qt::CaseInsensitive) != 0)
                f->Clear();
        }
    } else {
        templates.Append();
        kyx::TDatasetFields t(templates);
        if (hooks.NextId)
            t.setText(QStringLiteral("Id"), QString::number(hooks.NextId()));
        t.setText(QStringLiteral("DefaultName"), key);
    }
    // This has to follow the clearing loop above, which would otherwise empty the values just
    // copied.
    CopyAllowed(regt, templates);
    templates.Post();
    return exists ? TTemplateSave::Overwritten : TTemplateSave::Saved;
}
