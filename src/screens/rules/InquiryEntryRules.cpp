/*
 * Works out an inquiry's registration control number, its printable requestor and what leaves the
 * edit list, with lookups passed in as callbacks that may be unset.
 */
#include "screens/rules/InquiryEntryRules.h"

QString TransferRequestor(const TTransferContext& c)
{
    if (c.option.trimmed().isEmpty() || c.option == QLatin1String("N"))
        return {};
    if (!c.requestor.isEmpty())
        return c.requestor;
    // A held number was returned above, so nextControl runs only for a row without one.
    if (c.automatic)
        return c.nextControl ? c.nextControl() : QString();
    if (c.reference.isEmpty() || (c.controlUsed && c.controlUsed(c.reference)))
        return {};
    return c.reference;
}

QList<QPair<QString, QString>> PrintableRequestor(const TRequestorCompany& company)
{
    return {{QStringLiteral("Request"), company.name},
            {QStringLiteral("InsName"), company.address1},
            {QStringLiteral("InsPolicy"), company.address2},
            {QStringLiteral("Lien4Status"), company.zip},
            {QStringLiteral("InsStatus"), company.city}};
}

QStringList LeavingAfterTransmit(const QStringList& returned, const std::function<bool(const QString&)>& stillCurrent)
{
    QStringList leaving;
    // Without a callback nothing counts as current, so each returned reference leaves.
    for (const QString& reference : returned)
        if (!stillCurrent || !stillCurrent(reference))
            leaving << reference;
    return leaving;
}
