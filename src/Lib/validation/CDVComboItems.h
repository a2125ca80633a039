#pragma once
// Lookup lists: named code/description lists shown in combo boxes and radio groups, each
// loaded from a query named in the lookup-list file "CDVQuery.Txt", and the application-wide
// registry that finds them by name.
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class ICDVInterface;
class ICDVQueryRunner;
class TCDVComboItemList;

struct TQueryParams {
    QString QueryName;
    QString dbName;                   // database the query runs against ("dbTbls", ...)
    TCDVComboType ComboType = cbtNormal;
    QString SQL;                      // first column the code, second the description
    QString Parameter;                // value of the query's single parameter, or empty
};

class TCDVComboItem : public QObject {
public:
    TCDVComboItem(TCDVComboItemList* owner, const TQueryParams& params);

    const TQueryParams& QueryParams() const { return m_params; }
    QString Name() const { return m_params.QueryName; }
    TCDVComboType ComboType() const { return m_params.ComboType; }
    QString SQL() const { return m_params.SQL; }
    QString Parameter() const { return m_params.Parameter; }
    // A different value is stored and the list reloads; false with a message when the reload fails.
    bool SetSQL(const QString& sql, QString* error = nullptr);
    bool SetParameter(const QString& parameter, QString* error = nullptr);
    // Replaces every parameter and reloads.
    bool SetQueryParams(const TQueryParams& params, QString* error = nullptr);

    // Codes and descriptions: equal length, entry i of one belongs to entry i of the other.
    const QStringList& CodeList() const { return m_codes; }
    const QStringList& DescList() const { return m_descs; }
    int Count() const { return int(m_codes.size()); }

    // Empties the list and fills it from its query, one entry per row in the query's order;
    // the attached controls are updated. False with a message when the query fails (the list
    // stays empty).
    bool LoadFromQuery(QString* error = nullptr);
    bool Refresh(QString* error = nullptr) { return LoadFromQuery(error); }
    // Whether the last load from the query succeeded (a list whose query failed is empty, not
    // a list of no codes).
    bool Loaded() const { return m_loaded; }

    // The description of a code and the code of a description, letter case ignored, first
    // match; empty when absent.
    QString GetDesc(const QString& code) const;
    QString GetCode(const QString& desc) const;
    int IndexOfCode(const QString& code) const;
    int IndexOfDesc(const QString& desc) const;

    // Appends a pair when both texts are not empty.
    void AddItem(const QString& code, const QString& desc);
    // Replaces the description of an existing code when both texts are not empty.
    void EditItem(const QString& code, const QString& desc);
    // Removes an existing code with its description.
    void DeleteItem(const QString& code);

    // Attaches a control once and sends it the list; a destroyed control is dropped. Combo
    // boxes and radio groups receive the list (ICDVInterface::CDVAssignLookup) after every
    // change; other controls are attached and receive nothing.
    void AddControl(QObject* control);
    int ControlCount() const;
    // Detaches a control; it receives this list no more.
    void RemoveControl(const QObject* control);
    // Empties both lists and detaches every control.
    void Clear();

private:
    void NotifyChanges();
    void NotifyControl(QObject* control) const;
    void Reindex() const;

    TCDVComboItemList* m_owner;
    TQueryParams m_params;
    QStringList m_codes;
    QStringList m_descs;
    QList<QPointer<QObject>> m_controls;
    mutable QHash<QString, int> m_codeIndex; // folded text -> first position
    mutable QHash<QString, int> m_descIndex;
    mutable bool m_indexed = false;
    bool m_loaded = false;
};

class TCDVComboItemList : public QObject {
public:
    explicit TCDVComboItemList(QObject* parent = nullptr);
    ~TCDVComboItemList() override;

    // The scheme the registry belongs to; kept only.
    TCDVScheme* CDVScheme() const { return m_scheme; }
    void SetCDVScheme(TCDVScheme* scheme) { m_scheme = scheme; }

    // Where the lists' queries run; not owned. Without one every load fails (and is logged).
    ICDVQueryRunner* QueryRunner() const { return m_runner; }
    void SetQueryRunner(ICDVQueryRunner* runner) { m_runner = runner; }

    QString QueryFileName() const { return m_queryFileName; }
    // A different, non-empty name reads the file at once, as LoadQueries does, but its lists are made
    // (their queries run) only when the registry is first asked for a list, or changed: a program that
    // starts up pays for the queries once a window or a rule needs a list, and the lists then hold what
    // the tables hold at that moment.
    void SetQueryFileName(const QString& name);
    // Reads the lookup-list file from the program's folder now, when it exists: every list is
    // discarded, then each line defines a list (see the grammar in the .cpp). Lines that cannot
    // be used and lists whose query fails are written to the validation error log; loading goes
    // on with the next line. A missing file changes nothing.
    void LoadQueries();

    // Creates a list, loads it and registers it when the name is free; returns it (owned by the registry).
    TCDVComboItem* SetQuery(const TQueryParams& params, QString* error = nullptr);
    // As SetQuery when the name is free, else replaces that list's parameters and reloads it.
    TCDVComboItem* AddAQuery(const TQueryParams& params, QString* error = nullptr);
    // Reloads the named list; false when absent or when its query fails.
    bool LoadAQuery(const QString& name, QString* error = nullptr);

    // The list registered under the name (letter case ignored, first wins); nullptr when absent.
    TCDVComboItem* LookupListByName(const QString& name) const;
    // The named list, or an empty list (with a line in the validation error log) when the
    // registry has no list of that name: for callers that read a list the file must define.
    const TCDVComboItem& ListOrEmpty(const QString& name) const;
    TCDVComboItem* LookupLists(int index) const;
    QString PairName(int index) const;
    int Count() const { return int(Registered().size()); }
    int IndexOf(const QString& name) const;

    QString GetDescription(const QString& listName, const QString& code) const;
    QString GetCode(const QString& listName, const QString& desc) const;
    // A copy of the named list's parameters; false (params unchanged) when absent.
    bool GetQueryParams(const QString& name, TQueryParams* params) const;

    // Registers a list under a name and takes it over; its position, or -1 when the name is taken.
    int AddLookupItem(const QString& name, TCDVComboItem* item);
    // Discards every list (and a file still waiting to be loaded).
    void Clear();

private:
    struct Entry {
        QString Name;
        TCDVComboItem* Item;
    };
    // The registered lists, the file named last loaded first: every reader and every change of the
    // registry goes through here.
    const QList<Entry>& Registered() const;
    // The lines of the file named, from the program's folder; false (a read error logged) without them.
    bool ReadQueryFile(QStringList* lines) const;
    // Discards every list and makes one of each usable line.
    void MakeLists(const QStringList& lines);
    void LoadLine(const QString& fileName, int lineNo, const QString& line);

    QPointer<TCDVScheme> m_scheme;
    ICDVQueryRunner* m_runner = nullptr;
    QString m_queryFileName;
    mutable bool m_fileWaiting = false; // the lines of the file named wait to be made lists
    mutable QStringList m_waitingLines;
    QList<Entry> m_registered;
    QList<TCDVComboItem*> m_owned; // every list created, registered or not
    QHash<QString, int> m_index; // folded name -> position
    mutable TCDVComboItem* m_empty = nullptr;
};

enum class CDVQueryLine { Comment, Blank, TooFewItems, Valid };

// Parses one line of the lookup-list file into the parameters of a list.
CDVQueryLine CDVParseQueryLine(const QString& line, TQueryParams* params);
