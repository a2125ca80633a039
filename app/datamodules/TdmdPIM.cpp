/*
 * Joins the appointment store, schedule model, reminder list, alarm and worker, and re-arms the
 * alarm when a queued session change arrives. A reminder from the alarm goes to a window made on
 * first use.
 */
#include "datamodules/TdmdPIM.h"

#include "admin/gui/udlgAlarm.h"

#include <QApplication>

TdmdPIM::TdmdPIM(kyx::db::Session* session, std::function<QString()> userId, QObject* parent)
    : TDataModule(QStringLiteral("dmdPIM"), parent), m_userId(std::move(userId)),
      m_hook([this](QObject*, TWindowMessage& m) {
          if (m.Msg() == WM_SESSIONCHANGED && m.IsPosted())
              onSessionChanged();
          return false;
      }),
      m_store(session), m_model(m_store), m_reminders(m_model), m_alarm(m_model, m_reminders),
      m_worker(session != nullptr ? std::make_unique<pim::TPimWorker>(*session) : nullptr)
{
    m_alarm.SetWorker(m_worker.get());
    QObject::connect(&m_alarm, &pim::TPimAlarm::Reminded, &m_alarm, [this](const QString& key) {
        if (TdlgAlarm* dialog = Reminders())
            dialog->AddAppt(key);
    });
}

TdmdPIM::~TdmdPIM()
{
    // The order matters: the alarm stops and lets go of the worker before the worker is destroyed,
    // and the window goes while the model and reminder list it was given still exist.
    m_alarm.Stop();
    m_alarm.SetWorker(nullptr);
    m_worker.reset();
    m_dialog.reset();
}

TdlgAlarm* TdmdPIM::Reminders()
{
    // The window needs a running GUI; a program without one keeps the list alone.
    if (!m_dialog && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        m_dialog = std::make_unique<TdlgAlarm>(m_model, m_reminders);
    return m_dialog.get();
}

void TdmdPIM::InitializeAlarm()
{
    m_alarm.InitializeAlarm(m_userId ? m_userId() : QString());
    // Refreshes a window already made; none is created here.
    if (m_dialog)
        m_dialog->Rebuild();
}

void TdmdPIM::onSessionChanged()
{
    InitializeAlarm();
}
