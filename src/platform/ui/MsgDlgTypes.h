#pragma once
// Message-box kinds, buttons and modal results, in the numbering the system's code and logs rely on.
// Kept free of Qt Widgets so that engine code (logs, settings) can name a box type without a display.
#include <QFlags>

// The kind of a message box; its order indexes the log line letters ("A", "E", "I", "C", " ").
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

inline constexpr TMsgDlgButtons mbYesNo = TMsgDlgButtons::fromInt(mbYes | mbNo);
inline constexpr TMsgDlgButtons mbYesNoCancel = TMsgDlgButtons::fromInt(mbYes | mbNo | mbCancel);
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel =
    TMsgDlgButtons::fromInt(mbYes | mbYesToAll | mbNo | mbNoToAll | mbCancel);
inline constexpr TMsgDlgButtons mbOKCancel = TMsgDlgButtons::fromInt(mbOK | mbCancel);
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = TMsgDlgButtons::fromInt(mbAbort | mbRetry | mbIgnore);

// Modal results: what a box or a modal dialog answers (1 = OK).
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrHelp = 9;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

// The modal result a button gives.
int ModalResultOf(TMsgDlgBtn button);
