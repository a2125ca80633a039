#pragma once
// The query runner of the program: lookup lists and query rules run through the dataset
// layer's session, whose databases ("dbTbls", "dbData", "dbCompany") are schemas of one
// connection. The statement is translated as every statement of the system is (table names,
// path macros, parameters); values are bound, never put into the text.
#include "Lib/validation/CDVQueryRunner.h"

namespace kyx::db {
class Session;
}

class CDVSessionQueryRunner : public ICDVQueryRunner {
public:
    // nullptr: no database is found, every statement fails with "Database ... not found".
    explicit CDVSessionQueryRunner(kyx::db::Session* session) : m_session(session) {}

    int ParameterCount(const QString& dbName, const QString& sql, QString* error) override;
    bool Run(const QString& dbName, const QString& sql, const QStringList& params, QList<QVariantList>* rows,
             QString* error) override;

private:
    kyx::db::Session* Session(const QString& dbName, QString* error) const;

    kyx::db::Session* m_session;
};
