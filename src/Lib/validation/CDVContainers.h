#pragma once
// Containers of a validation engine (tab sheets, panels, the form): their error counts, the
// valid/invalid image on a tab, visibility and caption. The widget work goes through
// ICDVWidgetOps, which the widget layer registers; the engine library links no widgets.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

// What containers and the engine need of the widget toolkit. A "tab sheet" is a page of a
// page control (a QTabWidget page); sheets are passed, and the ops find their page control.
class ICDVWidgetOps {
public:
    virtual ~ICDVWidgetOps() = default;

    virtual bool IsTabSheet(const QObject* object) const = 0;
    // The pages of the sheet's page control in tab order, and the active one (or nullptr).
    virtual QList<QObject*> Pages(const QObject* sheet) const = 0;
    virtual QObject* ActivePage(const QObject* sheet) const = 0;
    // Makes `page` the active page of the page control that holds `sheet` (nullptr: none).
    virtual void SetActivePage(QObject* sheet, QObject* page) = 0;
    virtual bool IsTabVisible(const QObject* sheet) const = 0;
    virtual void SetTabVisible(QObject* sheet, bool visible) = 0;
    virtual void SetTabImage(QObject* sheet, int imageIndex) = 0;

    virtual void SetVisible(QObject* object, bool visible) = 0;
    virtual QString Text(const QObject* object) const = 0;
    virtual void SetText(QObject* object, const QString& text) = 0;
    // Repaints the object (for a sheet: its page control).
    virtual void Repaint(QObject* object) = 0;
};

// The registered widget ops, or the plain-object ones: no tab sheets, visibility through the
// "visible" property, text through the first of the properties "text", "title", "windowTitle".
ICDVWidgetOps& CDVWidgetOps();
// Registers the widget layer's ops (not owned); nullptr returns to the plain-object ones.
void SetCDVWidgetOps(ICDVWidgetOps* ops);

// The "Tag" of a container control: its dynamic property "tag" as an integer (0 when unset).
int CDVTag(const QObject* object);

class TCDVContainer {
public:
    explicit TCDVContainer(QObject* container = nullptr);

    QObject* Container() const { return m_container; }
    void SetContainer(QObject* container) { m_container = container; }
    QString ContainerName() const;

    int ValidImageIndex() const { return m_validImageIndex; }
    int InvalidImageIndex() const { return m_invalidImageIndex; }
    void SetImageIndexes(int validIndex, int invalidIndex);

    int ErrorCount() const { return m_errorCount; }
    // A new count is stored; a tab sheet with both images set shows the invalid image while
    // the count is not 0, else the valid one.
    void SetErrorCount(int count);

    bool Visible() const { return m_visible; }
    // A new flag is stored. A tab sheet whose Tag is above 0 also shows or hides its tab, and
    // when the page that was active is gone (or none was) the first page with a visible tab
    // becomes active. Any other container only shows or hides itself.
    void SetVisible(bool visible);

    QString Caption() const;
    void SetCaption(const QString& caption);

    // Copies the container control, the error count, both image indexes and the visible flag.
    void Assign(const TCDVContainer& other);

private:
    QPointer<QObject> m_container;
    int m_validImageIndex = -1;
    int m_invalidImageIndex = -1;
    int m_errorCount = -1;
    bool m_visible = true;
};

class TCDVContainerList {
public:
    int Count() const { return int(m_items.size()); }
    TCDVContainer* Containers(int index) const;

    // The entry of that control, added when there is none yet.
    TCDVContainer* AddContainer(QObject* container);
    int IndexByControl(const QObject* container) const;
    TCDVContainer* ItemByControl(const QObject* container) const;
    // By component (object) name, compared exactly.
    int IndexByName(const QString& name) const;
    TCDVContainer* ItemByName(const QString& name) const;
    bool RemoveByControl(const QObject* container);
    bool RemoveByName(const QString& name);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TCDVContainer>> m_items;
};
