#include "framework/gui/DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace
{

// An icon that asks its style for the real one on first use.
class TDeferredIconEngine : public QIconEngine
{
public:
    TDeferredIconEngine(const QStyle* style, QStyle::StandardPixmap icon) : m_style(style), m_icon(icon) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Real().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Real().availableSizes(mode, state);
    }
    // The style always has these arrows; asking would read them.
    bool isNull() override { return m_real ? m_real->isNull() : false; }
    QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
    const QIcon& Real()
    {
        if (!m_real)
            m_real = m_style ? m_style->standardIcon(m_icon) : QIcon();
        return *m_real;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_icon;
    std::optional<QIcon> m_real;
};

bool Deferred(QStyle::StandardPixmap icon)
{
    return icon == QStyle::SP_ToolBarHorizontalExtensionButton || icon == QStyle::SP_ToolBarVerticalExtensionButton;
}

} // namespace

TDeferredIconStyle::TDeferredIconStyle(const QString& key) : QProxyStyle(key)
{
}

QIcon TDeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // Only a plain request is deferred: one with an option or a widget may depend on them (a right-to-left
    // layout mirrors the arrow), so it is answered at once.
    if (Deferred(icon) && option == nullptr && (widget == nullptr || !widget->isRightToLeft()))
        return QIcon(new TDeferredIconEngine(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

void InstallDeferredIconStyle()
{
    if (dynamic_cast<const TDeferredIconStyle*>(QApplication::style()) != nullptr)
        return;
    QApplication::setStyle(new TDeferredIconStyle(QApplication::style()->name()));
}
