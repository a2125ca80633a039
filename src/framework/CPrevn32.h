#pragma once
// The single-instance check. The first process of a user with a given name holds a lock and a local socket
// named after it; a later process with the same name finds the lock, asks the first one (through the socket)
// to bring its window forward, and is told to end. The later process writes no file on the way.
#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class TInstanceLock;

// The first instance's side: lives for the rest of the process once DoIExist returned false.
class TInstanceChannel : public QObject
{
    Q_OBJECT
public:
    // The channel of this process; nullptr while this process is not (or no longer) the first instance.
    static TInstanceChannel* Current();
    ~TInstanceChannel() override;

signals:
    // Another start asked for the window with this caption to come forward. The main window connects here.
    void activationRequested(const QString& windowTitle);

private:
    friend bool DoIExistIn(const QString&, const QString&, const QString&);
    TInstanceChannel(TInstanceLock* lock, int listener, const QString& socketPath);
    void acceptRequests();

    TInstanceLock* m_lock;
    int m_listener;           // the listening socket, -1 when it could not be made
    QByteArray m_socketPath;  // removed again when the name is given up
    QSocketNotifier* m_notifier = nullptr;
};

// True when another process of this user already runs under semaphoreName: it has been asked to bring the
// window wndTitle forward, and the caller should end. False when this process is the first (it then keeps
// the name until ReleaseInstanceChannel or its end), and also when the check itself cannot be made.
bool DoIExist(const QString& wndTitle, const QString& semaphoreName);

// The same with the lock and socket kept in folder (the default is the user's runtime folder or the
// temporary folder).
bool DoIExistIn(const QString& folder, const QString& wndTitle, const QString& semaphoreName);

// Gives the name up (orderly shutdown).
void ReleaseInstanceChannel();
