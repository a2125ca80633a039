#pragma once
// The confidentiality-agreement state of a company, and the controller of the main window's blinking
// "messages waiting" bar.
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <memory>

class QObject;
class QTimer;

// The user confidentiality agreement as recorded in <company folder>/ConfdAgree.ini, section "AGREEMENT":
// "UCA" = "SUCCESS" when accepted, "LastUCADate" = when (a date-time in the settings' format), "UCAUserID" and
// "UCAUserName" = who accepted it (the agreement service records an acceptance only with a name). The file is
// written only when the clerk accepts the agreement (RecordAcceptance). The clerk is prompted when the agreement is not accepted or was last accepted more than
// 365 calendar days ago. A missing file reads as never accepted.
class TConfidAgreement
{
public:
    explicit TConfidAgreement(const QString& companyFolder, QDate today = QDate::currentDate());

    // Reads the state again; days are counted between calendar dates, so the time of day does not matter.
    void InitializeConfidAgreeData(QDate today = QDate::currentDate());

    const QString& CompanyFolder() const { return FCompanyFolder; }
    // <company folder>/ConfdAgree.ini (empty when there is no company folder).
    QString GetConfidIniFileName() const { return FConfidIniFileName; }
    // The date of the last acceptance as "MM/dd/yyyy" ("12/30/1899" when never accepted).
    QString GetLastUCAAceeptDate() const;
    QString UCALastAceeptDate() const { return GetLastUCAAceeptDate(); }
    QDateTime UCALastAceeptDateTime() const { return FUCALastAceeptDate; }

    // Stores the clerk's acceptance at `when`, with the clerk's user id and the name typed when accepting, and
    // reads the state again.
    void RecordAcceptance(const QDateTime& when, const QString& userId = {}, const QString& userName = {});
    // The name given with the stored acceptance when the user of that id made it; empty when another user made
    // it or none was given.
    QString AcceptedName(const QString& userId) const;

    bool UCAgreementAccepted() const { return FUCAgreementAccepted; }
    bool YearLapsedForAgree() const { return FYearLapsedForAgree; }
    bool PromptUserForAgree() const { return FPromptUserForAgree; }
    void SetPromptUserForAgree(bool Value) { FPromptUserForAgree = Value; }

private:
    QString FCompanyFolder;
    bool FUCAgreementAccepted = false;
    bool FPromptUserForAgree = false;
    bool FYearLapsedForAgree = false;
    QDateTime FUCALastAceeptDate;
    QString FConfidIniFileName;
    QString FUCAUserId, FUCAUserName;
};

// The message bar as the controller sees it; the main window implements it over its panel and clears it
// (SetMsgBar(nullptr)) before the panel goes.
class IMessageBar
{
public:
    virtual ~IMessageBar() = default;
    virtual void SetBarVisible(bool visible) = 0;
    virtual bool BarVisible() const = 0;
};

// While a message is pending the bar blinks: one second shown, one second hidden. With ShowAlways the bar
// does not blink; it is shown while a message is pending and hidden otherwise.
class TKYXMessage
{
public:
    static constexpr int kBlinkIntervalMs = 1000;

    TKYXMessage();
    ~TKYXMessage();
    TKYXMessage(const TKYXMessage&) = delete;
    TKYXMessage& operator=(const TKYXMessage&) = delete;

    bool GetShowAlways() const { return FShowAlways; }
    // Becoming true stops the blinking (the bar keeps its current visibility).
    void SetShowAlways(bool Value);
    // Whether the bar blinks (false with ShowAlways, even after SetMessagePending(true)).
    bool GetMessagePending() const;
    // Starts or stops the blinking (unless ShowAlways) and shows or hides the bar.
    void SetMessagePending(bool Value);

    IMessageBar* MessageBar() const { return FMsgBar; }
    void SetMsgBar(IMessageBar* Value) { FMsgBar = Value; }
    // The menu item that opens the messages (set by the main window; not used here).
    QObject* MessageMenu() const { return FMsgMenu; }
    void SetMessageMenu(QObject* Value) { FMsgMenu = Value; }

    // One blink step: toggles the bar, when there is one.
    void OnMessageTimer();
    const QTimer& Timer() const { return *FTimer; }

private:
    bool FShowAlways = false;
    std::unique_ptr<QTimer> FTimer;
    QPointer<QObject> FMsgMenu;
    IMessageBar* FMsgBar = nullptr;
};
