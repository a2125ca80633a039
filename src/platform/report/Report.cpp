/*
 * Lays bands out on pages from top to bottom and turns their controls into positioned page items.
 * A report owns its bands; each preparation uses a fresh run object that walks the records,
 * compares group keys and keeps the vertical position. Body bands pass through Emit, which asks
 * their event and breaks the page, and then through Place, which makes the items; page headers,
 * column headers and page footers go straight to Place. The total page count is filled in last,
 * when all pages exist.
 */
#include "platform/report/Report.h"

namespace kyx::report
{
namespace
{

// The closing bracket keeps the two apart: replacing [PAGE] leaves [PAGES] untouched for the later
// pass.
const QString kPagesToken = QStringLiteral("[PAGES]");
const QString kPageToken = QStringLiteral("[PAGE]");

} // namespace

// ---- bands -------------------------------------------------------------------------------------------------

Control& Band::Add(ControlKind kind, const QString& controlName, const QRectF& rectMm, int controlTag)
{
    auto control = std::make_unique<Control>();
    control->kind = kind;
    control->name = controlName;
    control->rect = rectMm;
    control->tag = controlTag;
    // The control lives on the heap, so the returned reference stays good when the vector grows.
    controls.push_back(std::move(control));
    return *controls.back();
}

Control& Band::AddLabel(const QString& caption, const QRectF& rectMm, const TextStyle& style, int tag)
{
    Control& label = Add(ControlKind::Label, QString(), rectMm, tag);
    label.caption = caption;
    label.style = style;
    return label;
}

Control* Band::Find(const QString& controlName) const
{
    // The first match wins. Controls made by AddLabel have an empty name and have to be kept by
    // reference instead.
    for (const auto& control : controls)
        if (control->name == controlName)
            return control.get();
    return nullptr;
}

Band& Band::AddChild(const QString& childName, double height)
{
    // A band has one child; a second call destroys the first, and references to it with it. Longer
    // chains come from calling AddChild on the child.
    child = std::make_unique<Band>();
    child->type = BandType::Child;
    child->name = childName;
    child->heightMm = height;
    return *child;
}

void Band::SetDisplay(int mask)
{
    // With mask 2, tag 2 is on, tag 3 is off (bit 1 is missing) and tag 0 is on under any mask.
    // Overwrites whatever enabled held before.
    for (const auto& control : controls)
        control->enabled = (mask & control->tag) == control->tag;
}

// ---- one preparation -----------------------------------------------------------------------------------------

class Report::Run
{
public:
    Run(Report& report, const std::vector<std::unique_ptr<Band>>& bands) : m_report(report), m_bands(bands) {}

    // Good for one call, since the result is moved out. StartPage has to come first: placing
    // anything needs a last page, and it also puts the first page's headers above the title.
    PreparedReport Prepare()
    {
        m_result.title = m_report.title;
        StartPage();
        if (Band* title = Of(BandType::Title))
            Emit(*title);
        Records();
        // The last record has no successor whose key change would print its group footers, so they
        // are printed here, before the summary.
        CloseGroups(0);
        if (Band* summary = Of(BandType::Summary))
            Emit(*summary);
        FinishPage();
        ResolvePageCount();
        return std::move(m_result);
    }

private:
    Band* Of(BandType type) const
    {
        for (const auto& band : m_bands)
            if (band->type == type)
                return band.get();
        return nullptr;
    }

    std::vector<Band*> AllOf(BandType type) const
    {
        std::vector<Band*> found;
        for (const auto& band : m_bands)
            if (band->type == type)
                found.push_back(band.get());
        return found;
    }

    double Top() const { return m_report.page.marginsMm.top(); }
    // The lowest edge body bands may reach, with the footer's height kept free. On the default
    // letter page with a 10 mm footer: 279.4 - 12.7 - 10 = 256.7 mm.
    double Bottom() const
    {
        const Band* footer = Of(BandType::PageFooter);
        return m_report.page.paperMm.height() - m_report.page.marginsMm.bottom() - (footer ? footer->heightMm : 0);
    }

    void StartPage()
    {
        m_result.pages.append(PreparedPage{m_report.page.paperMm, {}});
        // Set before the headers are placed, because their [PAGE] text reads it.
        m_report.m_pageNumber = int(m_result.pages.size());
        m_y = Top();
        m_bodyPrinted = false;
        // Headers use Place rather than Emit: Emit could call NewPage, which would start yet
        // another page from within this one.
        if (Band* header = Of(BandType::PageHeader))
            Place(*header);
        if (Band* columns = Of(BandType::ColumnHeader))
            Place(*columns);
    }

    void FinishPage()
    {
        if (Band* footer = Of(BandType::PageFooter)) {
            m_y = Bottom();
            Place(*footer);
        }
    }

    void NewPage()
    {
        FinishPage();
        StartPage();
    }

    void Records()
    {
        DataSource* source = m_report.source;
        // Without a source needData is asked before the first record too. With neither, "first" is
        // the answer, so exactly one record prints.
        const auto more = [&](bool first) {
            if (source)
                return first ? source->First() : source->Next();
            return m_report.needData ? m_report.needData() : first;
        };
        for (bool has = more(true); has; has = more(false))
            Record();
    }

    void Record()
    {
        // Groups nest in the order their bands were added, the outermost first.
        const std::vector<Band*> groups = AllOf(BandType::GroupHeader);
        for (size_t level = 0; level < groups.size(); ++level) {
            const QString key = groups[level]->groupKey ? groups[level]->groupKey() : QString();
            if (level < m_groupKeys.size() && m_groupKeys[level] == key)
                continue;
            // A change at one level ends that group and those inside it. Going from keys A,1 to
            // A,2 closes and reopens level 1 alone; going to B,1 reopens both, although the inner
            // key is the same. On the first record no keys are stored, so every group opens.
            CloseGroups(level);
            for (size_t open = level; open < groups.size(); ++open) {
                // The key is stored even when the header band then decides not to print, so the
                // list's size is the number of open groups.
                m_groupKeys.push_back(groups[open]->groupKey ? groups[open]->groupKey() : QString());
                Emit(*groups[open]);
            }
            // The inner levels were just opened with their current keys, so there is nothing left
            // to compare.
            break;
        }
        if (Band* detail = Of(BandType::Detail))
            Emit(*detail);
        for (Band* sub : AllOf(BandType::SubDetail))
            SubRecords(*sub);
    }

    void SubRecords(Band& sub)
    {
        if (!sub.rows) {
            Emit(sub);
            return;
        }
        for (bool has = sub.rows->First(); has; has = sub.rows->Next())
            Emit(sub);
    }

    // Prints the footers of the open groups from level on (innermost first) and forgets their keys.
    void CloseGroups(size_t level)
    {
        const std::vector<Band*> groups = AllOf(BandType::GroupHeader);
        for (size_t open = m_groupKeys.size(); open > level; --open)
            if (Band* footer = groups[open - 1]->footer)
                Emit(*footer);
        // The minimum keeps resize from adding empty keys when fewer groups are open than level.
        m_groupKeys.resize(std::min(m_groupKeys.size(), level));
    }

    void Emit(Band& band)
    {
        if (!band.enabled)
            return;
        bool print = true;
        // Runs before the height and forceNewPage are read, so the event may still change both for
        // this record.
        if (band.beforePrint)
            band.beforePrint(band, print);
        if (!print)
            return;
        // A forced break is skipped while the page has no body band yet, which avoids an empty
        // page. The small tolerance keeps rounding in the summed heights from pushing out a band
        // that fits exactly, such as 10 mm at 246.7 with a bottom of 256.7.
        if ((band.forceNewPage && m_bodyPrinted) || m_y + band.heightMm > Bottom() + 1e-6)
            NewPage();
        Place(band);
        m_bodyPrinted = true;
        // The child goes through Emit itself, with its own event and page check, so it may land on
        // the page after its parent.
        if (band.child)
            Emit(*band.child);
    }

    void Place(Band& band)
    {
        // The offset shifts what is printed but not m_y, so it never changes where pages break.
        // With a 12.7 mm margin and a 2 mm offset, a control at x 10 prints at 24.7.
        const QPointF origin(m_report.page.marginsMm.left() + m_report.page.offsetMm.x(),
                             m_y + m_report.page.offsetMm.y());
        // An onPrint event must not add controls to this band, because the loop is walking that
        // vector.
        for (const auto& control : band.controls)
            if (control->enabled)
                PlaceControl(*control, origin);
        m_y += band.heightMm;
    }

    QString ValueOf(const Control& control) const
    {
        switch (control.kind) {
        case ControlKind::Label:
            return control.caption;
        case ControlKind::DataText:
            // Without a source the caption prints alone.
            return control.caption + (m_report.source ? m_report.source->Text(control.field) : QString());
        case ControlKind::Expression:
            return control.expression ? control.expression() : QString();
        default:
            return {};
        }
    }

    void PlaceControl(Control& control, const QPointF& origin)
    {
        PageItem item;
        // Taken before onPrint runs, so a rect changed in that event counts from the next printing
        // on.
        item.rect = control.rect.translated(origin);
        bool placed = true;
        switch (control.kind) {
        case ControlKind::Label:
        case ControlKind::DataText:
        case ControlKind::Expression:
            placed = PlaceText(control, item);
            break;
        case ControlKind::Image:
            placed = !control.image.isNull();
            item.kind = PageItem::Image;
            item.image = control.image;
            break;
        case ControlKind::Shape:
            PlaceShape(control, item);
            break;
        case ControlKind::Barcode:
            placed = PlaceBarcode(control, item);
            break;
        }
        if (placed)
            m_result.pages.last().items.append(item);
    }

    // The control's text as printed (its print event may change it); false when there is none to print.
    bool PlaceText(Control& control, PageItem& item)
    {
        QString value = ValueOf(control);
        // Comes before the empty check and the token replacement: the event can supply a missing
        // text, suppress one by clearing it, or insert a page token. A style it sets is used at
        // once and stays for later records.
        if (control.onPrint)
            control.onPrint(control, value);
        if (value.isEmpty())
            return false;
        value.replace(kPageToken, QString::number(m_report.m_pageNumber));
        item.kind = PageItem::Text;
        item.text = value;
        item.style = control.style;
        return true;
    }

    static void PlaceShape(const Control& control, PageItem& item)
    {
        item.kind = control.shape == ShapeKind::Rectangle ? PageItem::Rect : PageItem::Line;
        item.penMm = control.penMm;
        // A line runs along the top edge of its rect when horizontal and along the left edge when
        // vertical; the other dimension is dropped.
        if (control.shape == ShapeKind::HorizontalLine)
            item.rect.setHeight(0);
        else if (control.shape == ShapeKind::VerticalLine)
            item.rect.setWidth(0);
    }

    // The symbol at its natural size (module and row size), from the control's top-left corner.
    bool PlaceBarcode(const Control& control, PageItem& item)
    {
        if (control.barcodeData.isEmpty())
            return false;
        const barcode::Symbol symbol = barcode::Encode(control.symbology, control.barcodeData, control.symbolOptions);
        // A symbol that cannot be made costs the report that one control and adds a warning; the
        // layout goes on.
        if (!symbol.ok()) {
            m_result.warnings.append(
                QStringLiteral("%1: the barcode could not be made (%2)").arg(control.name, symbol.error));
            return false;
        }
        const bool stacked = control.symbology == barcode::Symbology::Pdf417;
        // PDF417 height follows from its rows: 20 rows of 0.762 mm make 15.24 mm, whatever the
        // rect says.
        const double height = stacked ? symbol.rows * control.rowMm : control.rect.height();
        item.kind = PageItem::Image;
        // Each image column is one module wide, so 100 columns at 0.254 mm make 25.4 mm.
        item.rect.setSize(QSizeF(symbol.image.width() * control.moduleMm, height));
        item.image = symbol.image;
        item.smooth = false;
        return true;
    }

    // Works on finished items, since the total is unknown while pages are still being added: on a
    // three-page report "2 of [PAGES]" becomes "2 of 3".
    void ResolvePageCount()
    {
        const QString count = QString::number(m_result.pages.size());
        for (PreparedPage& page : m_result.pages)
            for (PageItem& item : page.items)
                if (item.kind == PageItem::Text)
                    item.text.replace(kPagesToken, count);
    }

    Report& m_report;
    const std::vector<std::unique_ptr<Band>>& m_bands;
    PreparedReport m_result;
    // Distance in mm from the paper's top to where the next band goes, printer offset not
    // included.
    double m_y = 0;
    // Whether a band has gone through Emit on the current page; headers do not count.
    bool m_bodyPrinted = false;
    // Keys of the open groups, the outermost first; the index matches the group header's level.
    std::vector<QString> m_groupKeys;
};

// ---- the report ----------------------------------------------------------------------------------------------

Report::Report() = default;
Report::~Report() = default;

// The order of calls matters for group headers and sub-details; for the other types looked up here
// the first band of the type is used. A group footer prints through its header's footer pointer,
// so adding the band is not enough.
Band& Report::AddBand(BandType type, const QString& name, double heightMm)
{
    auto band = std::make_unique<Band>();
    band->type = type;
    band->name = name;
    band->heightMm = heightMm;
    m_bands.push_back(std::move(band));
    return *m_bands.back();
}

Band* Report::FindBand(const QString& name) const
{
    // Looks at the report's own bands, not at child bands hanging below them.
    for (const auto& band : m_bands)
        if (band->name == name)
            return band.get();
    return nullptr;
}

PreparedReport Report::Prepare()
{
    RegisterFontSubstitutes();
    m_cancelled = false;
    m_pageNumber = 0;
    bool print = true;
    // Runs before any band is read, so the event may still change bands, page setup or title.
    if (beforePrint)
        beforePrint(print);
    if (!print) {
        // A run that was not cancelled has at least one page, even without records.
        m_cancelled = true;
        return {};
    }
    Run run(*this, m_bands);
    return run.Prepare();
}

} // namespace kyx::report
