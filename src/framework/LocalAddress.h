#pragma once
// Which of the workstation's network interfaces gives its address: the choice apart from the machine, so that it
// can be shown on any list of interfaces.
#include <QList>
#include <QString>
#include <QStringList>

// A network interface as the workstation reports it.
struct TLocalInterface {
    bool up = false;
    bool running = false;
    bool loopback = false;
    QStringList addresses; // in the interface's order, as text ("192.168.1.20", "fe80::1")
};

// The first IPv4 address that is not a loopback address, of an interface that is up, running and no loopback
// interface; empty when there is none.
QString ChooseLocalIP(const QList<TLocalInterface>& interfaces);
