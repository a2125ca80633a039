/*
 * Carries out the engine's container operations on Qt widgets and installs the hooks that run the
 * engine from forms and grids. The tab operations first look up the tab widget that owns a page;
 * for any other object they do nothing or return an empty result, while visibility, text and
 * repainting fall back to the object itself. The form hook applies a profile to a form, and the
 * grid hook resumes suspended engines. Both hooks are stored as callbacks and run later.
 */
#include "Lib/gui/CDVWidgetLayer.h"

#include "Lib/validation/CDVDbDataSet.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/gui/cKyxGrid.h"
#include "framework/gui/uCustomKyxForm.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace
{

QTabWidget* TabsOf(const QObject* sheet)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the owner is two parents up. A
    // null sheet or a different parent chain ends in null through the casts, and the indexOf check
    // confirms that the widget really is a page.
    const auto* page = qobject_cast<const QWidget*>(sheet);
    auto* stack = page ? qobject_cast<QStackedWidget*>(page->parentWidget()) : nullptr;
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(const_cast<QWidget*>(page)) >= 0 ? tabs : nullptr;
}

int IndexOf(const QObject* sheet)
{
    QTabWidget* tabs = TabsOf(sheet);
    return tabs ? tabs->indexOf(qobject_cast<QWidget*>(const_cast<QObject*>(sheet))) : -1;
}

} // namespace

bool TCDVQtWidgetOps::IsTabSheet(const QObject* object) const
{
    return TabsOf(object) != nullptr;
}

QList<QObject*> TCDVQtWidgetOps::Pages(const QObject* sheet) const
{
    QList<QObject*> pages;
    if (QTabWidget* tabs = TabsOf(sheet)) {
        // Pages whose tab is hidden are included, in tab order.
        for (int i = 0; i < tabs->count(); ++i)
            pages << tabs->widget(i);
    }
    return pages;
}

QObject* TCDVQtWidgetOps::ActivePage(const QObject* sheet) const
{
    QTabWidget* tabs = TabsOf(sheet);
    return tabs ? tabs->currentWidget() : nullptr;
}

void TCDVQtWidgetOps::SetActivePage(QObject* sheet, QObject* page)
{
    QTabWidget* tabs = TabsOf(sheet);
    // The page has to belong to the same tab widget as the sheet; a page that is not a widget
    // becomes null in the cast.
    if (tabs && page)
        tabs->setCurrentWidget(qobject_cast<QWidget*>(page));
}

bool TCDVQtWidgetOps::IsTabVisible(const QObject* sheet) const
{
    QTabWidget* tabs = TabsOf(sheet);
    return tabs && tabs->isTabVisible(IndexOf(sheet));
}

void TCDVQtWidgetOps::SetTabVisible(QObject* sheet, bool visible)
{
    if (QTabWidget* tabs = TabsOf(sheet))
        tabs->setTabVisible(IndexOf(sheet), visible);
}

void TCDVQtWidgetOps::SetTabImage(QObject* sheet, int imageIndex)
{
    // An index outside the image list clears the icon: with two images, 0 and 1 set one, while -1
    // or 2 removes it.
    if (QTabWidget* tabs = TabsOf(sheet))
        tabs->setTabIcon(IndexOf(sheet),
                         imageIndex >= 0 && imageIndex < m_images.size() ? m_images.at(imageIndex) : QIcon());
}

void TCDVQtWidgetOps::SetVisible(QObject* object, bool visible)
{
    // A page of a tab widget is shown by its tab widget when it becomes current; showing it here would put
    // it on top of the current page.
    if (TabsOf(object) != nullptr)
        return;
    if (auto* w = qobject_cast<QWidget*>(object))
        w->setVisible(visible);
    else if (object)
        object->setProperty("visible", visible);
}

QString TCDVQtWidgetOps::Text(const QObject* object) const
{
    // Tab pages come first because their caption belongs to the tab widget; as widgets they would
    // otherwise answer with their own windowTitle.
    if (QTabWidget* tabs = TabsOf(object))
        return tabs->tabText(IndexOf(object));
    if (const auto* box = qobject_cast<const QGroupBox*>(object))
        return box->title();
    // The first property the object has wins. A label answers with text, and a widget without text
    // or title still ends at windowTitle, which every QWidget has.
    for (const char* name : {"text", "title", "windowTitle"}) {
        const QVariant v = object ? object->property(name) : QVariant();
        if (v.isValid())
            return v.toString();
    }
    return {};
}

void TCDVQtWidgetOps::SetText(QObject* object, const QString& text)
{
    if (QTabWidget* tabs = TabsOf(object)) {
        tabs->setTabText(IndexOf(object), text);
        return;
    }
    if (auto* box = qobject_cast<QGroupBox*>(object)) {
        box->setTitle(text);
        return;
    }
    for (const char* name : {"text", "title", "windowTitle"}) {
        // Checked before setting, because setProperty with an undeclared name would add a dynamic
        // property and the loop would stop at the wrong name.
        if (object && object->property(name).isValid()) {
            object->setProperty(name, text);
            return;
        }
    }
}

void TCDVQtWidgetOps::Repaint(QObject* object)
{
    if (QTabWidget* tabs = TabsOf(object))
        tabs->update();
    else if (auto* w = qobject_cast<QWidget*>(object))
        w->update();
}

TCDVQtWidgetOps& CDVInstallWidgetOps()
{
    // Static, so the registered pointer stays valid after the return and repeated calls register
    // the same object.
    static TCDVQtWidgetOps ops;
    SetCDVWidgetOps(&ops);
    return ops;
}

void CDVInstallFormCustomizer(TCDV* engine)
{
    if (!engine) {
        TKyxFormCore::SetFormCustomizer({});
        return;
    }
    // The customizer can outlive the engine; the QPointer then becomes null and new forms are left
    // as they are.
    QPointer<TCDV> shared(engine);
    TKyxFormCore::SetFormCustomizer([shared](QWidget& form) {
        if (!shared)
            return;
        shared->SetActive(true);
        shared->SetRootContainer(&form);
        shared->ApplyProfile(TKyxFormCore::CustomizeProfileName(form));
    });
}

void CDVInstallGridResumer()
{
    TKyxDBGrid::SetValidationResumer([](kyx::db::Dataset& dataset) {
        for (CDVDbDataSet* link : CDVDbDataSet::ForDataset(&dataset)) {
            for (TCDV* engine : link->Engines()) {
                // Engines that are not suspended are skipped, so a resume does not make them
                // validate the record again. A suspended one is resumed before its record is
                // validated.
                if (engine->Suspended()) {
                    engine->SetSuspended(false);
                    engine->RecordValidations(false);
                }
            }
        }
    });
}
