#pragma once
// The suites' private server leaves its files unsynced; an installation's server, like the embedded files beside it,
// writes each commit to disk before it answers. A figure of the server is taken on a server set up as an
// installation runs it, so that it compares with the files at the same durability.
#include "support/PgTestCluster.h"

#include <QStringList>
#include <QThread>
#include <stdexcept>

namespace kyxbench
{

// Turns fsync, full page writes and synchronous commit on, and waits until the server says so; throws when it
// will not.
inline void MakeDurable(const kyxtest::PgTestCluster& cluster)
{
    QString reason;
    if (!cluster.Sql(QStringLiteral("postgres"),
                     QStringLiteral("ALTER SYSTEM SET fsync = on; ALTER SYSTEM SET full_page_writes = on; "
                                    "ALTER SYSTEM SET synchronous_commit = on; SELECT pg_reload_conf();"),
                     nullptr, &reason))
        throw std::runtime_error("the server's settings: " + reason.toStdString());
    // The server takes the settings up a moment after the reload's signal.
    const QStringList on{QStringLiteral("on"), QStringLiteral("on"), QStringLiteral("on")};
    QString shown;
    for (int tries = 0; tries < 50 && shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts) != on; ++tries) {
        if (tries > 0)
            QThread::msleep(100);
        if (!cluster.Sql(QStringLiteral("postgres"),
                         QStringLiteral("SHOW fsync; SHOW full_page_writes; SHOW synchronous_commit;"), &shown,
                         &reason))
            throw std::runtime_error("the server's settings: " + reason.toStdString());
    }
    if (shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts) != on)
        throw std::runtime_error("the server would not write its commits durably: " + shown.toStdString());
}

} // namespace kyxbench
