#pragma once
// A workstation's three data folders in a scratch folder, opened in one session with a short lock wait.
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace kyxtest
{

class DbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tbls = dir.file(QStringLiteral("TBLS"));
        data = dir.file(QStringLiteral("DATA"));
        company = dir.file(QStringLiteral("DATA/Company 1"));
        QDir().mkpath(tbls);
        QDir().mkpath(company);
        session = OpenWorkstation();
    }

    // A second workstation on the same folders (its own connection).
    std::unique_ptr<kyx::db::Session> OpenWorkstation()
    {
        auto s = std::make_unique<kyx::db::Session>();
        s->SetBusyTimeout(150);
        s->OpenDatabase(kyx::db::Session::dbData, data);
        s->OpenDatabase(kyx::db::Session::dbTbls, tbls);
        s->OpenDatabase(kyx::db::Session::dbCompany, company);
        return s;
    }

    // Table "People" in dbData: Id (primary), Name A20, City A20, Amount $, Born D.
    void CreatePeople(kyx::db::Session& s, const QString& database = kyx::db::Session::dbData)
    {
        using namespace kyx::db;
        CreateTable(s, database, QStringLiteral("People.db"),
                    {{QStringLiteral("Id"), ftInteger, 0, true},
                     {QStringLiteral("Name"), ftString, 20, false},
                     {QStringLiteral("City"), ftString, 20, false},
                     {QStringLiteral("Amount"), ftCurrency, 0, false},
                     {QStringLiteral("Born"), ftDate, 0, false}},
                    {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
                     {QStringLiteral("ByName"), QStringLiteral("Name"), ixCaseInsensitive}});
    }

    void AddPerson(kyx::db::Session& s, int id, const QString& name, const QString& city, qint64 amountRaw = 0)
    {
        s.ExecSQL(QStringLiteral("insert into People.db (Id, Name, City, Amount) values (:Id, :Name, :City, :Amount)"),
                  {id, name, city.isEmpty() ? QVariant() : QVariant(city), amountRaw}, kyx::db::Session::dbData);
    }

    // Table "People" in dbData holding the first count of Ann (Id 1, York), Bob (2, Erie) and Cy (3, York).
    void CreateSamplePeople(int count)
    {
        static const struct {
            const char* name;
            const char* city;
            qint64 amountRaw;
        } people[] = {{"Ann", "York", 100000}, {"Bob", "Erie", 25000}, {"Cy", "York", 1}};
        CreatePeople(*session);
        for (int i = 0; i < count; ++i)
            AddPerson(*session, i + 1, QString::fromLatin1(people[i].name), QString::fromLatin1(people[i].city),
                      people[i].amountRaw);
    }

    ScratchDir dir;
    QString tbls, data, company;
    std::unique_ptr<kyx::db::Session> session;
};

} // namespace kyxtest
