#include "ExceptionDlg.h"

#include "framework/cCustomKyxAppl.h"
#include "framework/gui/DeferredIconStyle.h"
#include "framework/gui/FatalReport.h"
#include "framework/gui/uCustomKyxForm.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

using namespace kyx::exreport;

namespace
{

bool g_showing = false;
std::function<void(TExceptionDialog&)> g_presenter;

QStringList ActiveControls()
{
    QStringList lines;
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
        lines.append(QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"") + w->objectName() +
                     QLatin1Char('"'));
    return lines;
}

} // namespace

TExceptionDialog::TExceptionDialog(const TReport& report, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_report(report), m_text(new QPlainTextEdit(report.message)),
      m_detailsMemo(new QPlainTextEdit(report.details.join(QLatin1Char('\n')))),
      m_details(new QPushButton(QStringLiteral("&Details >>"))), m_bevel(new QFrame)
{
    setObjectName(QStringLiteral("ExceptionDialog"));
    setWindowTitle(QStringLiteral("%1 - application error").arg(QGuiApplication::applicationDisplayName()));
    setMinimumWidth(200);
    QLabel* icon = BuildErrorIcon();
    StyleReportViews();
    QPushButton* ok = BuildReportButtons();
    LayExceptionDialog(icon, ok);
    resize(640, kFullHeight);
    m_fullHeight = kFullHeight;
    m_detailsShown = true;
    SetDetailsVisible(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The system's error picture, shown left of the message.
QLabel* TExceptionDialog::BuildErrorIcon()
{
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("ErrorIcon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize, iconSize));
    return icon;
}

void TExceptionDialog::StyleReportViews()
{
    m_text->setObjectName(QStringLiteral("TextLabel"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setToolTip(QStringLiteral("Use Ctrl+C to copy the report to the clipboard"));
    m_text->setFixedHeight(80);
    m_bevel->setObjectName(QStringLiteral("Bevel1"));
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_detailsMemo->setObjectName(QStringLiteral("DetailsMemo"));
    m_detailsMemo->setReadOnly(true);
    m_detailsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_detailsMemo->setFont(QFont(QStringLiteral("Monospace")));
}

QPushButton* TExceptionDialog::BuildReportButtons()
{
    m_details->setObjectName(QStringLiteral("DetailsBtn"));
    m_details->setToolTip(QStringLiteral("Show or hide additional information"));
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(m_details, &QPushButton::clicked, this, [this] { SetDetailsVisible(!DetailsVisible()); });
    return ok;
}

// The picture 15 pixels left of the message, the buttons beside it, the details under a rule.
void TExceptionDialog::LayExceptionDialog(QLabel* icon, QPushButton* ok)
{
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(15);
    top->addWidget(m_text, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(m_details);
    buttons->addStretch(1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_bevel);
    layout->addWidget(m_detailsMemo, 1);
}

bool TExceptionDialog::DetailsVisible() const
{
    return m_detailsShown;
}

// Hidden, the dialog ends at the line under the message and cannot be made taller; shown, it takes the height
// it had when the details were last shown and may grow to the screen's height, but not shrink below 100 pixels
// of details.
void TExceptionDialog::SetDetailsVisible(bool visible)
{
    if (visible == m_detailsShown)
        return;
    m_detailsShown = visible;
    if (visible) {
        m_detailsMemo->show();
        const QScreen* screen = QGuiApplication::primaryScreen();
        setMinimumHeight(m_shortHeight + 100);
        setMaximumHeight(screen != nullptr ? screen->availableGeometry().height() : QWIDGETSIZE_MAX);
        resize(width(), std::max(m_fullHeight, m_shortHeight + 100));
        m_details->setText(QStringLiteral("<< &Details"));
        return;
    }
    if (m_shortHeight > 0)
        m_fullHeight = height();
    m_detailsMemo->hide();
    if (m_shortHeight == 0) {
        // Down to the line under the message: what the layout needs without the details.
        layout()->invalidate();
        m_shortHeight = layout()->sizeHint().height();
    }
    setMinimumHeight(m_shortHeight);
    setMaximumHeight(m_shortHeight);
    resize(width(), m_shortHeight);
    m_details->setText(QStringLiteral("&Details >>"));
}

void TExceptionDialog::CopyReportToClipboard()
{
    QGuiApplication::clipboard()->setText(ReportText());
    QApplication::beep();
}

void TExceptionDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyReportToClipboard();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString TExceptionDialog::LogFileName()
{
    TCustomKYXApplication* app = ApplicationOf(QApplication::activeWindow());
    if (app != nullptr && !app->LogPath().isEmpty())
        return LogFileName(app->LogPath());
    // While no window holds the object (the start, before the main window) the file the start named for crashes
    // serves; with neither, the temporary folder.
    const QString fatal = kyx::exreport::FatalLogFile();
    return !fatal.isEmpty() ? fatal : LogFileName(QString());
}

QString TExceptionDialog::LogFileName(const QString& logFolder)
{
    const QString folder = !logFolder.isEmpty() ? logFolder : QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("Verbose_error.log"));
}

bool TExceptionDialog::ExceptionShowing()
{
    return g_showing;
}

void TExceptionDialog::SetPresenter(std::function<void(TExceptionDialog&)> presenter)
{
    g_presenter = std::move(presenter);
}

void TExceptionDialog::Show(const TReport& report)
{
    if (g_showing) {
        // One report at a time: a second exception meanwhile gets the plain box.
        MessageDlg(QGuiApplication::applicationDisplayName(), report.message, mtError, mbOK);
        return;
    }
    g_showing = true;
    struct Clear
    {
        ~Clear() { g_showing = false; }
    } clear;
    AppendToLog(LogFileName(), report, QDateTime::currentDateTime());
    TExceptionDialog dialog(report);
    if (g_presenter) {
        g_presenter(dialog);
        return;
    }
    if (TDialogService::Instance().GetMode() == TDialogService::Mode::Interactive)
        QApplication::beep();
    ExecModal(dialog);
}

void TExceptionDialog::ExceptionHandler(const QString& thread)
{
    const std::exception_ptr error = std::current_exception();
    if (!error)
        return;
    // The stack is taken where the exception was caught: the frames that led to the handler that let it go.
    Show(BuildReport(ExceptionClass(error), ExceptionMessage(error), thread, StackLines(1), ActiveControls()));
}

void TExceptionDialog::ReportThreadException(std::exception_ptr error, const QString& thread)
{
    if (!error || QCoreApplication::instance() == nullptr)
        return;
    // Taken on the calling thread: called in the thread's catch block, these are the thread's own frames.
    const QStringList stack = StackLines(1);
    // The dialog belongs to the main thread; it shows once that thread's event loop gets to it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [error, thread, stack] { Show(BuildReport(ExceptionClass(error), ExceptionMessage(error), thread, stack)); },
        Qt::QueuedConnection);
}

TKyxApplication::TKyxApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    InstallDeferredIconStyle();
}

bool TKyxApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        TExceptionDialog::ExceptionHandler();
        return false;
    }
}
