/*
 * Turns rows of the control table into bound widgets on a scrolling page. The constructor sets up
 * the scroll area and two column layouts; Add then finds or makes the row's group box, builds the
 * control for its kind, binds it to the shared data source and places it in the group's grid;
 * Finish settles which boxes show. Group counts and column heights carry over from one Add to the
 * next, so the order of the calls decides the layout, and Finish belongs after the last Add.
 */
#include "screens/entry/RegtPageBuilder.h"

#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/gui/FormRows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{
// An edit the clerk only reads (host values, totals): stays read-only whatever row it shows, and looks it.
class TReadOnlyDBEdit : public TCDVDBEdit
{
public:
    // Click focus keeps the edit out of the Tab order, while the clerk can still click into it to
    // select and copy its text.
    explicit TReadOnlyDBEdit(QWidget* parent) : TCDVDBEdit(parent) { setFocusPolicy(Qt::ClickFocus); }
    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override
    {
        // The base colours the edit for its state first; the window colour then replaces its
        // background, so a state change does not make it look editable.
        TCDVDBEdit::CDVInvalidate(state, color);
        QPalette p = palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        setPalette(p);
    }

protected:
    void ShowField(kyx::db::Field* field) override
    {
        // Showing a field may change the read-only state, so it is set again after the base has
        // run.
        TCDVDBEdit::ShowField(field);
        setReadOnly(true);
    }
};

template <typename W>
W* Bound(W* w, kyx::db::DataSource* source, const QString& column)
{
    w->SetDataSource(source);
    w->SetDataField(column);
    return w;
}

QWidget* MakeEdit(const TRegtControl& c, QWidget* parent, kyx::db::DataSource* source)
{
    const QString column = QString::fromLatin1(c.Column);
    auto* e = Bound((c.Flags & cfReadOnly) ? new TReadOnlyDBEdit(parent) : new TCDVDBEdit(parent), source, column);
    if (c.MaxLength > 0)
        e->SetLengthLimit(c.MaxLength);
    // A VIN is read and compared whole: its edits are wide enough to show one.
    if (column == u"VehVIN")
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("1HGCM82633A004352")) + 16);
    // Gives the edit its read-only look at once, before the engine first reports a state for it.
    if (c.Flags & cfReadOnly)
        e->CDVInvalidate(ccsEditable, CDVColor::system(CDVColor::BtnFace));
    return e;
}

QWidget* MakeCombo(const TRegtControl& c, QWidget* parent, kyx::db::DataSource* source)
{
    auto* b = Bound(new TCDVDBComboBox(parent), source, QString::fromLatin1(c.Column));
    if (c.Kind == TCtlKind::Editable)
        b->SetComboType(cbtEditable);
    else if (c.Kind == TCtlKind::DescCode)
        b->SetComboType(cbtDescCode);
    // A Qt combo box has a line edit only while it is editable, so the type is set before the
    // length limit.
    if (c.Kind == TCtlKind::Editable && c.MaxLength > 0 && b->lineEdit() != nullptr)
        b->lineEdit()->setMaxLength(c.MaxLength);
    return b;
}

QWidget* MakeControl(const TRegtControl& c, QWidget* parent, kyx::db::DataSource* source)
{
    const QString column = QString::fromLatin1(c.Column);
    switch (c.Kind) {
    case TCtlKind::Edit:
        return MakeEdit(c, parent, source);
    case TCtlKind::Date: {
        auto* e = Bound(new TCDVDBDateEdit(parent), source, column);
        e->setReadOnly(c.Flags & cfReadOnly);
        return e;
    }
    case TCtlKind::Check: {
        auto* b = Bound(new TCDVDBCheckBox(parent), source, column);
        b->setText(QString::fromLatin1(c.Caption));
        return b;
    }
    case TCtlKind::Radio: {
        auto* r = Bound(new TCDVDBRadioGroup(parent), source, column);
        r->SetItems({QStringLiteral("Lien 1"), QStringLiteral("Lien 2")}, {QStringLiteral("1"), QStringLiteral("2")}, 2);
        return r;
    }
    case TCtlKind::Combo:
    case TCtlKind::Editable:
    case TCtlKind::DescCode:
        return MakeCombo(c, parent, source);
    }
    return nullptr;
}

bool IsPanelName(const QString& group)
{
    return group.startsWith(u"pnl") || group.startsWith(u"gb") || group.startsWith(u"grp");
}

// Panel names serve as object names unchanged; a caption keeps just its letters and digits behind
// "grp", so "Fees & Taxes" would become "grpFeesTaxes".
QString GroupObjectName(const QString& group)
{
    if (IsPanelName(group))
        return group;
    // The rule profiles show and hide the lien-maintenance group by this name; its caption is what the clerk reads.
    if (group == u"Lien Maintenace")
        return QStringLiteral("gbLienMaintenance");
    QString name = QStringLiteral("grp");
    for (QChar c : group) {
        if (c.isLetterOrNumber())
            name += c;
    }
    return name;
}

QString GroupTitle(const QString& group)
{
    if (group == u"gbRenewal")
        return QStringLiteral(" Registration Information ");
    return IsPanelName(group) ? QString() : group;
}

} // namespace

TRegtPageBuilder::TRegtPageBuilder(QWidget* page, kyx::db::DataSource* source) : m_page(page), m_source(source)
{
    // On a small screen a page scrolls instead of cutting off its right-hand groups.
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    body->setObjectName(page->objectName() + QStringLiteral("Body"));
    scroll->setWidget(body);
    pageLayout->addWidget(scroll);
    auto* columns = new QHBoxLayout(body);
    for (QVBoxLayout*& column : m_columns) {
        column = new QVBoxLayout;
        columns->addLayout(column, 1);
    }
}

TRegtPageBuilder::TGroup& TRegtPageBuilder::GroupFor(const QString& group)
{
    if (auto it = m_groups.find(group); it != m_groups.end())
        return it.value();
    TGroup g;
    g.Box = new QGroupBox(GroupTitle(group), m_page);
    g.Box->setObjectName(GroupObjectName(group));
    g.Grid = new QGridLayout(g.Box);
    // A tie goes left. A first group of five controls adds one for its heading and three for its
    // rows, so the heights are 4 and 0 and the next group goes right; with two controls it brings
    // that side to 2, and a third group goes right as well.
    g.Column = m_heights[1] < m_heights[0] ? 1 : 0;
    m_columns[g.Column]->addWidget(g.Box);
    m_heights[g.Column] += 1;
    // The reference points into the hash and holds until another group is inserted, so it must be
    // used before the next call.
    return m_groups.insert(group, g).value();
}

QWidget* TRegtPageBuilder::Add(const TRegtControl& c)
{
    TGroup& g = GroupFor(QString::fromLatin1(c.Group));
    // Hidden controls are counted too and keep their cell: the fourth control, n = 3, goes to row
    // 1, grid column 2.
    const int n = g.Count++;
    QWidget* control = MakeControl(c, g.Box, m_source);
    control->setObjectName(QString::fromLatin1(c.Name));
    const bool shown = !(c.Flags & cfHidden);
    // A check box carries its caption itself; the lienholder choice has none.
    const bool labelled = c.Kind != TCtlKind::Check && c.Kind != TCtlKind::Radio;
    const QList<QLabel*> labels =
        AddFormRows(g.Grid, {{labelled ? QString::fromLatin1(c.Caption) : QString(), control, 0, n / 2, (n % 2) * 2}},
                    [](const QString& caption, QWidget* parent) { return new TCDVLabel(caption, parent); });
    if (QLabel* label = labels.constFirst())
        label->setVisible(shown);
    control->setVisible(shown);
    // A panel-hidden control is itself visible but does not count here, so Finish hides a group
    // made up of such controls, and they appear as soon as its box is shown.
    g.AnyShown = g.AnyShown || (shown && !(c.Flags & cfPanelHidden));
    if (n % 2 == 0)
        m_heights[g.Column] += 1;
    return control;
}

void TRegtPageBuilder::Finish()
{
    for (const TGroup& g : std::as_const(m_groups)) {
        g.Box->setVisible(g.AnyShown);
        g.Grid->setColumnStretch(1, 1);
        g.Grid->setColumnStretch(3, 1);
    }
}

// Gives nullptr for a group that Add has not made yet.
QGridLayout* TRegtPageBuilder::Grid(const QString& group) const
{
    return m_groups.value(group).Grid;
}

QList<QIcon> RegtTabImages()
{
    // The position in the result is the image index: the indexes listed here get a green mark and
    // the rest of the eighteen a red one, so 2 is green and 3 is red.
    static const QList<int> valid{2, 4, 6, 8, 10, 12, 14, 17}; // 4: the inquiry page
    QList<QIcon> icons;
    for (int i = 0; i < 18; ++i) {
        QPixmap pm(12, 12);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(valid.contains(i) ? QColor(0x2e, 0x9e, 0x44) : QColor(0xd0, 0x30, 0x30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 10, 10);
        icons << QIcon(pm);
    }
    return icons;
}
