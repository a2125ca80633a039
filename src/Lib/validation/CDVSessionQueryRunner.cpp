/*
 * Runs rule and lookup statements through the dataset layer's session. Both entry points first
 * check that the database is open, then translate the text, and take the parameter count from the
 * translation, not from the text as written. Exceptions from the session or the statement stop
 * here and become a return value with a message, as the runner interface expects.
 */
#include "Lib/validation/CDVSessionQueryRunner.h"

#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <exception>

kyx::db::Session* CDVSessionQueryRunner::Session(const QString& dbName, QString* error) const
{
    kyx::db::Session* session = m_session;
    // Only the registered databases: a name in a rule file never opens a folder of its own.
    if (!session || !session->IsOpen(dbName)) {
        if (error)
            *error = QStringLiteral("Database %1 not found").arg(dbName);
        return nullptr;
    }
    return session;
}

int CDVSessionQueryRunner::ParameterCount(const QString& dbName, const QString& sql, QString* error)
{
    kyx::db::Session* session = Session(dbName, error);
    if (!session)
        return -1;
    // Translation can throw, and callers of the interface know only -1 and a message.
    try {
        return int(session->Translate(sql, dbName).ParamNames.size());
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return -1;
    }
}

bool CDVSessionQueryRunner::Run(const QString& dbName, const QString& sql, const QStringList& params,
                                QList<QVariantList>* rows, QString* error)
{
    rows->clear();
    kyx::db::Session* session = Session(dbName, error);
    if (!session)
        return false;
    try {
        const kyx::db::TranslatedSql translated = session->Translate(sql, dbName);
        // Checked before the statement is made, so a wrong number of values runs nothing.
        if (translated.ParamNames.size() != params.size()) {
            *error = QStringLiteral("Statement has %1 parameter(s), %2 value(s) given")
                         .arg(translated.ParamNames.size())
                         .arg(params.size());
            return false;
        }
        // The translated text is what runs, since the parameter positions bound below are those of
        // the translation.
        kyx::db::Statement statement(*session, translated.Sql, dbName);
        for (int i = 0; i < params.size(); ++i)
            statement.Bind(i + 1, params.at(i));
        while (statement.Step()) {
            QVariantList row;
            for (int c = 0; c < statement.ColumnCount(); ++c)
                row << statement.Column(c);
            rows->append(row);
        }
        return true;
    } catch (const std::exception& e) {
        // An exception may come after some rows were read; they are dropped so that a part is not
        // taken for the whole result.
        rows->clear();
        *error = QString::fromUtf8(e.what());
        return false;
    }
}
