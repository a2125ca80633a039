#pragma once
// The text a keyboard-wedge scanner types from the PDF417 barcode on the back of a driver's licence or
// identification card (AAMVA DL/ID layout: a header line beginning "ANSI", then one data element per line, each
// beginning with its three-letter identifier), split into the card holder's data elements.
#include <QString>

struct TLicenceCard {
    QString Header; // the header text between "ANSI" and the "DL" subfile designator
    QString ID;     // DAQ, taken from the header line
    QString FName, MName, LName, NSuffix, GivenName;
    QString BirthDate, IssueDate, ExpDate; // as the card holds them
    QString Addr1, Addr2, City, State, Zip;
    QString Sex, EyeColor, Height, Weight;
    QString Country; // DCG (version 2 onward), when the card gives it
};

namespace licence
{
// The standard's compliance indicator "@", the first character of every scan.
bool IsScanned(const QString& text);
// Parses the scanner's text into card; true when a header line was found. A later line with the same
// identifier overwrites the earlier value; lines of other identifiers are ignored.
bool BuildCard(const QString& text, TLicenceCard& card);
// A scan is taken only when its header was found and it carries the number (DAQ) and the last name (DCS): a
// garbled scan must not copy empty or shifted values into the verification.
bool Acceptable(bool headerFound, const TLicenceCard& card);
// Canadian cards hold dates as CCYYMMDD, US cards as MMDDCCYY: by the country element, or else by the
// issuing jurisdiction (a Canadian province or territory).
bool IsCanadian(const TLicenceCard& card);
// A card date as MMDDYYYY, the form the verification window's date edits take; a text that is not eight
// digits is passed on as it is (the date edit refuses it).
QString CardDateToMDY(const TLicenceCard& card, const QString& cardDate);
} // namespace licence
