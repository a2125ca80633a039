#pragma once
// When and how a list screen imports deals: the poll of the import timer, the choice of the import road, the
// guard against a second import of the same screen while one runs (an import lets pending events through),
// and the count of new deals reported to the main window on every road.
#include <QString>
#include <QStringList>
#include <functional>

struct TListImportSettings {
    QString importExtension;  // "ImportExtension"
    bool adpWebSuite = false; // "ADPWebSuite"
    bool importFileSelect = false;
    QString importDUQType; // "D": direct import
    QString importDir;
    QString importXSLTFile, importXMLFile;
    bool useSystemTray = false;
};

// The roads and the screen's answers; the owner of the screen fills them.
struct TImportRoads {
    std::function<bool()> canProcess;      // a file road has something to import
    std::function<void()> importDirect;    // direct import
    std::function<void()> awsRecover;      // web-suite deal recovery
    std::function<void(bool xml)> importFiles; // the XML road (xml) or the buffer road
    std::function<int()> refreshAndValidate; // refreshes the list; the count of new deals
    std::function<void()> postImports;
    std::function<void(int count)> reportCount; // to the main window
    std::function<void(const QString& text)> warn;
    std::function<void(bool enabled)> setTimer;
    // The deals the direct road brought in as control=flag lines, taken from the import module (which then
    // forgets them).
    std::function<QStringList()> takeDirectImported;
    // Opens deals given as control=flag lines in the entry screen (the screen fills it).
    std::function<void(const QStringList& controls)> openDeals;
    // Whether the database server is given up: an import would only wait on it, so the timer's turn skips.
    std::function<bool()> serverGivenUp;
};

class TListImport
{
public:
    using SettingsSource = std::function<TListImportSettings()>;
    // The settings are read at every use: what the clerk changed in Options takes effect on a list already open.
    TListImport(SettingsSource settings, TImportRoads roads) : m_settings(std::move(settings)), m_roads(std::move(roads)) {}
    TListImport(const TListImportSettings& settings, TImportRoads roads)
        : TListImport([settings] { return settings; }, std::move(roads))
    {
    }

    bool WebSuite() const;
    // Our own XSLT road: a translation file is named and every named file exists.
    bool UseXMLImport() const;
    // The timer's turn: false while a host exchange is open, while this screen imports, while the database server
    // is given up, when the import is chosen by hand or there is nothing to import, or when the screen cannot
    // import now.
    bool ShouldPoll(bool importEnabled, bool exchangeOpen) const;
    // Runs one import (the handler of "import deals now").
    void Execute();
    bool Importing() const { return m_importing; }

private:
    static bool WebSuite(const TListImportSettings& s);
    static bool UseXMLImport(const TListImportSettings& s);
    // Marks the screen as importing and holds the timer while one import runs.
    struct ImportingGuard {
        TListImport& self;
        explicit ImportingGuard(TListImport& s);
        ~ImportingGuard();
        ImportingGuard(const ImportingGuard&) = delete;
        ImportingGuard& operator=(const ImportingGuard&) = delete;
    };
    void FinishImport();
    void ExecuteDirect();
    void ExecuteFiles(const TListImportSettings& s);

    SettingsSource m_settings;
    TImportRoads m_roads;
    bool m_importing = false;
};
