#pragma once
// The tool bar of every screen: a plain tool bar, drawn flat without a gradient background. The root form
// wires hover help to the controls on it.
#include <QToolBar>

class TXOQToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit TXOQToolBar(QWidget* parent = nullptr);
};
