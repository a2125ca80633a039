// What an engine library may include: Qt Core and Qt Gui, reached the same way a Widgets header could be.
#include <QtCore/QString>
#include <QtGui/QPainter>

int probe()
{
    return QString::number(QPainter::Antialiasing).size();
}
