#include "framework/gui/cXOQToolBtn.h"

TXOQToolBar::TXOQToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    // The style's own background only: no gradient band.
    setAttribute(Qt::WA_StyledBackground, false);
}
