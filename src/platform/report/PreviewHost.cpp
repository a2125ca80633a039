/*
 * Forwards showing and closing to the two handlers, doing nothing where a handler is absent.
 */
#include "platform/report/PreviewHost.h"

namespace kyx::report
{

quintptr PreviewHost::Show(const PreviewRequest& request) const
{
    return m_show ? m_show(request) : 0;
}

void PreviewHost::Close(quintptr id) const
{
    if (id != 0 && m_close)
        m_close(id);
}

} // namespace kyx::report
