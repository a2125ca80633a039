#include "Lib/dictionary/DDFolderDatabase.h"

#include "platform/db/Session.h"

#include <QDir>
#include <QFileInfo>

TDDFolderDatabase::TDDFolderDatabase(kyx::db::Session& session, const QString& folder) : m_session(session)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    // The same spelling is the same folder; only another spelling needs the file system to tell (a link, a case).
    bool wasOpen = false;
    const QStringList names = session.DatabaseNames();
    for (const QString& name : names)
        wasOpen = wasOpen || QDir::cleanPath(QDir::fromNativeSeparators(session.Folder(name))) == clean;
    for (const QString& name : names)
        wasOpen = wasOpen || QFileInfo(session.Folder(name)) == QFileInfo(clean);
    m_name = session.ResolveDatabase(clean);
    m_opened = !wasOpen && session.Schema(m_name) != QLatin1String("main");
}

TDDFolderDatabase::~TDDFolderDatabase()
{
    if (!m_opened)
        return;
    try {
        m_session.CloseDatabase(m_name);
    } catch (...) {
        // still attached (a statement is open); the next use of the folder takes it as it is
    }
}
