#pragma once
// The maker's user-agreement service as the program uses it: the confidentiality agreement every user accepts
// once a year at log-on, and the opt-in agreement of the NMVTIS reports. The address lies in "UAWS.ini" beside
// the program, section "URL", key "PROD" for the host library's production region and "TEST" for every other.
// A call that cannot be made shows its caller's warning; it never counts as accepted or recorded.
#include "framework/cServices.h"
#include "platform/pelkrin/UserAgreementSoap.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

inline const QString UAWS_INI_FILE = QStringLiteral("UAWS.ini");
inline const QString NMVTIS_CONTRACT_NAME = QStringLiteral("NMVTIS Inquiry2");
inline const QString NMVTIS_CONTRACT_REVISION = QStringLiteral("3.0");
inline const QString CONFID_AGREEMENT_WARNING =
    QStringLiteral("User agreement web service failed. Please check your internet connection.");
inline const QString NMVTIS_AGREEMENT_WARNING =
    QStringLiteral("NMVTIS agreement web service failed. Please check your internet connection.");
inline const QString AGREEMENT_LIST_ERROR =
    QStringLiteral("Error : Error occurred while fetching Confidentiality Agreement Data.");

// The service's address for a region, read from the INI file at iniPath. Empty with *error set when the file
// or the key is missing or empty: a configuration error, never a fall-back to another service.
QString UserAgreementAddress(const QString& iniPath, const QString& region, QString* error);

// Who a status is asked for, or an acceptance recorded for.
struct TAgreementParty {
    QString jurisdiction, userId, cmf, hardwareId, contractName, contractRevision;
    QString userName, din; // recording only
};

class TUserAgreementService : public IAgreementLists
{
public:
    // address: the service address now, or empty with the reason; warn: shows a warning to the clerk;
    // log: notes a failure's reason in the error log.
    TUserAgreementService(std::function<QString(QString*)> address, int timeoutMs,
                          std::function<void(const QString&)> warn, std::function<void(const QString&)> log);

    // Read: the service's answer text, nullopt when it could not be asked (warning shown).
    std::optional<QString> Status(const TAgreementParty& party, const QString& warning) const;
    // CreateEx with the contract date as short date text: true only when the service answered "SUCCESS";
    // another answer is the service's refusal, given in *refusal when asked for.
    bool Record(const TAgreementParty& party, const QDate& contractDate, const QString& warning,
                QString* refusal = nullptr) const;

    std::optional<QList<TAgreementAcceptance>> confidAgreementList(const TAgreementListQuery& query,
                                                                  QString* message = nullptr) override;
    std::optional<QList<TAgreementAcceptance>> nmvtisAgreementList(const TAgreementListQuery& query,
                                                                  QString* message = nullptr) override;

    // The contract's short date text.
    static QString ShortDate(const QDate& date);

private:
    std::optional<kyx::UserAgreementSoap> Client(const QString& warning) const;
    std::optional<QList<TAgreementAcceptance>> List(const TAgreementListQuery& query, QString* message) const;

    std::function<QString(QString*)> m_address;
    int m_timeoutMs;
    std::function<void(const QString&)> m_warn, m_log;
};

// The confidentiality agreement form's road: showForm shows the form and gives the typed user name when the
// clerk accepted (nullopt: cancelled, or "No" to the question). The acceptance is recorded with today's date;
// true when the service answered "SUCCESS".
bool ProcessUserConfidAgreement(const TUserAgreementService& service, TAgreementParty party, const QDate& today,
                                const std::function<std::optional<QString>()>& showForm);
