#pragma once
// How the lookup lists and the query rules of the validation engine run SQL against a
// database named in a profile or lookup-list file ("dbTbls", "dbData", "dbCompany", letter
// case ignored). The statement text comes from those files, which ship with the program and
// are trusted as program data; every value from a record or a file item is bound as a
// parameter, never put into the statement text.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

class ICDVQueryRunner {
public:
    virtual ~ICDVQueryRunner() = default;

    // Number of parameters of the statement; -1 with a message when it cannot be prepared.
    virtual int ParameterCount(const QString& dbName, const QString& sql, QString* error) = 0;
    // Runs the statement with the values bound to its parameters in order, each as text, and
    // returns every row. False with a message when the database is unknown, the statement
    // fails or the number of values differs from the number of parameters.
    virtual bool Run(const QString& dbName, const QString& sql, const QStringList& params, QList<QVariantList>* rows,
                     QString* error) = 0;
};

// The runner over SQLite connections as they are: each database name maps to an open
// connection (the three names may share one connection with attached schemas). The statement
// runs as written, without the dataset layer's translation.
class CDVSqlQueryRunner : public ICDVQueryRunner {
public:
    // Maps a database name (letter case ignored) to an open connection, which the caller keeps
    // open while the runner is used; nullptr leaves the name unknown.
    void AddDatabase(const QString& dbName, sqlite3* connection);

    int ParameterCount(const QString& dbName, const QString& sql, QString* error) override;
    bool Run(const QString& dbName, const QString& sql, const QStringList& params, QList<QVariantList>* rows,
             QString* error) override;

private:
    sqlite3* Connection(const QString& dbName, QString* error) const;

    QHash<QString, sqlite3*> m_connections; // folded database name -> connection
};

// Counts the parameters of an SQLite statement: each "?" and each distinct "?NNN", ":name",
// "@name" or "$name" outside string literals, quoted names and comments.
int CDVCountSqlParameters(const QString& sql);
