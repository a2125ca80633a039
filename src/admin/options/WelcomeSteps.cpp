/*
 * Keeps the wizard's position as a page plus an index within the options frame, which Next and
 * Back step through before they leave the Options page.
 */
#include "admin/options/WelcomeSteps.h"

namespace kyx::options
{

bool TWelcomeSteps::Next()
{
    switch (m_page) {
    case Finish:
        return false;
    case Options:
        // With 3 frame pages, index 2 leads to the closing page, while 3 or more, set through
        // SetFramePage, becomes 0 and stays on Options.
        if (m_framePage >= m_framePages)
            m_framePage = 0;
        else if (m_framePage == m_framePages - 1)
            m_page = Finish;
        else
            ++m_framePage;
        return true;
    case Company:
        m_page = Options;
        m_framePage = 0;
        return true;
    case Welcome:
        m_page = Company;
        return true;
    }
    return false;
}

void TWelcomeSteps::Back()
{
    switch (m_page) {
    case Welcome:
        return;
    case Company:
        m_page = Welcome;
        return;
    case Options:
        if (m_framePage >= m_framePages)
            m_framePage = 0;
        else if (m_framePage == 0)
            m_page = Company;
        else
            --m_framePage;
        return;
    case Finish:
        m_page = Options;
        m_framePage = m_framePages - 1;
        return;
    }
}

} // namespace kyx::options
