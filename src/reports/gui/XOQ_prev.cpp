/*
 * Shows a prepared report page by page, in a window of its own or docked in a host widget, and
 * prints, saves or replaces it. Page moves end in ShowPage and zoom changes in Render, which draws
 * the current page and writes the zoom it used back to the zoom box. The prepared pages are shared
 * and read-only, and a load swaps them as a whole. m_busy and m_ownDialogs hold off the automatic
 * close while a print or one of the preview's dialogs runs. PreviewWindows hands out the two
 * functions that open and close previews by id.
 */
#include "reports/gui/XOQ_prev.h"

#include "framework/gui/WindowPlacement.h"
#include "platform/report/PagePainter.h"
#include "platform/report/XlsxExport.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QString PreviewCaption(const QString& title, int pageCount)
{
    // arg works on the literal alone, before the title is joined to it, so a "%1" in a title stays
    // as it is. No pages takes the plural: " - 0 pages".
    return pageCount == 1 ? title + QStringLiteral(" - 1 page")
                          : title + QStringLiteral(" - %1 pages").arg(pageCount);
}

QString PreparedFileName(const QString& fileName)
{
    // "report" becomes "report.qrp", while "report.old" keeps its own ending.
    return fileName.contains(QLatin1Char('.')) ? fileName : fileName + QStringLiteral(".qrp");
}

namespace
{

// These limits serve both the zoom box and the clamping of computed zooms, so the box can show
// whatever zoom Render settles on.
constexpr int kMinZoom = 20;
constexpr int kMaxZoom = 500;

QToolButton* ToolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

QSpinBox* SpinBox(QWidget* parent, int low, int high, int start, const QString& hint)
{
    auto* box = new QSpinBox(parent);
    // The range goes first: a new spin box ends at 99 and would cut the zoom's start value of 100.
    box->setRange(low, high);
    box->setValue(start);
    box->setToolTip(hint);
    return box;
}

// A caption whose marked letter (Alt and the letter) puts the focus into its box; without the box the label would
// show the "&" itself.
QLabel* BuddyLabel(QWidget* parent, const QString& caption, QWidget* box)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(box);
    return label;
}

} // namespace

// A request without pages gets an empty report, so m_pages is never null. The toolbar has to exist
// before ShowPage, which writes to the page box and draws into the scroll area. The widget deletes
// itself on closing, so nobody may keep a plain pointer to it beyond that.
TfrmPreview::TfrmPreview(const kyx::report::PreviewRequest& request, QWidget* parent)
    : QWidget(parent), m_pages(request.pages ? request.pages : std::make_shared<const kyx::report::PreparedReport>()),
      m_print(request.printAgain)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmPreview"));
    BuildToolbar();
    UpdateCaption();
    ShowPage(1);
}

void TfrmPreview::BuildToolbar()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    BuildPageMoves(bar);
    BuildZoom(bar);
    BuildPrintAndFiles(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new QLabel(m_scroll);
    m_scroll->setWidget(m_view);
    // Only now, with m_scroll set, can the filter be installed: eventFilter reads m_scroll at each
    // event.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
}

void TfrmPreview::BuildPageMoves(QHBoxLayout* bar)
{
    // The upper limit is provisional; ShowPage sets it to the page count.
    m_pageBox = SpinBox(this, 1, 32767, 1, QString());
    bar->addWidget(BuddyLabel(this, QStringLiteral("Pa&ge"), m_pageBox));
    bar->addWidget(m_pageBox);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != m_page)
            ShowPage(page);
    });
    const struct {
        QStyle::StandardPixmap icon;
        const char16_t* hint;
        void (TfrmPreview::*action)();
    } moves[] = {{QStyle::SP_MediaSkipBackward, u"Go to the first page", &TfrmPreview::FirstPage},
                 {QStyle::SP_MediaSeekBackward, u"Go to the previous page", &TfrmPreview::PreviousPage},
                 {QStyle::SP_MediaSeekForward, u"Go to the next page", &TfrmPreview::NextPage},
                 {QStyle::SP_MediaSkipForward, u"Go to the last page", &TfrmPreview::LastPage}};
    for (const auto& move : moves) {
        QToolButton* button = ToolButton(this, move.icon, QString::fromUtf16(move.hint));
        // The action is copied into the lambda, because the table and the loop's reference are
        // gone by the time of a click.
        connect(button, &QToolButton::clicked, this, [this, action = move.action] { (this->*action)(); });
        bar->addWidget(button);
    }
}

void TfrmPreview::BuildZoom(QHBoxLayout* bar)
{
    // A button group is exclusive by default: pressing one zoom button releases the others.
    auto* zoomGroup = new QButtonGroup(this);
    const struct {
        QStyle::StandardPixmap icon;
        const char16_t* hint;
        ZoomMode mode;
    } zooms[] = {{QStyle::SP_TitleBarMaxButton, u"Zoom to page width", ZoomMode::Width},
                 {QStyle::SP_TitleBarNormalButton, u"Zoom to 100%", ZoomMode::Hundred},
                 {QStyle::SP_TitleBarMinButton, u"Zoom to fit", ZoomMode::Fit}};
    for (const auto& zoom : zooms) {
        QToolButton* button = ToolButton(this, zoom.icon, QString::fromUtf16(zoom.hint));
        button->setCheckable(true);
        button->setChecked(zoom.mode == ZoomMode::Width);
        zoomGroup->addButton(button);
        connect(button, &QToolButton::clicked, this, [this, mode = zoom.mode] { SetZoomMode(mode); });
        bar->addWidget(button);
    }
    m_zoomBox = SpinBox(this, kMinZoom, kMaxZoom, 100, QStringLiteral("Zoom to the specified percentage"));
    bar->addWidget(BuddyLabel(this, QStringLiteral("&Zoom"), m_zoomBox));
    m_zoomBox->setSingleStep(10);
    m_zoomBox->setSuffix(QStringLiteral("%"));
    bar->addWidget(m_zoomBox);
    connect(m_zoomBox, &QSpinBox::valueChanged, this, [this](int percent) {
        if (percent != m_zoom)
            SetZoomPercent(percent);
    });
}

void TfrmPreview::BuildPrintAndFiles(QHBoxLayout* bar)
{
    m_printButton = ToolButton(this, QStyle::SP_DialogApplyButton, QStringLiteral("Print"));
    // Without a print function the button stays disabled for good, since Print returns before the
    // line that enables it again.
    m_printButton->setEnabled(bool(m_print));
    connect(m_printButton, &QToolButton::clicked, this, [this] { Print(); });
    bar->addWidget(m_printButton);
    m_copiesBox = SpinBox(this, 1, 9, 1, QStringLiteral("Set the number of copies to print"));
    bar->addWidget(BuddyLabel(this, QStringLiteral("&Copies"), m_copiesBox));
    bar->addWidget(m_copiesBox);
    QToolButton* load = ToolButton(this, QStyle::SP_DialogOpenButton, QStringLiteral("Load a saved report"));
    connect(load, &QToolButton::clicked, this, &TfrmPreview::AskLoad);
    bar->addWidget(load);
    QToolButton* save = ToolButton(this, QStyle::SP_DialogSaveButton, QStringLiteral("Save"));
    connect(save, &QToolButton::clicked, this, &TfrmPreview::AskSave);
    bar->addWidget(save);
    bar->addStretch();
    auto* exit = new QPushButton(QStringLiteral("Close Previewer"), this);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    bar->addWidget(exit);
}

int TfrmPreview::PageCount() const
{
    return m_pages->PageCount();
}

void TfrmPreview::ShowPage(int page)
{
    // With 5 pages, a request for page 9 shows page 5. An empty report counts as one page here,
    // which keeps the upper bound from falling below the lower; Render deals with the missing
    // page.
    m_page = std::clamp(page, 1, std::max(1, PageCount()));
    // Lowering the maximum can change the value and signal it. With the box at 8 and a loaded
    // report of 3 pages, the box would drop to 3 and its handler would show page 3 instead of the
    // first.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setMaximum(std::max(1, PageCount()));
    m_pageBox->setValue(m_page);
    Render();
}

void TfrmPreview::PreviousPage()
{
    if (m_page >= 2)
        ShowPage(m_page - 1);
}

void TfrmPreview::NextPage()
{
    if (m_page < PageCount())
        ShowPage(m_page + 1);
}

void TfrmPreview::SetZoomMode(ZoomMode mode)
{
    m_mode = mode;
    Render();
}

// Leaves the width and fit modes, so a later resize of the window no longer alters the zoom.
void TfrmPreview::SetZoomPercent(int percent)
{
    m_mode = ZoomMode::Percent;
    m_zoom = std::clamp(percent, kMinZoom, kMaxZoom);
    Render();
}

int TfrmPreview::Copies() const
{
    return m_copiesBox->value();
}

void TfrmPreview::SetCopies(int copies)
{
    // The box limits the value to 1 to 9: 12 becomes 9 and 0 becomes 1.
    m_copiesBox->setValue(copies);
}

void TfrmPreview::UpdateCaption()
{
    const QString title = m_pages->title.isEmpty() ? QStringLiteral("Preview") : m_pages->title;
    setWindowTitle(PreviewCaption(title, PageCount()));
}

// The zoom of the width and fit modes follows the visible area; the zoom box shows the result.
void TfrmPreview::Render()
{
    // m_page is 1 even for an empty report, so the lookup below would run past the end of the
    // list.
    if (PageCount() == 0) {
        m_view->clear();
        return;
    }
    const kyx::report::PreparedPage& page = m_pages->pages.at(m_page - 1);
    // Dots per inch over 25.4 mm per inch: 96 dpi gives about 3.78 dots per mm.
    const double screenDotsPerMm = logicalDpiX() / 25.4;
    const QSize room = m_scroll->viewport()->size() - QSize(4, 4);
    // A page 215.9 mm wide takes 816 dots at 96 dpi, so a room of 612 dots gives a zoom of 75.
    const double widthZoom = 100.0 * room.width() / (page.sizeMm.width() * screenDotsPerMm);
    const double heightZoom = 100.0 * room.height() / (page.sizeMm.height() * screenDotsPerMm);
    // The cut to a whole percent goes downwards, so the page does not outgrow the room unless the
    // minimum zoom applies.
    if (m_mode == ZoomMode::Width)
        m_zoom = std::clamp(int(widthZoom), kMinZoom, kMaxZoom);
    else if (m_mode == ZoomMode::Fit)
        m_zoom = std::clamp(int(std::min(widthZoom, heightZoom)), kMinZoom, kMaxZoom);
    else if (m_mode == ZoomMode::Hundred)
        m_zoom = 100;
    {
        const QSignalBlocker block(m_zoomBox);
        m_zoomBox->setValue(m_zoom);
    }
    // The whole page at the zoom, its texts too: the image's resolution is the zoomed one.
    const QImage image = kyx::report::RenderPage(page, screenDotsPerMm * m_zoom / 100.0);
    m_view->setPixmap(QPixmap::fromImage(image));
    // The scroll area leaves its widget's size alone, so the label has to take the image's size
    // itself for the scroll bars to fit the new page.
    m_view->resize(image.size());
}

bool TfrmPreview::Print()
{
    // m_busy turns away a second call that arrives while m_print lets events run.
    if (!m_print || m_busy)
        return false;
    m_busy = true;
    m_printButton->setEnabled(false);
    bool printed = true;
    // One call of m_print per copy, ending at the first that fails; copies already printed are not
    // undone. The count is at least 1, so true means that something was printed.
    for (int copy = 0; copy < Copies() && printed; ++copy)
        printed = m_print();
    m_printButton->setEnabled(true);
    m_busy = false;
    return printed;
}

QString TfrmPreview::SaveTypes()
{
    // The first entry is what SaveTypeOf falls back on. A type added here also needs its pattern
    // in SaveTo, which otherwise writes it as a prepared report.
    return QStringLiteral("QuickReport files (*.qrp);;PDF files (*.pdf);;Excel files (*.xlsx)");
}

// The name's own ending beats the chosen type: "list.pdf" gives the PDF type even with Excel
// chosen. If no pattern fits the name, the chosen type counts, and without one the first of types.
QString SaveTypeOf(const QString& fileName, const QString& chosenType, const QString& types)
{
    // The folder is dropped because "*" in the converted pattern does not match a path separator.
    const QString name = QFileInfo(fileName).fileName();
    for (const QString& type : types.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
        for (const QString& pattern : FilePatternsOf(type))
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(name)
                    .hasMatch())
                return type;
    return chosenType.isEmpty() ? types.section(QStringLiteral(";;"), 0, 0) : chosenType;
}

bool TfrmPreview::SaveTo(const QString& fileName, const QString& type, QString* error) const
{
    const QString pattern = FilePatternsOf(SaveTypeOf(fileName, type, SaveTypes())).value(0);
    if (pattern == QLatin1String("*.pdf"))
        return kyx::report::WritePdf(*m_pages, fileName, error);
    if (pattern == QLatin1String("*.xlsx"))
        return kyx::report::WriteXlsx(*m_pages, fileName, error);
    // Whatever is neither PDF nor Excel ends here, and only here is a missing ending added to the
    // name.
    return m_pages->Save(PreparedFileName(fileName), error);
}

bool TfrmPreview::SaveTo(const QString& fileName, QString* error) const
{
    return SaveTo(fileName, FileTypeOf(fileName, SaveTypes()), error);
}

bool TfrmPreview::LoadReport(const QString& fileName)
{
    QString error;
    std::optional<kyx::report::PreparedReport> loaded;
    if (QFileInfo::exists(fileName))
        loaded = kyx::report::PreparedReport::Load(fileName, &error);
    // The shown report is replaced only after a successful load, so a failure leaves it on screen
    // with its page.
    if (!loaded) {
        TDialogService::Instance().MessageBox(
            {QString(), QStringLiteral("Unable load selected file: ") + fileName, mtError, mbOK, this});
        return false;
    }
    // Done before the report becomes read-only below; the caption would otherwise just say
    // "Preview".
    if (loaded->title.isEmpty())
        loaded->title = fileName;
    m_pages = std::make_shared<const kyx::report::PreparedReport>(std::move(*loaded));
    UpdateCaption();
    ShowPage(1);
    return true;
}

void TfrmPreview::WithOwnDialog(const std::function<void()>& f)
{
    // A count rather than a flag, so that nested calls keep the preview open until the outermost
    // one ends.
    ++m_ownDialogs;
    f();
    --m_ownDialogs;
}

void TfrmPreview::AskSave()
{
    // The error message is shown inside the same call, so it too is covered by the dialog count.
    WithOwnDialog([this] {
        QString type;
        const QString name = AskSaveFileName(this, QStringLiteral("Save"), QString(), SaveTypes(), &type);
        // An empty name means that the dialog was cancelled.
        if (name.isEmpty())
            return;
        QString error;
        if (!SaveTo(name, type, &error))
            TDialogService::Instance().MessageBox({QString(), error, mtError, mbOK, this});
    });
}

void TfrmPreview::AskLoad()
{
    WithOwnDialog([this] {
        const QString name =
            AskOpenFileName(this, QStringLiteral("Load"), QString(), QStringLiteral("QuickReport files (*.qrp)"));
        if (!name.isEmpty())
            LoadReport(name);
    });
}

// A free-standing preview goes away when the clerk turns to another window; not while it prints, and not
// while its own save, load or message dialog holds the activation (closing then would free it under them).
void TfrmPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A docked preview is not a window and so stays open. The test for a modal widget also keeps
    // the preview while some other part of the program shows a modal dialog.
    if (event->type() == QEvent::ActivationChange && isWindow() && !isActiveWindow() && !m_busy &&
        m_ownDialogs == 0 && QApplication::activeModalWidget() == nullptr)
        close();
}

void TfrmPreview::closeEvent(QCloseEvent* event)
{
    // Closing deletes the widget, and Print still uses its members after m_print returns.
    if (m_busy) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TfrmPreview::eventFilter(QObject* watched, QEvent* event)
{
    // A docked preview gets its own size before its page area is laid out: the area's size decides the zoom.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        (m_mode == ZoomMode::Width || m_mode == ZoomMode::Fit))
        Render();
    // The event is only observed: the base class's answer lets the viewport handle its resize as
    // usual.
    return QWidget::eventFilter(watched, event);
}

namespace
{

// The pointers turn null by themselves when a preview is deleted, so a closed one leaves an empty
// entry and not a dangling one.
QList<QPointer<TfrmPreview>>& OpenPreviews()
{
    static QList<QPointer<TfrmPreview>> previews;
    return previews;
}

quintptr ShowPreviewWindow(const kyx::report::PreviewRequest& request)
{
    auto* preview = new TfrmPreview(request);
    if (request.host) {
        // Docked: fills the host without a border of its own.
        preview->setParent(request.host);
        preview->setWindowFlags(Qt::Widget);
        // A layout the host already has is used as it is, and the preview joins whatever it holds;
        // a second layout could not be set on the same widget.
        QLayout* layout = request.host->layout();
        if (!layout) {
            layout = new QVBoxLayout(request.host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(preview);
        preview->show();
    } else {
        preview->resize(900, 700);
        ShowInFront(*preview);
    }
    // Entries of deleted previews are cleared out here, at each opening, which keeps the list from
    // growing.
    OpenPreviews().removeAll(nullptr);
    OpenPreviews().append(preview);
    // The id is the widget's address, meaningful only while that preview exists.
    return reinterpret_cast<quintptr>(preview);
}

// The id is compared with the live previews and never turned back into a pointer. A preview that
// is printing refuses the close and stays open.
void ClosePreviewWindow(quintptr id)
{
    for (const QPointer<TfrmPreview>& preview : OpenPreviews())
        if (preview && reinterpret_cast<quintptr>(preview.data()) == id)
            preview->close();
}

} // namespace

kyx::report::PreviewHost PreviewWindows()
{
    return {ShowPreviewWindow, ClosePreviewWindow};
}
