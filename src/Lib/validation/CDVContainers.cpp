/*
 * Tracks the containers of a form with their error count, tab images and visibility, and applies
 * changes through a replaceable set of widget operations. CDVWidgetOps() gives the installed set,
 * or a fallback that works on plain QObject properties and knows no tab sheets. TCDVContainer
 * stores its state and calls the operations only when a count or visibility really changes. The
 * list owns its entries and finds them by object or by name.
 */
#include "Lib/validation/CDVContainers.h"

#include <QMetaProperty>
#include <QVariant>

namespace {

// Containers without a widget layer: plain objects with Qt properties.
class PlainObjectOps : public ICDVWidgetOps {
public:
    bool IsTabSheet(const QObject*) const override { return false; }
    QList<QObject*> Pages(const QObject*) const override { return {}; }
    QObject* ActivePage(const QObject*) const override { return nullptr; }
    void SetActivePage(QObject*, QObject*) override {}
    bool IsTabVisible(const QObject*) const override { return false; }
    void SetTabVisible(QObject*, bool) override {}
    void SetTabImage(QObject*, int) override {}
    void SetVisible(QObject* object, bool visible) override { object->setProperty("visible", visible); }
    QString Text(const QObject* object) const override
    {
        const char* name = textProperty(object);
        return name ? object->property(name).toString() : QString();
    }
    void SetText(QObject* object, const QString& text) override
    {
        // With no known text property, a dynamic "text" property is created, which textProperty
        // finds on the next call.
        object->setProperty(textProperty(object) ? textProperty(object) : "text", text);
    }
    void Repaint(QObject*) override {}

private:
    static const char* textProperty(const QObject* object)
    {
        // The order decides which property wins: an object with both "text" and "title" uses
        // "text". The second test also finds dynamic properties, which the meta-object does not
        // list.
        for (const char* name : {"text", "title", "windowTitle"}) {
            if (object->metaObject()->indexOfProperty(name) >= 0 || object->property(name).isValid())
                return name;
        }
        return nullptr;
    }
};

PlainObjectOps g_plainOps;
ICDVWidgetOps* g_ops = nullptr;

} // namespace

ICDVWidgetOps& CDVWidgetOps()
{
    return g_ops ? *g_ops : g_plainOps;
}

void SetCDVWidgetOps(ICDVWidgetOps* ops)
{
    // Only the pointer is kept, so the object must outlive its use here; null brings back the
    // plain fallback.
    g_ops = ops;
}

int CDVTag(const QObject* object)
{
    // An object without a "tag" property gives 0, as a null object does.
    return object ? object->property("tag").toInt() : 0;
}

// ---------------------------------------------------------------------------------------------

TCDVContainer::TCDVContainer(QObject* container) : m_container(container) {}

QString TCDVContainer::ContainerName() const
{
    return m_container ? m_container->objectName() : QString();
}

void TCDVContainer::SetImageIndexes(int validIndex, int invalidIndex)
{
    m_validImageIndex = validIndex;
    m_invalidImageIndex = invalidIndex;
}

void TCDVContainer::SetErrorCount(int count)
{
    if (count == m_errorCount)
        return;
    m_errorCount = count;
    ICDVWidgetOps& ops = CDVWidgetOps();
    // Both image indexes must be zero or more; a negative one leaves the tab image alone. The
    // count is stored either way.
    if (m_container && ops.IsTabSheet(m_container) && m_validImageIndex >= 0 && m_invalidImageIndex >= 0)
        ops.SetTabImage(m_container, count != 0 ? m_invalidImageIndex : m_validImageIndex);
}

void TCDVContainer::SetVisible(bool visible)
{
    // The comparison is with the recorded state, not the widget's own, so a widget shown or hidden
    // elsewhere is not corrected by a repeated call.
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (!m_container)
        return;
    ICDVWidgetOps& ops = CDVWidgetOps();
    // Only a tab sheet with a tag above zero gets the page handling below; other containers are
    // simply shown or hidden.
    if (CDVTag(m_container) <= 0 || !ops.IsTabSheet(m_container)) {
        ops.SetVisible(m_container, visible);
        return;
    }
    // The active page is read before the tab changes, so that it can be made active again
    // afterwards.
    QObject* active = ops.ActivePage(m_container);
    ops.SetTabVisible(m_container, visible);
    ops.SetVisible(m_container, visible);
    // If the active page is no longer visible, the first visible one takes over: with pages A, B
    // and C, hiding the active B selects A. When none is visible, null is passed on.
    if (!active || !ops.IsTabVisible(active)) {
        active = nullptr;
        for (QObject* page : ops.Pages(m_container)) {
            if (ops.IsTabVisible(page)) {
                active = page;
                break;
            }
        }
    }
    ops.SetActivePage(m_container, active);
    ops.Repaint(m_container);
}

QString TCDVContainer::Caption() const
{
    return m_container ? CDVWidgetOps().Text(m_container) : QString();
}

void TCDVContainer::SetCaption(const QString& caption)
{
    if (m_container)
        CDVWidgetOps().SetText(m_container, caption);
}

void TCDVContainer::Assign(const TCDVContainer& other)
{
    // Copies the recorded state only; no widget operation runs.
    m_container = other.m_container;
    m_errorCount = other.m_errorCount;
    m_validImageIndex = other.m_validImageIndex;
    m_invalidImageIndex = other.m_invalidImageIndex;
    m_visible = other.m_visible;
}

// ---------------------------------------------------------------------------------------------

TCDVContainer* TCDVContainerList::Containers(int index) const
{
    // The range check also turns the -1 of a failed index search into nullptr, which the ItemBy
    // methods rely on.
    return index >= 0 && index < Count() ? m_items.at(size_t(index)).get() : nullptr;
}

TCDVContainer* TCDVContainerList::AddContainer(QObject* container)
{
    if (TCDVContainer* existing = ItemByControl(container))
        return existing;
    // Each entry is allocated separately, so pointers returned earlier stay valid when the vector
    // grows.
    m_items.push_back(std::make_unique<TCDVContainer>(container));
    return m_items.back().get();
}

int TCDVContainerList::IndexByControl(const QObject* container) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items.at(size_t(i))->Container() == container)
            return i;
    }
    return -1;
}

TCDVContainer* TCDVContainerList::ItemByControl(const QObject* container) const
{
    return Containers(IndexByControl(container));
}

int TCDVContainerList::IndexByName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        // The name must match exactly, letter case included, and the first match wins.
        if (m_items.at(size_t(i))->ContainerName() == name)
            return i;
    }
    return -1;
}

TCDVContainer* TCDVContainerList::ItemByName(const QString& name) const
{
    return Containers(IndexByName(name));
}

bool TCDVContainerList::RemoveByControl(const QObject* container)
{
    const int i = IndexByControl(container);
    if (i < 0)
        return false;
    // Erasing destroys the entry, so pointers to it become invalid, and later entries move down
    // one position.
    m_items.erase(m_items.begin() + i);
    return true;
}

bool TCDVContainerList::RemoveByName(const QString& name)
{
    const int i = IndexByName(name);
    if (i < 0)
        return false;
    m_items.erase(m_items.begin() + i);
    return true;
}
