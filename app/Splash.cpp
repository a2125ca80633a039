#include "Splash.h"

#include <QPainter>

bool SplashWanted(const QStringList& arguments, bool loadWithWindows)
{
    const bool autoStart = arguments.size() > 1 && arguments.at(1) == QLatin1String("AUTO");
    return !(autoStart && !loadWithWindows);
}

namespace
{

QPixmap SplashPicture(const QString& caption, const QString& version)
{
    QPixmap picture(460, 220);
    picture.fill(QColor(0x1f, 0x3a, 0x5f));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(20);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(20, 40, 420, 60), Qt::AlignCenter, caption);
    QFont small = painter.font();
    small.setPointSize(10);
    small.setBold(false);
    painter.setFont(small);
    painter.drawText(QRect(20, 120, 420, 30), Qt::AlignCenter, version);
    return picture;
}

} // namespace

TSplashDialog::TSplashDialog(const QString& productLongName, const QString& version)
    : QSplashScreen(SplashPicture(QStringLiteral("Loading ") + productLongName, version)),
      m_caption(QStringLiteral("Loading ") + productLongName)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(m_caption);
    m_timer.setInterval(1000);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_main && m_main->isVisible()) {
            m_timer.stop();
            hide();
        }
    });
}

void TSplashDialog::CloseWhenShowing(QWidget* mainWindow)
{
    m_main = mainWindow;
    m_timer.start();
}
