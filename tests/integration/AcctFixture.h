#pragma once
// A scratch company database with the accounting tables of the shipped dictionary, a field encryptor with a
// test key, and the log lines the accounting code writes.
#include "Lib/encryption/CDVEncBase.h"
#include "integration/udmdAI.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "processing/records/RecordTables.h"
#include "support/TestSupport.h"

#include <optional>

namespace accttest
{

struct AcctFixture {
    static int NextId()
    {
        static int id = 0;
        return ++id;
    }
    kyxtest::ScratchDir dir;
    // Several companies may be open at once: each needs a connection name of its own.
    kyx::db::Session session{QStringLiteral("acct-%1").arg(NextId())};
    TDDDictionary dictionary = kyxtest::shippedDictionary();
    TCDVEncBase encryptor;
    int acctInterface = aiADP;
    QString cmf = QStringLiteral("DEMO01");
    QDate today{2026, 3, 10};
    QStringList daily, errors;

    AcctFixture()
    {
        session.OpenDatabase(kyx::db::Session::dbCompany, dir.path());
        encryptor.SetKey(QByteArray(32, 'k'));
    }

    TAIEnvironment env()
    {
        TAIEnvironment e;
        e.Session = &session;
        e.Database = kyx::db::Session::dbCompany;
        e.Dictionary = &dictionary;
        e.Encryptor = &encryptor;
        e.AcctInterface = [this] { return acctInterface; };
        e.CompanyCode = [this] { return cmf; };
        e.ExportPath = kyxtest::programDir() + QStringLiteral("/EXPORT");
        e.AdpServerName = QStringLiteral("acct.example");
        e.AdpServerPassword = QStringLiteral("51694ECB28");
        e.Today = [this] { return today; };
        e.Log = [this](TLogType type, TMsgDlgType, const QString& line) {
            (type == ltError ? errors : daily) << line;
        };
        return e;
    }

    QString scalar(const QString& sql)
    {
        return session.SelectValue(sql, {}, kyx::db::Session::dbCompany).toString();
    }
    void exec(const QString& sql, const QList<QVariant>& params = {})
    {
        session.ExecSQL(sql, params, kyx::db::Session::dbCompany);
    }
    // A posting template the host can make an entry of: the header and the first line that opening the tables
    // made hold a choice each (a row holding none never travels).
    static void GiveTemplate(TdmdAI& data)
    {
        data.Open(TdmdAI::AIPostTmpltHdr);
        data.Open(TdmdAI::AIPostTmpltDtl);
        data.Update(TdmdAI::AIPostTmpltHdr, data.Rows(TdmdAI::AIPostTmpltHdr).first().RowId,
                    {{QStringLiteral("SourceCo"), 12}});
        data.Update(TdmdAI::AIPostTmpltDtl, data.Rows(TdmdAI::AIPostTmpltDtl).first().RowId,
                    {{QStringLiteral("AccountNo"), 11}});
    }
    // Every row of a table as texts, for comparing tables.
    QList<QStringList> texts(TdmdAI& data, const QString& table)
    {
        QList<QStringList> rows;
        for (const TAIRow& row : data.Rows(table)) {
            QStringList values;
            for (int c = 0; c < row.Values.size(); ++c)
                values << (data.IsPasswordColumn(table, row.Columns.at(c)) ? data.ClearPassword(row.Values.at(c))
                                                                          : row.Values.at(c).toString());
            rows << values;
        }
        return rows;
    }
};

// A second workstation of the fixture's company: a connection of its own to the same data.
struct OtherWorkstation {
    kyx::db::Session session;
    TAIEnvironment env;
    std::optional<TdmdAI> data;
    explicit OtherWorkstation(AcctFixture& f)
        : session(QStringLiteral("acct-other-%1").arg(AcctFixture::NextId())), env(f.env())
    {
        session.OpenDatabase(kyx::db::Session::dbCompany, f.dir.path());
        env.Session = &session;
        data.emplace(env);
    }
};

} // namespace accttest
