#include "admin/calendar/PimWorker.h"

#include "platform/db/Engine.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/Session.h"
#include "platform/db/SessionWorker.h"

#include <exception>

using kyx::db::Session;

namespace pim
{

TPimWorker::TPimWorker(Session& main, QObject* parent) : QObject(parent), m_main(main) {}

TPimWorker::~TPimWorker()
{
    m_worker.reset(); // no job runs on past this point: none hands anything back to a worker that is gone
}

kyx::db::SessionWorker& TPimWorker::Worker()
{
    if (!m_worker)
        m_worker = std::make_unique<kyx::db::SessionWorker>(m_main.Twin());
    return *m_worker;
}

bool TPimWorker::ServerGivenUp() const
{
    return kyx::db::ServerGivenUp(&m_main);
}

QString TPimWorker::DataFolder() const
{
    return m_main.IsOpen(Session::dbData) ? m_main.Folder(Session::dbData) : QString();
}

namespace
{

// Lets the embedded DATA file go after each job: a restore or a rebuild swaps the file in place, and a connection
// kept open between two ticks would go on reading (and storing in) the old one. The server's connection is kept.
struct ReleaseEmbeddedFiles {
    Session& session;
    ~ReleaseEmbeddedFiles()
    {
        try {
            if (!kyx::db::OnServer(session))
                session.CloseDatabase(Session::dbData);
        } catch (const std::exception& e) {
            qWarning("Reminders: %s", e.what());
        }
    }
};

} // namespace

TPimStore TPimWorker::StoreOn(Session& session, const QString& folder)
{
    if (folder.isEmpty())
        return TPimStore(nullptr); // every use says that the data folder is not open
    if (!session.IsOpen(Session::dbData))
        session.OpenDatabase(Session::dbData, folder);
    return TPimStore(&session);
}

bool TPimWorker::Load(const QString& user, const QDate& from, const QDate& to,
                      std::function<void(const QList<TAppt>&)> done)
{
    if (m_reading || ServerGivenUp())
        return false;
    m_reading = true;
    const QString folder = DataFolder();
    Worker().Run([this, folder, user, from, to, done = std::move(done)](Session& session) {
        QList<TAppt> rows;
        bool read = false;
        const ReleaseEmbeddedFiles release{session};
        try {
            rows = StoreOn(session, folder).LoadRange(user, from, to);
            read = true;
        } catch (const std::exception& e) {
            // The table is out of reach (the server stalled or went, a lock, a company change): the next tick
            // retries, and a server given up is told to the clerk by the window.
            qWarning("Reminders: %s", e.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, read, rows, done] {
                m_reading = false;
                if (read)
                    done(rows);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TPimWorker::Post(const TAppt& appt, const QString& user)
{
    const QString folder = DataFolder();
    Worker().Run([folder, appt, user](Session& session) {
        const ReleaseEmbeddedFiles release{session};
        try {
            StoreOn(session, folder).Post(appt, user);
        } catch (const std::exception& e) {
            qWarning("Reminders: %s", e.what());
        }
    });
}

} // namespace pim
