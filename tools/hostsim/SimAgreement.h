#pragma once
// The simulated user-agreement service (see README.md, "User-agreement service"): a SOAP 1.1 endpoint on the
// loopback interface speaking the contract of platform/pelkrin/UserAgreementContract.h. It keeps the
// acceptances of this run per user and contract: Read answers "SUCCESS" only for an acceptance it recorded,
// CreateEx records one (a blank user name is refused), SelectEx lists them. A request it cannot read, or whose
// SOAPAction does not name its operation, is answered with a SOAP fault.
#include "SimHttpPeer.h"

#include <QDate>
#include <QHash>
#include <QList>

namespace hostsim
{

class SimAgreement : public SimHttpPeer
{
    Q_OBJECT
public:
    explicit SimAgreement(QObject* parent = nullptr);

    void setLogFile(const QString& path) { m_logFile = path; }

    // The answer envelope to one request (HTTP status in *status).
    QByteArray answer(const QByteArray& soapAction, const QByteArray& request, int* status);

private:
    struct Acceptance {
        QHash<QString, QString> values; // the CreateEx parameters by name
    };
    void handle(QTcpSocket* socket, const SimHttpRequest& request) override;
    QByteArray read(const QHash<QString, QString>& p) const;
    QByteArray create(const QHash<QString, QString>& p);
    QByteArray select(const QHash<QString, QString>& p) const;
    void note(const QString& line) const;

    QList<Acceptance> m_acceptances;
    QString m_logFile;
};

} // namespace hostsim
