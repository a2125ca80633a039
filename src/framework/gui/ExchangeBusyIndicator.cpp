#include "framework/gui/ExchangeBusyIndicator.h"

#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace
{

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The modal window that says what is being sent and for how long.
class TBusyDialog : public QDialog
{
public:
    TBusyDialog(const QString& what, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("ExchangeBusyIndicator"));
        setWindowTitle(QStringLiteral("Please wait"));
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        m_what = new QLabel(what, this);
        m_what->setObjectName(QStringLiteral("lblWhat"));
        m_elapsed = new QLabel(this);
        m_elapsed->setObjectName(QStringLiteral("lblElapsed"));
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 0); // busy: no known end
        layout->addWidget(m_what);
        layout->addWidget(bar);
        layout->addWidget(m_elapsed);
        SetElapsed(0);
    }

    void SetElapsed(qint64 ms) { m_elapsed->setText(QStringLiteral("Elapsed: %1 s").arg(ms / 1000)); }

private:
    QLabel* m_what;
    QLabel* m_elapsed;
};

} // namespace

// Window messages posted while an exchange was open, in their order, for their receivers.
struct TExchangeBusyIndicator::Held {
    struct Message {
        QPointer<QObject> target;
        unsigned msg;
        qintptr wParam;
        qintptr lParam;
    };
    QList<Message> messages;
};

TExchangeBusyIndicator::TExchangeBusyIndicator(QObject* parent) : QObject(parent) {}

TExchangeBusyIndicator::~TExchangeBusyIndicator()
{
    if (&kyx::ExchangeWaiter() == this)
        kyx::SetExchangeWaiter(nullptr);
}

void TExchangeBusyIndicator::Register()
{
    kyx::SetExchangeWaiter(this);
}

bool TExchangeBusyIndicator::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_waiting)
        return false;
    if (IsInput(event->type())) {
        event->ignore(); // a close request stays unanswered: the window stays open
        return true;
    }
    if (TWindowMessage* message = TWindowMessage::From(event); message != nullptr && message->IsPosted()) {
        m_held->messages.append({watched, message->Msg(), message->WParam(), message->LParam()});
        return true;
    }
    return false;
}

// Runs the window's events until the work is done, showing the busy window once the wait grows long, and
// gives the focus back where the exchange began.
void TExchangeBusyIndicator::RunBusyLoop(const kyx::TExchangeInfo& info, const QFuture<void>& done)
{
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(done);

    QElapsedTimer clock;
    clock.start();
    const QPointer<QWidget> active = QApplication::activeWindow();
    std::unique_ptr<TBusyDialog> dialog;
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (dialog)
            dialog->SetElapsed(clock.elapsed());
        else if (info.attended && clock.elapsed() >= kShowAfterMs) {
            dialog = std::make_unique<TBusyDialog>(info.what, QApplication::activeWindow());
            dialog->show();
        }
    });
    tick.start();
    if (!done.isFinished())
        loop.exec();
    // The application may have been asked to quit meanwhile, which ends every loop: wait out the work anyway,
    // the caller's values are still in use on the other thread.
    QFuture<void>(done).waitForFinished();

    tick.stop();
    if (dialog) {
        dialog.reset();
        if (active && active->isVisible())
            active->activateWindow(); // the clerk goes on where the exchange began
    }
}

void TExchangeBusyIndicator::Wait(const kyx::TExchangeInfo& info, const QFuture<void>& done)
{
    if (done.isFinished() || m_waiting || qApp == nullptr) {
        QFuture<void>(done).waitForFinished(); // a nested wait blocks: the outer one holds the input already
        return;
    }
    Held held;
    m_held = &held;
    m_waiting = true;
    qApp->installEventFilter(this);

    RunBusyLoop(info, done);
    qApp->removeEventFilter(this);
    m_waiting = false;
    m_held = nullptr;
    for (const Held::Message& m : held.messages)
        PostWindowMessage(m.target, m.msg, m.wParam, m.lParam);
}
