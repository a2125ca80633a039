#pragma once
// Joins the validation engine to the widget toolkit: the container operations on tab pages, the customizing
// profile of every window as it is made, and the data grid's Shift-click resume.
#include "Lib/validation/CDVContainers.h"

#include <QIcon>
#include <QList>
#include <QPointer>

class TCDV;

// The container operations on Qt widgets: a tab sheet is a page of a QTabWidget.
class TCDVQtWidgetOps : public ICDVWidgetOps
{
public:
    // The images tab sheets show by index (valid and invalid marks).
    void SetImages(const QList<QIcon>& images) { m_images = images; }

    bool IsTabSheet(const QObject* object) const override;
    QList<QObject*> Pages(const QObject* sheet) const override;
    QObject* ActivePage(const QObject* sheet) const override;
    void SetActivePage(QObject* sheet, QObject* page) override;
    bool IsTabVisible(const QObject* sheet) const override;
    void SetTabVisible(QObject* sheet, bool visible) override;
    void SetTabImage(QObject* sheet, int imageIndex) override;
    void SetVisible(QObject* object, bool visible) override;
    QString Text(const QObject* object) const override;
    void SetText(QObject* object, const QString& text) override;
    void Repaint(QObject* object) override;

private:
    QList<QIcon> m_images;
};

// Registers the widget operations with the engine library (once) and returns them.
TCDVQtWidgetOps& CDVInstallWidgetOps();

// Every window made from now on is customized by the engine: switched on, the window as its root container,
// and the profile "CUSTOMIZE " + the window's name applied. nullptr stops it.
void CDVInstallFormCustomizer(TCDV* engine);

// Installs the grid's resumer: every suspended engine bound to the grid's dataset (through any link of it,
// see CDVDbDataSet::ForDataset) is resumed and validates the current record.
void CDVInstallGridResumer();
