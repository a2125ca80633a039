#include "FontListPreload.h"

#include "platform/syslib/SystemLibrary.h"

#include <QFontDatabase>
#include <QStringList>

namespace
{

// fontconfig is loaded with the GUI library already: this only finds its initialiser, without a link to it.
void InitialiseFontconfig()
{
    static const kyx::SystemLibrary fontconfig("libfontconfig.so.1");
    if (const auto init = fontconfig.Resolve<int (*)()>("FcInit"))
        init();
}

} // namespace

TFontListPreload::TFontListPreload()
    : m_worker([this] {
          InitialiseFontconfig();
          std::unique_lock<std::mutex> lock(m_lock);
          m_changed.wait(lock, [this] { return m_go != TGo::Waiting; });
          if (m_go == TGo::Read) {
              lock.unlock();
              (void)QFontDatabase::families();
          }
      })
{
}

void TFontListPreload::Signal(TGo go)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (m_go == TGo::Waiting)
            m_go = go;
    }
    m_changed.notify_all();
}

void TFontListPreload::ApplicationReady()
{
    Signal(TGo::Read);
}

void TFontListPreload::Finish()
{
    Signal(TGo::Stop);
    if (m_worker.joinable())
        m_worker.join();
}
