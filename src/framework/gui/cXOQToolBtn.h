#pragma once
// The tool bar of every screen: a plain tool bar, drawn flat without a gradient background. The root form
// wires hover help to the controls on it.
#include <QString>
#include <QToolBar>

class QAction;

class TXOQToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit TXOQToolBar(QWidget* parent = nullptr);
};

// Exit and the links menu at the right end of a screen's tool bar, pushed there by a spacer of that name; the links
// button opens its menu at a click.
void AddExitAndLinks(QToolBar* bar, QAction* exit, QAction* links, const QString& spacerName);
