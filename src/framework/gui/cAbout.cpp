/*
 * Builds one product window in two guises from a TAboutInfo: TAboutDialog::Execute runs it as a
 * modal box, and TSplashForm is the frameless one that polls for the main window and then gives
 * itself up. The constructor either draws the whole picture or leaves it as bare shading for
 * DrawPicture to complete. DrawPicture lets a worker paint a QImage and has the application's
 * thread turn it into a pixmap. DrawPicture and LabelText find their labels by object name, so
 * those names must stay as the build methods set them.
 */
#include "cAbout.h"

#include "framework/cCustomKyxAppl.h"
#include "framework/gui/uCustomKyxForm.h"
#include "platform/text/SafeFile.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

// A credits file that is absent or cannot be read leaves the list empty, and the form then hides
// its scrolling text.
TAboutInfo TAboutInfo::FromApplication(TCustomKYXApplication* app)
{
    TAboutInfo info;
    if (app == nullptr)
        return info;
    info.shortName = app->GetProductShortName();
    info.longName = app->GetProductLongName();
    info.version = app->Version();
    info.notice = app->Copyright();
    const QString credits = QDir(app->ExePath()).filePath(QStringLiteral("PoweredBy.txt"));
    QByteArray bytes;
    if (QFile::exists(credits) && kyx::ReadTextFileBytes(credits, &bytes, nullptr)) {
        const QString text = QString::fromLocal8Bit(bytes);
        info.credits = text.split(QRegularExpression(QStringLiteral("\r?\n")));
        // A file ending in a line break yields an empty last entry: "a", "b" and a final break
        // split into three, of which two stay. Blank lines between credits are kept.
        while (!info.credits.isEmpty() && info.credits.last().isEmpty())
            info.credits.removeLast();
    }
    return info;
}

TScrollingText::TScrollingText(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("jvsPoweredBy"));
    setFixedHeight(48);
    m_timer.setInterval(kStepMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        // One round is the height of the text plus that of the widget, so the last line has left
        // at the top before the first returns at the bottom. Ten lines of 15 pixels in a height of
        // 48 make 198 steps, about 20 seconds.
        const int total = fontMetrics().lineSpacing() * static_cast<int>(m_lines.size()) + height();
        m_offset = (m_offset + 1) % std::max(1, total);
        update();
    });
}

// Each new text starts from the bottom edge again, and the timer rests while there is nothing to
// scroll.
void TScrollingText::SetLines(const QStringList& lines)
{
    m_lines = lines;
    m_offset = 0;
    if (m_lines.isEmpty())
        m_timer.stop();
    else
        m_timer.start();
    update();
}

void TScrollingText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::darkGray);
    const int step = fontMetrics().lineSpacing();
    // At offset 0 the first line lies just under the bottom edge, out of sight; a growing offset
    // lifts all lines together.
    int y = height() - m_offset;
    for (const QString& line : m_lines) {
        painter.drawText(QRect(4, y, width() - 8, step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}

namespace
{

// The product picture's shading: it runs top to bottom only, so each row is one colour, written straight into the
// image's row (the painter's gradient works out every pixel, and even a one-line fill per row goes through its
// whole set-up), on the splash of every start.
QImage ProductBackground()
{
    // RGB32 stores each pixel as one QRgb, which the cast of the row pointer below relies on.
    QImage picture(TfrmAbout::kPictureWidth, TfrmAbout::kPictureHeight, QImage::Format_RGB32);
    const QColor top(0x3a, 0x6e, 0xa5);
    const QColor bottom(0x0b, 0x24, 0x4a);
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        // The half takes the colour at the middle of the row. Row 121 of 243 gives t = 0.5, so
        // green goes from 110 to 73 on its way to 36.
        const double t = (y + 0.5) / height;
        const auto mix = [t](int from, int to) { return qRound(from + (to - from) * t); };
        const QRgb colour = qRgb(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                                 mix(top.blue(), bottom.blue()));
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(row, row + picture.width(), colour);
    }
    return picture;
}

// The product picture, drawn so that no outside artwork is needed: the shading with the name over it. Only an
// image and the fonts: any thread may draw it.
QImage DrawProductPicture(const QString& shortName)
{
    QImage picture = ProductBackground();
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    // Shifting top and bottom alike moves the rectangle without changing its height: the name is
    // centred 30 pixels above the middle, the line below it 60 pixels under the middle.
    painter.drawText(picture.rect().adjusted(0, -30, 0, -30), Qt::AlignCenter, shortName);
    font.setPixelSize(16);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(0, 60, 0, 60), Qt::AlignCenter,
                     QStringLiteral("Title and registration on line"));
    // The painter lets go of the image before it is returned; it would otherwise still be active
    // on it.
    painter.end();
    return picture;
}

QLabel* GreyLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: gray;"));
    label->setWordWrap(true);
    return label;
}

} // namespace

// The button and the credits are made without a parent; the build methods put them into the panel,
// which then owns them. The picture's label must exist before DrawPicture is called, and it does
// once BuildAboutTexts has run here.
TfrmAbout::TfrmAbout(const TAboutInfo& info, bool about, QWidget* parent, bool pictureLater)
    : QDialog(parent, about ? Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint : Qt::SplashScreen | Qt::FramelessWindowHint),
      m_about(about), m_shortName(info.shortName), m_ok(new QPushButton(QStringLiteral("OK"))),
      m_credits(new TScrollingText)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle((about ? QStringLiteral("About ") : QStringLiteral("Loading ")) + info.longName);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlMain"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* layout = new QVBoxLayout(panel);
    BuildAboutTexts(*panel, *layout, info, pictureLater);
    BuildAboutButton(*layout, about);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(panel);
    // With both layouts fixed, panel and window take exactly the size their contents ask for, and
    // the user cannot resize them.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

// The product's picture and name over its version, notice and release, then the scrolling credits.
void TfrmAbout::BuildAboutTexts(QFrame& panel, QVBoxLayout& layout, const TAboutInfo& info, bool pictureLater)
{
    auto* picture = new QLabel(&panel);
    picture->setObjectName(QStringLiteral("imgMain"));
    picture->setPixmap(QPixmap::fromImage(pictureLater ? ProductBackground() : DrawProductPicture(info.shortName)));
    // The shading and the finished picture have this same size, so swapping them later does not
    // move the layout.
    picture->setFixedSize(kPictureWidth, kPictureHeight);
    layout.addWidget(picture);
    auto* name = new QLabel(info.shortName, &panel);
    name->setObjectName(QStringLiteral("lblProductName"));
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name->setStyleSheet(QStringLiteral("color: black; font-weight: bold; font-size: 19px;"));
    layout.addWidget(name);
    QLabel* version = GreyLabel(QStringLiteral("lblVersion"), info.version, &panel);
    // This replaces the whole style sheet that GreyLabel set, so the grey has to be repeated.
    version->setStyleSheet(QStringLiteral("color: gray; font-family: Arial; font-size: 11px;"));
    layout.addWidget(version);
    layout.addWidget(GreyLabel(QStringLiteral("lblNotice"), info.notice, &panel));
    layout.addWidget(GreyLabel(QStringLiteral("lblMachineID"), QStringLiteral("General Release"), &panel));
    // The parent comes before setVisible, since a shown widget without one would open as a window
    // of its own.
    m_credits->setParent(&panel);
    m_credits->SetLines(info.credits);
    m_credits->setVisible(!info.credits.isEmpty());
    layout.addWidget(m_credits);
}

// OK, right-aligned; the splash shows none.
void TfrmAbout::BuildAboutButton(QVBoxLayout& layout, bool about)
{
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_ok->setVisible(about);
    QObject::connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    layout.addLayout(buttons);
}

void TfrmAbout::DrawPicture(const TWorkerRunner& runOnWorker)
{
    auto* picture = findChild<QLabel*>(QStringLiteral("imgMain"));
    if (picture == nullptr)
        return;
    // The job carries a copy of the name and a guarded pointer to the label, not the form, which
    // may be gone before the worker is done. An empty runOnWorker counts as not taken, just like
    // one that returns false.
    const bool taken = runOnWorker && runOnWorker([shortName = m_shortName, label = QPointer<QLabel>(picture)] {
        QImage drawn = DrawProductPicture(shortName);
        // Shown by the window's thread when its event loop gets to it, if the form is still there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [label, drawn = std::move(drawn)] {
                // A QPixmap belongs to the GUI thread, so the conversion waits until here. If the
                // label has been deleted meanwhile, the drawn picture is dropped.
                if (label)
                    label->setPixmap(QPixmap::fromImage(drawn));
            },
            Qt::QueuedConnection);
    });
    if (!taken)
        picture->setPixmap(QPixmap::fromImage(DrawProductPicture(m_shortName)));
}

// An unknown name gives an empty string, the same as a label without text.
QString TfrmAbout::LabelText(const QString& objectName) const
{
    const QLabel* label = findChild<QLabel*>(objectName);
    return label != nullptr ? label->text() : QString();
}

// True means the box was shown and closed, in whatever way: the result of ExecModal is not looked
// at. Gathering the information lies inside the try, so a standard exception there gives false as
// well.
bool TAboutDialog::Execute()
{
    try {
        TfrmAbout form(TAboutInfo::FromApplication(ApplicationOf(m_parent)), true, m_parent);
        ExecModal(form);
        return true;
    } catch (const TUnansweredDialog&) {
        throw; // a test that left the box unanswered fails
    } catch (const std::exception&) {
        return false;
    }
}

TSplashForm::TSplashForm(const TAboutInfo& info, bool pictureLater) : TfrmAbout(info, false, nullptr, pictureLater)
{
    setObjectName(QStringLiteral("frmSplash"));
    m_timer.setInterval(kCheckMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_main && m_main->isVisible()) {
            // Stopped first, so that no further tick can call m_free a second time while the
            // splash waits to be deleted.
            m_timer.stop();
            hide();
            // This runs in a slot of the splash's own timer, so the splash must not be deleted on
            // the spot; deleteLater waits for the event loop.
            if (m_free)
                m_free();
            else
                deleteLater();
        }
    });
}

// Until this call the splash stays up, as the timer is not running. The first look comes one
// interval later, even when the main window already shows.
void TSplashForm::CloseWhenShowing(QWidget* mainWindow, std::function<void()> free)
{
    m_main = mainWindow;
    m_free = std::move(free);
    m_timer.start();
}
