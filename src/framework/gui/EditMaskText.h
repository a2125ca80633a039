#pragma once
// Edit masks as the system writes them (in field definitions and profiles) and as Qt's line edit takes them.
//
// The system's notation is "mask;save;blank": in the mask 0 is a required digit and 9 an optional one, L/l a
// letter, A/a a letter or digit, C/c any character, # a digit or sign, > and < switch case, <> switches it off,
// \ makes the next character literal, _ stands for a blank, and a leading ! only trims blanks. "save" 0 means
// the literal characters are not part of the value; "blank" is the fill character.
// Qt swaps the digit letters (9 required, 0 optional) and uses other letters for the rest, so a mask text is
// never copied across: it is translated here.
#include <QChar>
#include <QString>

struct TQtEditMask {
    QString InputMask;        // for QLineEdit::setInputMask (mask and blank), empty for no mask
    bool SaveLiterals = true; // whether the literals belong to the value
    QChar Blank = u' ';       // the fill character
};

// Translates a mask of the system's notation; an empty text gives no mask.
TQtEditMask EditMaskToQt(const QString& mask);

// The value of a masked text: without the literal characters of the mask (when they are not saved) and with
// the fill characters removed.
QString MaskedValue(const QString& displayText, const QString& systemMask);
