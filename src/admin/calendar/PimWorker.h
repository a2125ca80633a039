#pragma once
// The reminders' database work off the window's thread: the alarm's reads of the clerk's appointments and its
// stores of a dismissal run on a worker with a connection of its own (a twin of the window's session, on the same
// DATA folder), so that a server that stalls keeps the worker waiting, never the window. A read's rows come back
// to the thread that asked, through its event loop.
#include "admin/calendar/PimStore.h"

#include <QObject>
#include <functional>
#include <memory>

namespace kyx::db
{
class Session;
class SessionWorker;
} // namespace kyx::db

namespace pim
{

class TPimWorker : public QObject
{
    Q_OBJECT
public:
    // main: the window's session; the worker opens the DATA folder main has open on a session of its own.
    explicit TPimWorker(kyx::db::Session& main, QObject* parent = nullptr);
    ~TPimWorker() override;

    // Reads the appointments of user overlapping the days; `done` gets them on this object's thread. Nothing is
    // started (false) while a read is under way (a server that stalls holds it up to its answer limit: the ticks
    // meanwhile are not stacked up) or while the server is given up (the ticks skip until it answers again). A
    // read that fails calls nothing; the next one may be started.
    bool Load(const QString& user, const QDate& from, const QDate& to, std::function<void(const QList<TAppt>&)> done);
    // Stores the appointment after what was handed over before; while the server is given up it waits for it.
    void Post(const TAppt& appt, const QString& user);

    bool Reading() const { return m_reading; }
    bool ServerGivenUp() const;

private:
    kyx::db::SessionWorker& Worker();
    // The DATA folder the window's session has open (empty: none).
    QString DataFolder() const;
    // Runs on the worker: the store on the worker's session, DATA opened on it first.
    static TPimStore StoreOn(kyx::db::Session& session, const QString& folder);

    kyx::db::Session& m_main;
    std::unique_ptr<kyx::db::SessionWorker> m_worker;
    bool m_reading = false;
};

} // namespace pim
