#pragma once
// The simulated web services of the maker (see README.md, "Web services"): a small HTTP/1.1 server on the
// loopback interface answering the six calls of the web-service library, and a control call that makes it
// misbehave on purpose for the tests.
#include "SimHttpPeer.h"

#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

namespace kyx::vin
{
class VpicDatabase;
struct VpicVehicle;
}

namespace hostsim
{

struct WebReply {
    int status = 200;
    QByteArray body; // JSON for 200
    int delayMs = 0;
    bool drop = false;
};

class SimWeb : public SimHttpPeer
{
    Q_OBJECT
public:
    // ticketHolder: the user ("CMF/USER") the host issued a ticket to in this run, empty when it never issued it;
    // vpicPath: the VIN data (empty: default place).
    SimWeb(std::function<QString(const QString&)> ticketHolder, const QString& vpicPath, QObject* parent = nullptr);
    ~SimWeb() override;

    void setQuiet(bool quiet) { m_quiet = quiet; }

    // One call by name with its form fields (what the HTTP side hands over).
    WebReply answer(const QString& call, const QUrlQuery& form);

private:
    struct Fault {
        QString mode; // down, expire, ineffective, authfail, garbage, late, drop
        int count = 0;
        int delayMs = 3000;
    };
    void handle(QTcpSocket* socket, const SimHttpRequest& request) override;
    void answerLater(QTcpSocket* socket, const WebReply& reply);
    QString takeFault();
    WebReply control(const QUrlQuery& form);
    static std::optional<WebReply> brokenReply(const QString& fault);
    static bool isJofCall(const QString& call);
    static bool isTicketHolder(const QString& holder, const QUrlQuery& form);
    static QJsonObject ticketRefusal(const QString& call, const QString& fault);
    QByteArray serviceAnswer(const QString& call, const QUrlQuery& form, const QString& fault);
    QString ownAddress() const;
    static QByteArray jexPostRnRAnswer(const QString& request);
    static QByteArray duqDealImportAnswer(const QString& dealIdsOrStockNumbers);
    QByteArray jofSessionAnswer() const;
    QJsonObject vinDecode(const QUrlQuery& form) const;
    static void addDecodedVehicle(QJsonObject& f, const kyx::vin::VpicVehicle& v, const QString& vehicleType);
    void log(const QString& line) const;

    std::function<QString(const QString&)> m_ticketHolder;
    std::unique_ptr<kyx::vin::VpicDatabase> m_vpic;
    QString m_vpicPath;
    Fault m_fault;
    Fault m_current;
    bool m_quiet = false;
};

} // namespace hostsim
