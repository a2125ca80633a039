#pragma once
// The inquiry screen's rules without a display: the registration control number a transfer option asks for,
// the requestor a printable inquiry takes from the company, and which
// inquiries leave the edit list after a transmission.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

struct TTransferContext {
    QString option;    // TransferOption
    QString requestor; // the registration control number the row holds (Requestor)
    QString reference; // the inquiry's own number
    bool automatic = false; // the company numbers registrations automatically
    std::function<QString()> nextControl; // the company's next registration control number
    std::function<bool(const QString&)> controlUsed; // a registration holds the number
};
// Requestor after a change of the transfer option: cleared for "N" or no option; otherwise a value it holds
// stays, an empty one takes the company's next number (automatic) or the inquiry's own reference when no
// registration holds it (left empty when one does).
QString TransferRequestor(const TTransferContext& context);

struct TRequestorCompany {
    QString name, address1, address2, zip, city;
};
// The columns a printable inquiry fills, in the order they are written (ZIP before city, so that the
// city the company gives wins over the one the ZIP brings).
QList<QPair<QString, QString>> PrintableRequestor(const TRequestorCompany& company);

// After a transmission: the inquiries that leave the edit list. Of the references the send returned, only
// those the host accepted, i.e. no longer among the current inquiries; every other stays for the clerk.
QStringList LeavingAfterTransmit(const QStringList& returned, const std::function<bool(const QString&)>& stillCurrent);
