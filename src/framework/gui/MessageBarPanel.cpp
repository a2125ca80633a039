/*
 * Paints a vertical two-colour gradient and builds on it a bar with a centred caption that acts as
 * one button. The label lets mouse events through, so a click on the text reaches the bar's own
 * release handler, which runs the callback given to SetOnClick.
 */
#include "MessageBarPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

TGradientPanel::TGradientPanel(const QColor& top, const QColor& bottom, QWidget* parent)
    : QWidget(parent), m_top(top), m_bottom(bottom)
{
}

void TGradientPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_top);
    gradient.setColorAt(1, m_bottom);
    painter.fillRect(rect(), gradient);
}

TMessageBarPanel::TMessageBarPanel(QWidget* parent)
    : TGradientPanel(QColor(0x87, 0xce, 0xeb), QColor(0x00, 0x00, 0x80), parent),
      m_label(new QLabel(QStringLiteral("CLICK HERE TO VIEW MESSAGES..."), this))
{
    setObjectName(QStringLiteral("pnlMsg"));
    m_label->setObjectName(QStringLiteral("lblMsg"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: white; font-weight: bold; background: transparent;"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    // An explicit hide keeps the bar down when its parent is shown; a child merely not shown yet
    // would come up with the parent.
    hide();
}

void TMessageBarPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the bar before letting go cancels the click, and an empty callback is skipped
    // because calling it would throw.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick();
    QWidget::mouseReleaseEvent(event);
}
