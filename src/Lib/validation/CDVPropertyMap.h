#pragma once
// Profiles name control properties the way the earlier (VCL) control library did ("Visible",
// "TabStop", "Width"). This unit is the one place where those names are turned into Qt's: the
// property table is in CDVPropertyMap.cpp. (Edit masks of that library's syntax are translated
// by framework/cEditMask.h.)
#include <QString>

class QObject;

// ---- properties (actSetControl, and the engine's own flags through actSetFlag)

enum class CDVSetProperty {
    Set,            // the property took the value
    Unchanged,      // a text or other kind of property: profiles do not set those
    NoSuchProperty, // the object has no property of that name
    BadValue        // the value does not fit the property (error says why)
};

// Sets a property named the profiles' way on a Qt object:
//  - integer properties take the value as an integer (0 when it is not a number);
//  - Boolean and enumerated properties take True for "TRUE" and False for "FALSE" (any case),
//    otherwise the ordinal number given (for a Qt enumeration: the n-th key's value);
//  - fixed-length short-text properties (QByteArray here) take the value as single-byte text of at
//    most 255 characters;
//  - ordinary text properties (Caption, Text, Hint, ...) and properties of other kinds are left unchanged.
// Names the table does not list are looked up among the object's Qt properties, letter case
// ignored, and set by their type the same way.
CDVSetProperty CDVSetControlProperty(QObject* object, const QString& name, const QString& value, QString* error);

// The Boolean or ordinal a profile value gives: "TRUE"/"FALSE" in any case, else a number.
// False (with a message) when it is neither.
bool CDVOrdinalValue(const QString& value, int* ordinal, QString* error);
