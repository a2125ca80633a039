/*
 * Keeps the bar fixed in place and appends Exit and links behind whatever the bar already holds,
 * so a screen adds its own actions first.
 */
#include "framework/gui/cXOQToolBtn.h"

#include <QAction>
#include <QToolButton>

TXOQToolBar::TXOQToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    // The style's own background only: no gradient band.
    setAttribute(Qt::WA_StyledBackground, false);
}

void AddExitAndLinks(QToolBar* bar, QAction* exit, QAction* links, const QString& spacerName)
{
    auto* spacer = new QWidget(bar);
    spacer->setObjectName(spacerName);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(exit);
    bar->addAction(links);
    // The bar creates an action's button in addAction, so this lookup must follow it.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(links)))
        button->setPopupMode(QToolButton::InstantPopup);
}
