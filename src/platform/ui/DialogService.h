#pragma once
// The one way the program shows message boxes and runs modal dialogs.
//
// Interactive mode (the program) shows real boxes and dialogs through the presenter the GUI layer registers at
// start; this library itself links no widgets. Scripted mode (the default, so every test is scripted without
// asking) shows nothing: each box or dialog takes the next queued answer. A box or dialog
// with no queued answer is a test fault: it is recorded, then either the unanswered handler is called and a
// safe default returned (Cancel, No, Abort or OK, whichever the box offers first in that order), or, when no
// handler is set, TUnansweredDialog is thrown, so the test fails instead of hanging.
#include "platform/ui/MsgDlgTypes.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QDialog;
class QWidget;

struct TMessageBoxRequest {
    QString caption; // empty: the usual caption of the box type ("Warning", "Error", ...)
    QString text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = mbOK;
    QWidget* parent = nullptr;
    // The button Enter presses; none: the box's own choice (its first button that says yes or OK).
    std::optional<TMsgDlgBtn> defaultButton = std::nullopt;
    // The answer when nobody is there to give one: a program without a window, or the program's end closing the
    // box. None: the least harmful of the box's buttons (Cancel, No, ...), as Esc answers.
    std::optional<TMsgDlgBtn> unattendedAnswer = std::nullopt;
};

// A question answered with a line of text; the answer starts as the default.
struct TTextRequest {
    QString caption;
    QString prompt;
    QString defaultText;
    QWidget* parent = nullptr;
};

// The name of a file to save to or to open, or of a folder, chosen in the usual file box.
struct TFileNameRequest {
    enum Purpose { Save, Open, Folder };
    Purpose purpose = Open;
    QString caption;
    QString folder;
    QString filter; // "Description (*.ext);;..." as Qt's file boxes take it; none for a folder
    QWidget* parent = nullptr;
    // Save: when given, receives the type chosen in the box (one entry of filter), which decides what is written.
    QString* chosenType = nullptr;
};

// What was shown (or would have been), for tests to look at.
struct TDialogRecord {
    enum Kind { MessageBox, ModalDialog, TextQuestion, FileName };
    Kind kind = MessageBox;
    QString caption;
    QString text; // box text, the dialog's object name, the question's prompt or the file box's filter
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons;
    std::optional<TMsgDlgBtn> defaultButton = std::nullopt; // a box's button that Enter presses, when one was named
    int result = mrNone;
    bool answered = false;
    QString answer; // the text or file name given (empty when cancelled)
};

// What puts boxes and dialogs on screen. The GUI layer implements it with widgets and registers it at start;
// the engine only ever talks to the service.
class TDialogPresenter
{
public:
    virtual ~TDialogPresenter() = default;
    // Shows the box (its caption already filled in) and returns the modal result of the button chosen.
    virtual int ShowMessageBox(const TMessageBoxRequest& request) = 0;
    // Runs the dialog on screen and returns its modal result.
    virtual int ExecDialog(QDialog& dialog) = 0;
    // What a scripted run records of a dialog and how it hands the queued result to it.
    virtual QString DialogCaption(const QDialog& dialog) const = 0;
    virtual QString DialogName(const QDialog& dialog) const = 0;
    virtual void SetDialogResult(QDialog& dialog, int result) = 0;
    // Asks on screen; nothing when the clerk cancels.
    virtual std::optional<QString> AskText(const TTextRequest& request) = 0;
    // Shows the file box; an empty name when the clerk cancels.
    virtual QString AskFileName(const TFileNameRequest& request) = 0;
};

class TUnansweredDialog : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TDialogService
{
public:
    enum class Mode { Interactive, Scripted };
    using DialogAction = std::function<int(QDialog&)>;
    using UnansweredHandler = std::function<void(const QString& description)>;

    static TDialogService& Instance();

    // Registers what shows boxes and dialogs on screen (the service owns it); nullptr removes it.
    void SetPresenter(std::unique_ptr<TDialogPresenter> presenter) { m_presenter = std::move(presenter); }
    TDialogPresenter* Presenter() const { return m_presenter.get(); }

    Mode GetMode() const { return m_mode; }
    void SetMode(Mode mode) { m_mode = mode; }

    // Scripted answers, taken in order. expectText, when given, must occur in the box text (or equal the
    // dialog's object name); a mismatch is reported like an unanswered box.
    void QueueAnswer(int modalResult, const QString& expectText = {});
    // For a modal dialog: the action may fill the dialog's controls; its return value is the modal result.
    void QueueDialog(DialogAction action, const QString& expectObjectName = {});
    // For a text question: the text typed (nothing: Cancel). QueueAnswer answers one too: mrOk keeps the
    // default, anything else cancels. expect must occur in the caption or the prompt.
    void QueueText(const std::optional<QString>& text, const QString& expect = {});
    // For a file box: the file name chosen (empty: Cancel) and, for a save box, the type chosen (empty: the type
    // the name belongs to, FileTypeOf). expect must occur in the caption or the filter.
    void QueueFileName(const QString& fileName, const QString& expect = {}, const QString& type = {});
    int PendingAnswers() const { return static_cast<int>(m_queue.size()); }
    // Returns the handler it replaces, so that a test can put it back.
    UnansweredHandler SetUnansweredHandler(UnansweredHandler handler)
    {
        std::swap(m_unanswered, handler);
        return handler;
    }
    // Forgets queued answers and the record of shown boxes.
    void Reset();
    const QList<TDialogRecord>& Shown() const { return m_shown; }

    int MessageBox(const TMessageBoxRequest& request);
    int ExecModal(QDialog& dialog);
    std::optional<QString> AskText(const TTextRequest& request);
    QString AskFileName(const TFileNameRequest& request);

    // The caption a box of this type carries when none is given.
    static QString DefaultCaption(TMsgDlgType type);

private:
    struct Answer {
        enum Kind { Result, Dialog, Text, FileName };
        Kind kind = Result;
        int result = mrNone;
        QString expect;
        DialogAction action;
        std::optional<QString> text;
        QString type; // a file box's type chosen
    };

    int Interactive(const TMessageBoxRequest& request, TDialogRecord& record);
    void NoOneToAsk(TDialogRecord& record);
    // The queued answer for a text question or a file box, or why there is none fitting.
    std::optional<Answer> TakeAnswer(const TDialogRecord& record, Answer::Kind kind, QString& why);
    int Unanswered(TDialogRecord& record, const QString& why, int fallback);

    Mode m_mode = Mode::Scripted;
    std::deque<Answer> m_queue;
    QList<TDialogRecord> m_shown;
    UnansweredHandler m_unanswered;
    std::unique_ptr<TDialogPresenter> m_presenter;
};

// The familiar forms.
// defaultButton: the button Enter presses (No for a question whose Yes is hard to take back); none: the box's own.
int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0,
               std::optional<TMsgDlgBtn> defaultButton = std::nullopt);
int MessageDlg(const QString& caption, const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons);
// A plain information box with an OK button, captioned with the application's name.
void ShowMessage(const QString& msg);
// Runs a dialog modally through the service and returns its modal result.
int ExecModal(QDialog& dialog);
// Asks for a line of text through the service; nothing when cancelled.
std::optional<QString> InputQuery(const QString& caption, const QString& prompt, const QString& defaultText,
                                  QWidget* parent = nullptr);
// The patterns of one type of a file box's filter ("PDF files (*.pdf)": "*.pdf").
QStringList FilePatternsOf(const QString& type);
// The type of a filter a file name belongs to: the first whose patterns match its name, else the first.
QString FileTypeOf(const QString& fileName, const QString& filter);
// Asks for a file name through the service; empty when cancelled. chosenType, when given, receives the type chosen.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                        QString* chosenType = nullptr);
QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
// Asks for a folder (new folders may be made in the box) through the service; empty when cancelled.
QString AskFolderName(QWidget* parent, const QString& caption, const QString& folder);
