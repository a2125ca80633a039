// A backing-up program of its own for the work-folder suite: it backs up a data root through the work of the
// Backup window and the daily pass and, at the chosen point, dies at once (as a killed program does: nothing of
// its own clears up) or waits for a line on its input before it goes on.
//   kyx_backup_child <data root> <archive> copied|compressing die|wait
#include "admin/backup/uBackupRestore.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace
{
class StopAt : public IBackupProgress
{
public:
    StopAt(QString point, bool die) : m_point(std::move(point)), m_die(die) {}
    void Begin(bool, const QString&) override {}
    void Member(const QString&, int index, int count) override
    {
        if (m_point == QLatin1String("copied") && index == count)
            Reached(); // every database is copied into the work folder
    }
    void Written(double share) override
    {
        if (m_point == QLatin1String("compressing") && share > 0 && share < 1)
            Reached(); // the archive is part-written beside its target
    }
    void End() override {}

private:
    void Reached()
    {
        if (m_reached)
            return;
        m_reached = true;
        std::printf("at %s\n", qPrintable(m_point));
        std::fflush(stdout);
        if (m_die)
            ::kill(::getpid(), SIGKILL);
        std::string line;
        std::getline(std::cin, line);
    }
    QString m_point;
    bool m_die;
    bool m_reached = false;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    TAdminEnvironment env;
    env.KillAll = env.CloseData = env.ReopenData = [] { return true; };
    const TBackupScope scope{args[1], args[1] + QStringLiteral("/DATA/Company 1"), 1};
    TBackupRestore work(env, scope);
    StopAt stop(args[3], args[4] == QLatin1String("die"));
    work.SetProgress(&stop);
    const TAdminResult result = work.DoBackup(args[2]);
    std::printf("%s\n", qPrintable(result.Ok ? QStringLiteral("done") : result.Message));
    return result.Ok ? 0 : 1;
}
