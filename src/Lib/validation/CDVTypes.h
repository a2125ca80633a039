#pragma once
// Enumerations and small value types shared by the validation engine, its rule records,
// its lookup lists and the rule-aware controls. None of them needs a display.
#include <QString>
#include <QtGlobal>

// The state a profile gives a field. The order is the stored (ordinal) order.
enum TCDVFieldState { cfsRequired, cfsOptional, cfsDisabled, cfsHidden };

// The state a control shows for its field.
enum TCDVControlState { ccsInvalid, ccsEditable, ccsDisabled, ccsHidden };

// The kind of a rule-aware control.
enum TCDVCompType { cctLabel, cctEdit, cctCombo, cctLookup, cctCheck, cctRadio, cctButton, cctOther, cctDateEdit };

// When a control reports a change to its engine.
enum TCDVValidateType { cvtImmediate, cvtOnExit, cvtNever };

// How a combo box shows a lookup list; the number is the one written in the lookup-list file.
enum TCDVComboType { cbtNormal = 0, cbtShowCode = 1, cbtEditable = 2, cbtDescCode = 3 };

enum TCDVComboSortType { cstNone, cstCode, cstDesc };

// Kept with the scheme; the label controls read it.
enum TCDVLabelAction { claNone, claBold, claColor, claBoldColor };

// What becomes of a disabled field's value.
enum TCDVDisableAction { cdaClearImmediate, cdaClearOnDataPost, cdaKeepData };

// A colour as the profiles' colour sets name it: either a fixed RGB value or one of the
// desktop's system colours, which the widget layer resolves through the palette at paint
// time (the engine links no GUI library).
class CDVColor {
public:
    enum SystemColor { NoSystemColor, BtnFace, BtnShadow, Window, WindowText };

    constexpr CDVColor() = default;
    static constexpr CDVColor rgb(int red, int green, int blue)
    {
        CDVColor c;
        c.m_rgb = (quint32(red & 0xFF) << 16) | (quint32(green & 0xFF) << 8) | quint32(blue & 0xFF);
        return c;
    }
    static constexpr CDVColor system(SystemColor role)
    {
        CDVColor c;
        c.m_system = role;
        return c;
    }

    constexpr bool isSystem() const { return m_system != NoSystemColor; }
    constexpr SystemColor systemColor() const { return m_system; }
    // 0xRRGGBB; meaningful only when not a system colour.
    constexpr quint32 rgbValue() const { return m_rgb; }
    constexpr int red() const { return int((m_rgb >> 16) & 0xFF); }
    constexpr int green() const { return int((m_rgb >> 8) & 0xFF); }
    constexpr int blue() const { return int(m_rgb & 0xFF); }

    constexpr bool operator==(const CDVColor& o) const { return m_system == o.m_system && m_rgb == o.m_rgb; }
    constexpr bool operator!=(const CDVColor& o) const { return !(*this == o); }

private:
    SystemColor m_system = NoSystemColor;
    quint32 m_rgb = 0;
};

// The colour set of a scheme, one colour per control state.
struct TCDVColor {
    CDVColor ColorInvalid = CDVColor::rgb(255, 255, 183); // light yellow
    CDVColor ColorDisabled = CDVColor::system(CDVColor::BtnFace);
    CDVColor ColorEditable = CDVColor::system(CDVColor::Window);
    CDVColor ColorAllOthers = CDVColor::system(CDVColor::Window); // part of the set, never painted

    // The colour a control in that state is painted with (hidden controls take the editable one).
    CDVColor ForState(TCDVControlState state) const
    {
        switch (state) {
        case ccsInvalid: return ColorInvalid;
        case ccsDisabled: return ColorDisabled;
        case ccsEditable:
        case ccsHidden: break;
        }
        return ColorEditable;
    }

    // The label colour set a scheme starts with: as the edit set, but maroon for invalid.
    static TCDVColor LabelDefaults()
    {
        TCDVColor c;
        c.ColorInvalid = CDVColor::rgb(128, 0, 0);
        return c;
    }
};

// Names of the database connections a scheme refers to. Nothing in the engine reads them.
struct TCDVDatabase {
    QString DataDB;
    QString CompanyDB;
    QString TblsDB;
    QString CommTblsDB;
};
