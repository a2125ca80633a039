#pragma once
// The client of the maker's user-agreement service (contract in UserAgreementContract.h): the envelope is
// built by hand, posted through the network module (HttpPost.h) on a worker thread with a time-out, and the
// answer read with libxml2.
// An answer that cannot be had (no address, nothing listening, no answer in time, a SOAP fault, an answer
// without its result) is a failure with its reason, never a result text.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kyx
{

struct UserAgreementConfig {
    QString address;       // the service's address; empty: not configured
    int timeoutMs = 30000; // for the whole exchange
};

// A text answer (Read, CreateEx).
struct UserAgreementText {
    bool ok = false;
    QString text;  // the result text when ok
    QString error; // why not, when not ok
};

// The SelectEx answer: the Results text and one property map per listed acceptance.
struct UserAgreementSelection {
    bool ok = false;
    QString results;
    QList<QHash<QString, QString>> items;
    QString error;
};

class UserAgreementSoap
{
public:
    explicit UserAgreementSoap(UserAgreementConfig config) : m_config(std::move(config)) {}

    // Parameters in the contract's order (see ParameterNames).
    UserAgreementText Read(const QStringList& values) const;
    UserAgreementText CreateEx(const QStringList& values) const;
    UserAgreementSelection SelectEx(const QStringList& values) const;

    // The request envelope of one operation (values in parameter order).
    static QByteArray Envelope(const QString& operation, const QStringList& values);
    // Reading an answer body.
    static UserAgreementText ParseText(const QString& operation, const QByteArray& body);
    static UserAgreementSelection ParseSelection(const QByteArray& body);

private:
    // The answer body of one exchange, or the reason there is none.
    bool Post(const QString& operation, const QStringList& values, QByteArray& body, QString& error) const;
    UserAgreementText CallText(const QString& operation, const QStringList& values) const;

    UserAgreementConfig m_config;
};

} // namespace kyx
