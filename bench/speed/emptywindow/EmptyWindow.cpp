// The baseline of the start figure: a Qt program that shows one empty window and ends. It says so on stderr
// the moment the window shows, as the program's log-on does, so that both starts are timed the same way.
#include <QApplication>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(400, 300);
    window.show();
    std::fputs("shown\n", stderr);
    std::fflush(stderr);
    return 0;
}
