#pragma once
// The wire contract of the maker's user-agreement service, kept in one place for the client and the simulator.
// SOAP 1.1, document style, utf-8. A request's body holds one element named after the operation, in the
// service's namespace, with the parameters as child elements in the order below; the answer's body holds
// "<operation>Response" with "<operation>Result". Read and CreateEx answer a text; SelectEx answers a
// ListAgreement of UserAgreementCreateRequest items and a Results text.
#include <QString>
#include <QStringList>

namespace kyx::uaws
{

inline const QString Namespace = QStringLiteral("XOQ.UA.WebServices");
inline const QString SoapEnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString Success = QStringLiteral("SUCCESS");

inline QString SoapAction(const QString& operation)
{
    return Namespace + u'/' + operation;
}
inline QString ResponseElement(const QString& operation)
{
    return operation + QStringLiteral("Response");
}
inline QString ResultElement(const QString& operation)
{
    return operation + QStringLiteral("Result");
}

inline const QString OpRead = QStringLiteral("Read");
inline const QString OpCreateEx = QStringLiteral("CreateEx");
inline const QString OpSelectEx = QStringLiteral("SelectEx");

// The parameter names of each operation, in the service's order.
inline QStringList ParameterNames(const QString& operation)
{
    if (operation == OpSelectEx)
        return {QStringLiteral("jurisdiction"), QStringLiteral("userId"),     QStringLiteral("cmf"),
                QStringLiteral("hardwareId"),   QStringLiteral("contractrevision"), QStringLiteral("begindate"),
                QStringLiteral("enddate")};
    QStringList names{QStringLiteral("jurisdiction"), QStringLiteral("userId"),       QStringLiteral("cmf"),
                      QStringLiteral("hardwareId"),   QStringLiteral("contractName"), QStringLiteral("contractRevision")};
    if (operation == OpCreateEx)
        names << QStringLiteral("username") << QStringLiteral("din") << QStringLiteral("contractDate");
    return names;
}

inline const QString ListElement = QStringLiteral("ListAgreement");
inline const QString ItemElement = QStringLiteral("UserAgreementCreateRequest");
inline const QString ResultsElement = QStringLiteral("Results");

// The properties of one listed acceptance.
inline QStringList ItemProperties()
{
    return {QStringLiteral("UserId"),     QStringLiteral("Jurisdiction"),     QStringLiteral("CMF"),
            QStringLiteral("HardwareId"), QStringLiteral("ContractName"),     QStringLiteral("ContractRevision"),
            QStringLiteral("ContractDate"), QStringLiteral("UserName"),       QStringLiteral("DIN")};
}

} // namespace kyx::uaws
