#pragma once
// Edit masks as the system writes them (in field definitions, controls and profiles) and as Qt's line edit
// takes them. This is the one place where that notation is read; the table of its characters is in
// cEditMask.cpp.
//
// The system's notation is "mask;save;blank": in the mask 0 is a required digit and 9 an optional one, L/l a
// letter, A/a a letter or digit, C/c any character, # a digit or sign, > and < switch case, <> switches it off,
// \ makes the next character literal, _ stands for a blank, and ! only trims blanks. "save" 0 means the
// literal characters are not part of the value; "blank" is the fill character ("_" when not given).
// Qt swaps the digit letters (9 required, 0 optional) and uses other letters for the rest, so a mask text is
// never copied across: it is translated here.
#include <QChar>
#include <QString>

struct TQtEditMask {
    QString InputMask;        // for QLineEdit::setInputMask (mask, ";" and blank), empty for no mask
    bool SaveLiterals = true; // whether the literals belong to the value
    QChar Blank = u'_';       // the fill character
};

// Translates a mask of the system's notation; an empty mask (or one with only the fields after it) gives
// no input mask.
TQtEditMask EditMaskToQt(const QString& mask);

// The value of a masked text: without the literal characters of the mask when they are not saved, and
// without the fill characters (blanks) of the input positions. An empty mask gives the text unchanged.
QString MaskedValue(const QString& displayText, const QString& systemMask);
