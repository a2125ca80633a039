#pragma once
// The window destination. The preview window belongs to the GUI; it registers here at start and is handed the
// prepared pages of each previewed report (the report object itself is gone by then). Without a registered
// window nothing can be previewed, and a report sent to the window fails rather than pretending it was shown.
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

void SetPreviewHandler(PreviewHandler show, PreviewCloser close);
bool PreviewAvailable();
quintptr ShowPreview(const PreviewRequest& request);
void ClosePreview(quintptr id);

} // namespace kyx::report
