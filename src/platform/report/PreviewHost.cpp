#include "platform/report/PreviewHost.h"

namespace kyx::report
{
namespace
{

struct Handlers {
    PreviewHandler show;
    PreviewCloser close;
};

Handlers& Current()
{
    static Handlers handlers;
    return handlers;
}

} // namespace

void SetPreviewHandler(PreviewHandler show, PreviewCloser close)
{
    Current() = {std::move(show), std::move(close)};
}

bool PreviewAvailable()
{
    return bool(Current().show);
}

quintptr ShowPreview(const PreviewRequest& request)
{
    return Current().show ? Current().show(request) : 0;
}

void ClosePreview(quintptr id)
{
    if (id != 0 && Current().close)
        Current().close(id);
}

} // namespace kyx::report
