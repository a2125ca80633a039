/*
 * Pulls in Qt Widgets by header and uses a QWidget.
 */
#include <QtWidgets/QWidget>

int probe()
{
    return QWidget().width();
}
