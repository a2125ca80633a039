/*
 * Sets up the calendar tests: a scratch folder with empty appointment tables, a fixed clock and a
 * workstation signed on as ANN. A Workstation joins a session, store, schedule model, reminder
 * list and alarm, so several can share one folder as separate clerks or as a restarted program.
 * Tests add rows through stored(), run the alarm's check by hand and read the result from the
 * reminder list or, with column(), straight from the table.
 */
#pragma once
// A DATA folder holding the shipped Appointment tables, one session on it, and the program's clock set.
#include "admin/calendar/PimAlarm.h"
#include "Lib/dictionary/DDCsv.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "support/FieldCsvDictionary.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace caltest
{

// The tables are built from the program's own field list, so the tests run on the same fields and
// indexes as the program. The function must return void because the ASSERT macros leave it with a
// bare return.
inline void createAppointmentTables(kyx::db::Session& session)
{
    const TDDCsvFile csv = DDReadCsvFile(kyxtest::programDir() + QStringLiteral("/ddFields.csv"));
    ASSERT_TRUE(csv.Error.isEmpty()) << csv.Error.toStdString();
    const TDDDictionary dictionary = kyxtest::dictionaryFromFieldCsv(csv);
    for (const char* table : {"Appointment", "ApptDismissed"}) {
        const TDDTableLayout layout = dictionary.Layout(QString::fromLatin1(table), QString());
        ASSERT_FALSE(layout.IsEmpty()) << table;
        kyx::db::CreateTable(session, kyx::db::Session::dbData, QString::fromLatin1(table) + QStringLiteral(".db"),
                             layout.Fields, layout.Indexes);
    }
}

// One workstation's view of the shared folder: its own session over the same file.
struct Workstation {
    // Members are built in the order they are declared, and each is handed the ones before it, so
    // that order must not change. The database is opened before the alarm is given its user.
    explicit Workstation(const QString& folder, const QString& user)
        : session(std::make_unique<kyx::db::Session>()), store(session.get()), model(store), reminders(model),
          alarm(model, reminders)
    {
        session->OpenDatabase(kyx::db::Session::dbData, folder);
        alarm.InitializeAlarm(user);
    }
    std::unique_ptr<kyx::db::Session> session;
    pim::TPimStore store;
    pim::TScheduleModel model;
    pim::TReminderList reminders;
    pim::TPimAlarm alarm;
};

class CalendarTest : public ::testing::Test
{
protected:
    // Declared before ws and so destroyed after it: the session on the files is gone before the
    // folder is.
    kyxtest::ScratchDir dir;
    kyxtest::FixedClock clock; // 2031-06-17 10:15:30
    std::unique_ptr<Workstation> ws;

    void SetUp() override
    {
        // Used only to create the tables. The workstation opens its own session on the same
        // folder.
        kyx::db::Session setup;
        setup.OpenDatabase(kyx::db::Session::dbData, dir.path());
        createAppointmentTables(setup);
        ws = std::make_unique<Workstation>(dir.path(), QStringLiteral("ANN"));
    }

    QDateTime at(int day, int hour, int minute = 0) const { return QDateTime(QDate(2031, 6, day), QTime(hour, minute)); }

    // A stored appointment of user (the signed-on clerk when empty).
    pim::TAppt stored(const QDateTime& start, const QDateTime& end, const QString& user = {}, int advance = 15,
                      bool alarm = true)
    {
        // This road goes through the model, so ws knows the appointment at once. The road below
        // writes to the store only, and the row reaches a model when that model reads the table.
        if (user.isEmpty())
            return ws->model.CreateAppt(QStringLiteral("CALL DEALER"), start, end, advance, alarm, true);
        // Another clerk's row (or a broadcast one) as that clerk's workstation stores it.
        pim::TAppt a;
        a.KeyId = pim::TPimStore::NewKeyId();
        a.UserId = user;
        a.Start = start;
        a.End = end;
        a.Description = QStringLiteral("CALL DEALER");
        a.AlarmAdvance = advance;
        a.AlarmEnabled = alarm;
        ws->store.Post(a, user);
        return a;
    }

    QString column(const QString& sql, const QList<QVariant>& params = {})
    {
        // The value comes back as text, so counts and flags are compared with strings such as "1".
        return ws->session->SelectValue(sql, params, kyx::db::Session::dbData).toString();
    }
};

} // namespace caltest
