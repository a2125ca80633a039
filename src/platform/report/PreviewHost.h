#pragma once
// The window destination. The preview window belongs to the GUI; the program hands it to the report module at
// start, and it is handed the prepared pages of each previewed report (the report object itself is gone by then).
// Without a preview window nothing can be previewed, and a report sent to the window fails rather than pretending
// it was shown.
#include "platform/report/PageModel.h"

#include <functional>
#include <memory>

class QWidget;

namespace kyx::report
{

struct PreviewRequest {
    std::shared_ptr<const PreparedReport> pages;
    QWidget* host = nullptr;          // the control the preview docks into; nullptr: a window of its own
    std::function<bool()> printAgain; // prints the same pages on the report's printer
};

// Shows the pages; returns an id of the shown preview (0 when nothing was shown).
using PreviewHandler = std::function<quintptr(const PreviewRequest& request)>;
// Closes the preview of that id (and only that one).
using PreviewCloser = std::function<void(quintptr id)>;

// The preview window as its user holds it; an empty one shows nothing.
class PreviewHost
{
public:
    PreviewHost() = default;
    PreviewHost(PreviewHandler show, PreviewCloser close) : m_show(std::move(show)), m_close(std::move(close)) {}

    bool Available() const { return bool(m_show); }
    quintptr Show(const PreviewRequest& request) const;
    void Close(quintptr id) const;

private:
    PreviewHandler m_show;
    PreviewCloser m_close;
};

} // namespace kyx::report
