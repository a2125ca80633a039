#pragma once
// Comma text: the parameter lists of the profile file and the lookup-list file. Items end at
// commas and at blanks (characters 1 to 32); an item that starts with a double quote runs to
// its closing quote, with two double quotes inside standing for one.
#include <QStringList>

// Splits a text into its items. "a,,b" gives three items, "a," two, "a b" two.
QStringList CDVSplitCommaText(const QString& text);

// Joins items into comma text: an item holding a blank, control character, comma or double
// quote is put in double quotes (inner quotes doubled); a single empty item gives "".
QString CDVJoinCommaText(const QStringList& items);

// Splits "name=text" at its first "=": the name is taken exactly (blanks included).
// Returns false (name and text empty) when the line has no "=".
bool CDVSplitNameValue(const QString& line, QString* name, QString* value);
