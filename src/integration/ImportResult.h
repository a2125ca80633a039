#pragma once
// What an import did to each deal beyond storing it, so that the clerk is told and not only the log: the values
// it left out (a date, an amount or a number not in its fixed form), the values it cut to the column's width,
// and the values it kept although they look wrong (a VIN that is not 17 VIN characters or whose check digit
// fails). The import dialog only shows what this holds.
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

struct TImportNote {
    QString Key;     // the buffer key (or column) the value came from
    QString Column;  // the registration column it was meant for
    QString Value;   // the value as the deal gave it
    QString Problem; // what is wrong with it, in the clerk's words ("is not a date MM/DD/YYYY")
    enum Outcome { LeftEmpty, Cut, Kept } What = LeftEmpty;

    // One line for the clerk: Purchase Date "13/45/2026" is not a date MM/DD/YYYY; left empty.
    QString Text() const;
};

class TImportResult
{
public:
    void Clear() { m_deals.clear(); }
    // A new attempt at a deal: what an earlier attempt noted is forgotten.
    void Begin(const QString& control);
    void Add(const QString& control, const TImportNote& note);
    // The deal was not stored: nothing of it is to be told.
    void Forget(const QString& control);

    bool IsEmpty() const { return m_deals.isEmpty(); }
    QStringList Controls() const;
    QList<TImportNote> NotesOf(const QString& control) const;

    // What the clerk is told about these deals (control and the name shown with it), in this order; deals
    // without notes are skipped; empty when none of them has any.
    QString ClerkMessage(const QList<std::pair<QString, QString>>& deals) const;

private:
    struct Deal {
        QString control;
        QList<TImportNote> notes;
    };
    QList<Deal> m_deals;
};

// The clerk's name of a registration column the import writes (the column's own name when it has none).
QString ImportColumnCaption(const QString& column);

// What is wrong with a VIN as a deal gave it, in the clerk's words; empty when it is 17 VIN characters (digits
// and capitals other than I, O and Q) whose check digit is right, and for an empty VIN.
QString ImportedVinProblem(const QString& vin);
