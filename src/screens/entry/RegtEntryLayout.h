#pragma once
// The pages of the registration entry screen, declared as one table of bound controls: page, group, kind,
// control name, column, caption and length. The screen builds its pages from it in table order, which is also
// the tab order within a page.
#include <QList>
#include <QString>

enum class TCtlKind {
    Edit,      // upper-case edit
    Combo,     // code/description list
    Editable,  // list that takes typed text
    DescCode,  // list shown description first
    Date,      // "mm/dd/yyyy"
    Check,     // "Y"/"N" check box; the caption is its text
    Radio,     // radio group of two lienholders
};

// cfPanelHidden: the control shows, but its group starts hidden until a deal type's rules show the group.
enum TCtlFlag : unsigned { cfNone = 0, cfReadOnly = 1, cfHidden = 2, cfPanelHidden = 4 };

struct TRegtControl {
    const char* Page;
    const char* Group;
    TCtlKind Kind;
    const char* Name;
    const char* Column;
    const char* Caption;
    int MaxLength = 0;
    unsigned Flags = cfNone;
};

struct TRegtPage {
    const char* Name;
    const char* Caption;
    int ValidImage;
    int InvalidImage;
};

// The ten pages in tab order.
const QList<TRegtPage>& RegtPages();
// Every bound control, the fee blocks of three pages included.
const QList<TRegtControl>& RegtControls();
// The bound columns of the screen (each once).
QList<QString> RegtBoundColumns();
