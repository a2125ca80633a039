#pragma once
// Which of the workstation's network interfaces gives its address: the choice apart from the machine, so that it
// can be shown on any list of interfaces.
#include <QHostAddress>
#include <QList>
#include <QString>

// A network interface as the workstation reports it.
struct TLocalInterface {
    bool up = false;
    bool running = false;
    bool loopback = false;
    QList<QHostAddress> addresses;
};

// The first IPv4 address that is not a loopback address, of an interface that is up, running and no loopback
// interface; empty when there is none.
QString ChooseLocalIP(const QList<TLocalInterface>& interfaces);
