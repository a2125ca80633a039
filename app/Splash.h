#pragma once
// The splash screen of the start and its rule.
#include <QPointer>
#include <QSplashScreen>
#include <QStringList>
#include <QTimer>

// No splash only when the first argument is exactly "AUTO" and the program is not set to load with the
// desktop session; arguments as QCoreApplication::arguments() gives them (the program first).
bool SplashWanted(const QStringList& arguments, bool loadWithWindows);

// "Loading" and the product's long name, with the version. Once a second it looks whether the given main
// window shows, and then hides itself; it never waits for the window itself, so nothing posted while the
// program starts is handled before the event loop runs.
class TSplashDialog : public QSplashScreen
{
public:
    TSplashDialog(const QString& productLongName, const QString& version);
    QString Caption() const { return m_caption; }
    void CloseWhenShowing(QWidget* mainWindow);

private:
    QString m_caption;
    QTimer m_timer;
    QPointer<QWidget> m_main;
};
