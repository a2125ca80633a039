#pragma once
// The preview window: the prepared pages of a report, page by page and zoomed, with print, save (prepared
// file or export) and load. It is free-standing or docked without a border into a host widget, and frees
// itself when closed. It holds the pages itself (shared with nobody who could change them), so that it can
// print after the report that made them is gone.
#include "platform/report/PreviewHost.h"

#include <QWidget>
#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

// "title - 1 page" or "title - N pages".
QString PreviewCaption(const QString& title, int pageCount);
// The prepared format's name: ".qrp" is added when the name holds no full stop at all.
QString PreparedFileName(const QString& fileName);
// The type of the Save box's types (types, a file box's filter) a file is saved in: the type whose extension the
// name ends in, so that a name typed as "x.pdf" is a PDF whatever type was left chosen; for any other name the type
// chosen (none: the first).
QString SaveTypeOf(const QString& fileName, const QString& chosenType, const QString& types);

class TfrmPreview : public QWidget
{
    Q_OBJECT
public:
    enum class ZoomMode { Width, Hundred, Fit, Percent };

    explicit TfrmPreview(const kyx::report::PreviewRequest& request, QWidget* parent = nullptr);

    int PageCount() const;
    int CurrentPage() const { return m_page; }
    void ShowPage(int page);
    void FirstPage() { ShowPage(1); }
    void PreviousPage();
    void NextPage();
    void LastPage() { ShowPage(PageCount()); }
    void SetZoomMode(ZoomMode mode);
    void SetZoomPercent(int percent);
    int ZoomPercent() const { return m_zoom; }
    int Copies() const;
    void SetCopies(int copies);
    // Prints Copies times through the report's printer; false when nothing could be printed.
    bool Print();
    // The Save box's types, the prepared format first.
    static QString SaveTypes();
    // Saves the pages under the name given in the format of one of the Save box's types (SaveTypeOf: the type the
    // name's extension belongs to, else the type given): the prepared format adds ".qrp" to a name without any
    // full stop.
    bool SaveTo(const QString& fileName, const QString& type, QString* error = nullptr) const;
    bool SaveTo(const QString& fileName, QString* error = nullptr) const;
    // Loads a saved prepared file in place of the shown pages; a missing or unreadable file keeps them and tells
    // the clerk.
    bool LoadReport(const QString& fileName);
    bool IsBusy() const { return m_busy; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The width and fit zooms follow the page area's size, which is known only once the area is laid out.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolbar();
    void BuildPageMoves(QHBoxLayout* bar);
    void BuildZoom(QHBoxLayout* bar);
    void BuildPrintAndFiles(QHBoxLayout* bar);
    void UpdateCaption();
    void Render();
    void AskSave();
    void AskLoad();
    // Runs f while one of the window's own dialogs is open: losing activation to it does not close the window.
    void WithOwnDialog(const std::function<void()>& f);

    std::shared_ptr<const kyx::report::PreparedReport> m_pages;
    std::function<bool()> m_print;
    int m_page = 1;
    int m_zoom = 100;
    ZoomMode m_mode = ZoomMode::Width;
    bool m_busy = false;
    int m_ownDialogs = 0;
    QSpinBox* m_pageBox = nullptr;
    QSpinBox* m_zoomBox = nullptr;
    QSpinBox* m_copiesBox = nullptr;
    QToolButton* m_printButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
};

// This window as the report module's preview: each report opens one, docked into its host or on its own.
kyx::report::PreviewHost PreviewWindows();
