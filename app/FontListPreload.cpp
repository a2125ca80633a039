#include "FontListPreload.h"

#include <QFontDatabase>
#include <QStringList>

TFontListPreload::TFontListPreload() : m_worker([] { (void)QFontDatabase::families(); })
{
}

TFontListPreload::~TFontListPreload()
{
    if (m_worker.joinable())
        m_worker.join();
}
