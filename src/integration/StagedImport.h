#pragma once
// What the two staged import roads (the XML road and the direct road) share with the clerk: the items of the
// pick list "Import Registration", the overwrite question of the XML road, the window "Direct Import Request"
// and the copy progress; the GUI hands its implementation of IStagedImportUi to the import module.
#include <QString>
#include <QStringList>
#include <functional>

// The staging table's column that names the import run that staged a row. A run writes its key into every row
// it stages and finds its rows by it: a staged row's id is the highest id plus one when it is drawn, and comes
// back once the rows above it are gone, so an id cannot tell this run's row from one another workstation staged
// since.
inline const QString kImportRunColumn = QStringLiteral("ImportRun");
// A new import run's key (a UUID, no longer than the column): drawn once, by no other run of any workstation.
QString NewImportRun();

// One staged deal in the pick list.
struct TStagedDeal {
    QString control, name, vin;
    QString status = QStringLiteral("Available");
};

// The item of a staged row whose "ImportDialogSelection" columns hold these values, by position: 0 the control,
// 1 the owner type (L: lease), 2 and 3 (or 2 and 5 for a lease) the parts of the name, 6 the VIN.
TStagedDeal StagedDealItem(const QStringList& values);

// The answers to "Control ... already exists. Would you like to overwrite this record?" over one run. A new
// control is always imported; No skips that control only; No to All skips the later existing controls; Yes to
// All imports them without asking.
class TOverwriteAnswers
{
public:
    // ask: shows the question and gives mrYes, mrNo, mrNoToAll or mrYesToAll.
    bool ShouldImport(bool exists, const std::function<int()>& ask);

private:
    enum class All { Ask, Yes, No } m_all = All::Ask;
};

// The rules of "Direct Import Request", without the window.
class TDirectImportRequest
{
public:
    // defaultImportBy: "DirImpDefaultImportBy" ("SN" stock numbers, "DN" deal numbers).
    explicit TDirectImportRequest(const QString& defaultImportBy);
    QString DealIdType() const { return m_dealIdType; }
    QString LabelText() const;
    // The memo's numbers joined by ","; empty when none; nullopt-like: valid is false when a line holds a
    // character other than A-Z, a-z, 0-9 and ",".
    static QString BuildDealNumStockList(const QString& memo, bool& valid);
    // The first character a number cannot hold, as "Line 2 holds a blank"; empty when there is none.
    static QString InvalidCharacter(const QString& memo);
    // The error line for the memo, or an empty text when the request can go.
    QString Check(const QString& memo);
    QString Numbers() const { return m_numbers; }

private:
    QString m_dealIdType, m_word, m_numbers;
};

class IStagedImportUi
{
public:
    virtual ~IStagedImportUi() = default;
    // "Import Registration": the controls the clerk chose to import (in the order chosen).
    virtual QStringList PickStaged(const QList<TStagedDeal>& deals) = 0;
    // "Direct Import Request": shows the window; run is called with the checked numbers and reports progress
    // (deal n of total) through the callback it is given; it answers false when the import failed. False when the
    // clerk cancelled.
    virtual bool RunDirectRequest(TDirectImportRequest& request,
                                  const std::function<bool(std::function<void(int, int)>)>& run) = 0;
    // "Copying Imported Record ......".
    virtual void CopyShow(int maximum) = 0;
    virtual void CopyStep(int n, int total, const QString& control) = 0;
    virtual void CopyHide() = 0;
};
