#pragma once
// The blinking bar that tells the clerk host messages are waiting (its controller decides when it shows),
// and the gradient band the main window carries above its work area.
#include "framework/cKyxMessage.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;

class TGradientPanel : public QWidget
{
public:
    TGradientPanel(const QColor& top, const QColor& bottom, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_top;
    QColor m_bottom;
};

class TMessageBarPanel : public TGradientPanel, public IMessageBar
{
public:
    static constexpr int kHeight = 24;

    explicit TMessageBarPanel(QWidget* parent = nullptr);
    QLabel* Label() const { return m_label; }
    void SetOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

    void SetBarVisible(bool visible) override { setVisible(visible); }
    bool BarVisible() const override { return !isHidden(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_label;
    std::function<void()> m_onClick;
};
