#pragma once
// A workstation's session on a test server with a table of deal ids: what the suites on a server that goes away,
// stalls or comes back open and count.
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/pg/PgEngine.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

namespace kyxtest
{

class PgDealsFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    std::unique_ptr<kyx::db::Session> Open(const kyx::db::PgConnectionOptions& options) const
    {
        QDir(dir.path()).mkpath(QStringLiteral("DATA"));
        auto session = std::make_unique<kyx::db::Session>(std::make_unique<kyx::db::PgEngine>(options));
        session->OpenDatabase(kyx::db::Session::dbData, dir.filePath(QStringLiteral("DATA")));
        return session;
    }

    static QStringList Ids(kyx::db::Session& s)
    {
        QStringList ids;
        kyx::db::Statement rows(s, QStringLiteral("select Id from Deals order by Id"));
        while (rows.Step())
            ids << rows.Column(0).toString();
        return ids;
    }

    static void Insert(kyx::db::Session& s, int id)
    {
        s.ExecSQL(QStringLiteral("insert into Deals (Id) values (:Id)"), {id});
    }
};

} // namespace kyxtest
