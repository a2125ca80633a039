// Runs the single-instance check as a program of its own would, for the two-process test.
// Usage: kyx_single_instance_probe <folder> <title> [wait-ms [stay]]
// Prints "SECOND" and ends with 3 when another instance runs; otherwise prints "FIRST", then waits for an
// activation request and prints "ACTIVATED <title>" (exit 0, or going on with "stay"), or ends with 4 after
// wait-ms.
#include "framework/CPrevn32.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString title = args.at(2);
    if (DoIExistIn(args.at(1), title, title)) {
        std::fputs("SECOND\n", stdout);
        return 3;
    }
    const bool stay = args.size() > 4 && args.at(4) == QLatin1String("stay");
    QObject::connect(TInstanceChannel::Current(), &TInstanceChannel::activationRequested, &app,
                     [&app, stay](const QString& windowTitle) {
                         std::printf("ACTIVATED %s\n", qPrintable(windowTitle));
                         std::fflush(stdout);
                         if (!stay)
                             app.exit(0);
                     });
    std::fputs("FIRST\n", stdout);
    std::fflush(stdout);
    QTimer::singleShot(args.size() > 3 ? args.at(3).toInt() : 20000, &app, [&app] { app.exit(4); });
    return app.exec();
}
