/*
 * Gets answers to message boxes, modal dialogs, text questions and file boxes, either from the
 * registered presenter or from a queue of prepared answers. A request is first written down as a
 * TDialogRecord; the mode then decides who answers, and the record joins m_shown once the outcome
 * is known. In scripted mode the front answer leaves the queue before it is checked, so one that
 * does not fit is used up and the request goes to Unanswered(). The free functions that ask go
 * through the one Instance() and so share its mode, queue and records.
 */
#include "platform/ui/DialogService.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

namespace
{

// The answer least likely to do harm when a scripted box got no answer.
int SafeDefault(TMsgDlgButtons buttons)
{
    // The order of this list is the rule: the first button the box offers wins. mbYesNo gives mrNo
    // (7), mbYesNoCancel gives mrCancel (2) and mbAbortRetryIgnore gives mrAbort (3).
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbAbort, mbClose, mbOK})
        if (buttons.testFlag(b))
            return ModalResultOf(b);
    // A box with none of these buttons, such as one with only Yes, still comes back as cancelled,
    // although it has no Cancel button.
    return mrCancel;
}

} // namespace

TDialogService& TDialogService::Instance()
{
    // Built on first use and kept for the whole process, so queued answers and records carry over
    // from one test to the next unless Reset() is called.
    static TDialogService service;
    return service;
}

QString TDialogService::DefaultCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    case mtCustom:
        break;
    }
    // Only mtCustom gets here by its own case. With no default label in the switch, a compiler can
    // warn when a new box type is added without a caption.
    return QGuiApplication::applicationDisplayName();
}

void TDialogService::QueueAnswer(int modalResult, const QString& expectText)
{
    // The kind stays Result, the one kind that message boxes and modal dialogs both accept;
    // TakeAnswer() also lets some results through for the other two.
    Answer answer;
    answer.result = modalResult;
    answer.expect = expectText;
    m_queue.push_back(std::move(answer));
}

void TDialogService::QueueDialog(DialogAction action, const QString& expectObjectName)
{
    Answer answer;
    answer.kind = Answer::Dialog;
    answer.expect = expectObjectName;
    // The action runs when ExecModal() takes this answer, not here, so whatever it captures by
    // reference must live until then.
    answer.action = std::move(action);
    m_queue.push_back(std::move(answer));
}

void TDialogService::QueueText(const std::optional<QString>& text, const QString& expect)
{
    Answer answer;
    answer.kind = Answer::Text;
    // AskText() goes by the text, not by this result: no text means cancelled, while an empty
    // string is a valid answer.
    answer.result = text ? mrOk : mrCancel;
    answer.expect = expect;
    answer.text = text;
    m_queue.push_back(std::move(answer));
}

void TDialogService::QueueFileName(const QString& fileName, const QString& expect, const QString& type)
{
    Answer answer;
    answer.kind = Answer::FileName;
    answer.result = fileName.isEmpty() ? mrCancel : mrOk;
    answer.expect = expect;
    answer.type = type;
    // For a cancelled box the text stays unset; AskFileName() reads that as an empty name, which
    // is its sign for Cancel.
    if (!fileName.isEmpty())
        answer.text = fileName;
    m_queue.push_back(std::move(answer));
}

void TDialogService::Reset()
{
    // Mode, presenter and unanswered handler stay as they are; a test that changed them has to put
    // them back itself.
    m_queue.clear();
    m_shown.clear();
}

int TDialogService::Unanswered(TDialogRecord& record, const QString& why, int fallback)
{
    // A file box keeps its filter in text, which would say little in an error message, so the
    // caption names it instead.
    const QString what = record.kind == TDialogRecord::FileName ? record.caption : record.text;
    const QString description = why + QStringLiteral(": \"") + what + QStringLiteral("\"");
    record.result = fallback;
    record.answered = false;
    // Recorded before the throw, so that Shown() still lists the box when the exception ends the
    // call.
    m_shown.append(record);
    if (!m_unanswered)
        throw TUnansweredDialog(description.toStdString());
    m_unanswered(description);
    return fallback;
}

int TDialogService::MessageBox(const TMessageBoxRequest& request)
{
    TDialogRecord record;
    record.kind = TDialogRecord::MessageBox;
    // Filled in before the mode is looked at, so that the record, the log line and the box on
    // screen carry the same caption.
    record.caption = request.caption.isEmpty() ? DefaultCaption(request.type) : request.caption;
    record.text = request.text;
    record.type = request.type;
    record.buttons = request.buttons;
    record.defaultButton = request.defaultButton;
    if (m_mode == Mode::Interactive)
        return Interactive(request, record);
    if (m_queue.empty())
        return Unanswered(record, QStringLiteral("Message box without a queued answer"), SafeDefault(request.buttons));
    // Copied, because pop_front() destroys the element and a reference to it would dangle.
    const Answer answer = m_queue.front();
    m_queue.pop_front();
    if (answer.kind != Answer::Result)
        return Unanswered(record, QStringLiteral("Message box where another kind of answer was queued"),
                          SafeDefault(request.buttons));
    // The expected text is looked for anywhere in the box text and is case-sensitive; an empty one
    // accepts any box.
    if (!answer.expect.isEmpty() && !request.text.contains(answer.expect))
        return Unanswered(
            record, QStringLiteral("Message box not the expected one (\"") + answer.expect + QStringLiteral("\")"),
            SafeDefault(request.buttons));
    record.result = answer.result;
    record.answered = true;
    m_shown.append(record);
    return record.result;
}

int TDialogService::ExecModal(QDialog& dialog)
{
    TDialogRecord record;
    record.kind = TDialogRecord::ModalDialog;
    // Tested before the mode because scripted runs need the presenter too: it reads the caption
    // and name and hands the result to the dialog. The record has neither yet, so the description
    // ends in empty quotes.
    if (!m_presenter)
        return Unanswered(record, QStringLiteral("Modal dialog with no dialog presenter registered"), mrCancel);
    record.caption = m_presenter->DialogCaption(dialog);
    record.text = m_presenter->DialogName(dialog);
    if (m_mode == Mode::Interactive) {
        record.result = m_presenter->ExecDialog(dialog);
        record.answered = true;
        // Recorded after the dialog has closed, so boxes opened through this service while it ran
        // stand before it in m_shown.
        m_shown.append(record);
        return record.result;
    }
    if (m_queue.empty())
        return Unanswered(record, QStringLiteral("Modal dialog without a queued answer"), mrCancel);
    const Answer answer = m_queue.front();
    // Taken off before the action runs: a box that the action opens then finds the next answer at
    // the front, not this one.
    m_queue.pop_front();
    if (answer.kind != Answer::Result && answer.kind != Answer::Dialog)
        return Unanswered(record, QStringLiteral("Modal dialog where another kind of answer was queued"), mrCancel);
    // A dialog must match by its whole object name, unlike a message box, where part of the text
    // is enough.
    if (!answer.expect.isEmpty() && answer.expect != record.text)
        return Unanswered(
            record, QStringLiteral("Modal dialog not the expected one (\"") + answer.expect + QStringLiteral("\")"),
            mrCancel);
    // Only QueueDialog() sets an action; its return value becomes the result. A plain queued
    // answer leaves the dialog's controls untouched and supplies just the number.
    record.result = answer.action ? answer.action(dialog) : answer.result;
    m_presenter->SetDialogResult(dialog, record.result);
    record.answered = true;
    m_shown.append(record);
    return record.result;
}

// A program without a window (an unattended pass) cannot ask: the question goes to the log and counts as
// cancelled, recorded as unanswered.
void TDialogService::NoOneToAsk(TDialogRecord& record)
{
    qWarning().noquote() << record.caption << ":" << record.text << "(no one to ask: cancelled)";
    record.result = mrCancel;
    record.answered = false;
    m_shown.append(record);
}

std::optional<TDialogService::Answer> TDialogService::TakeAnswer(const TDialogRecord& record, Answer::Kind kind,
                                                                 QString& why)
{
    // why is written only when nothing is returned; the callers put "Text question " or "File box
    // " in front of it.
    if (m_queue.empty()) {
        why = QStringLiteral("without a queued answer");
        return std::nullopt;
    }
    // The answer is removed even if it turns out not to fit. A plain OK fits no file box, since it
    // brings no file name, and plain results other than OK and Cancel fit neither kind.
    const Answer answer = m_queue.front();
    m_queue.pop_front();
    // A plain Cancel answers either; a plain OK keeps a question's default.
    const bool fits =
        answer.kind == kind || (answer.kind == Answer::Result &&
                                (answer.result == mrCancel || (kind == Answer::Text && answer.result == mrOk)));
    if (!fits) {
        why = QStringLiteral("where another kind of answer was queued");
        return std::nullopt;
    }
    // A match in either the caption or the text is enough.
    if (!answer.expect.isEmpty() && !record.caption.contains(answer.expect) && !record.text.contains(answer.expect)) {
        why = QStringLiteral("not the expected one (\"") + answer.expect + QStringLiteral("\")");
        return std::nullopt;
    }
    return answer;
}

std::optional<QString> TDialogService::AskText(const TTextRequest& request)
{
    TDialogRecord record;
    record.kind = TDialogRecord::TextQuestion;
    record.caption = request.caption;
    record.text = request.prompt;
    record.buttons = TMsgDlgButtons(mbOK) | mbCancel;
    std::optional<QString> answer;
    if (m_mode == Mode::Interactive) {
        if (!m_presenter) {
            NoOneToAsk(record);
            return std::nullopt;
        }
        answer = m_presenter->AskText(request);
    } else {
        QString why;
        const std::optional<Answer> queued = TakeAnswer(record, Answer::Text, why);
        if (!queued) {
            // This may throw; when a handler is set it returns instead, and the question then
            // counts as cancelled.
            Unanswered(record, QStringLiteral("Text question ") + why, mrCancel);
            return std::nullopt;
        }
        // If neither branch assigns, the queued answer was a plain Cancel and the result stays
        // empty.
        if (queued->kind == Answer::Text)
            answer = queued->text;
        else if (queued->result == mrOk)
            answer = request.defaultText;
    }
    // Having a value decides, not its content: an empty line confirmed with OK gives mrOk, and
    // only a missing value gives mrCancel. The recorded answer is empty in both cases, so result
    // tells them apart.
    record.result = answer ? mrOk : mrCancel;
    record.answer = answer.value_or(QString());
    record.answered = true;
    m_shown.append(record);
    return answer;
}

QString TDialogService::AskFileName(const TFileNameRequest& request)
{
    TDialogRecord record;
    record.kind = TDialogRecord::FileName;
    record.caption = request.caption;
    record.text = request.filter;
    record.buttons = TMsgDlgButtons(mbOK) | mbCancel;
    QString name;
    if (m_mode == Mode::Interactive) {
        if (!m_presenter) {
            NoOneToAsk(record);
            return {};
        }
        name = m_presenter->AskFileName(request);
        // A type the presenter has already set is kept; only an empty one is worked out from the
        // name.
        if (request.chosenType && request.chosenType->isEmpty())
            *request.chosenType = FileTypeOf(name, request.filter);
    } else {
        QString why;
        const std::optional<Answer> queued = TakeAnswer(record, Answer::FileName, why);
        if (!queued) {
            Unanswered(record, QStringLiteral("File box ") + why, mrCancel);
            return {};
        }
        name = queued->text.value_or(QString());
        // The type is written even when the box was cancelled, usually as the first one of the
        // filter, so callers must test the returned name and not the type.
        if (request.chosenType)
            *request.chosenType = queued->type.isEmpty() ? FileTypeOf(name, request.filter) : queued->type;
    }
    record.result = name.isEmpty() ? mrCancel : mrOk;
    record.answer = name;
    record.answered = true;
    m_shown.append(record);
    return name;
}

// Without a presenter this neither throws nor calls the unanswered handler, unlike Unanswered(): a
// missing window is a normal state here, not a test fault.
int TDialogService::Interactive(const TMessageBoxRequest& request, TDialogRecord& record)
{
    if (!m_presenter) {
        // A program without a window (an unattended pass) cannot ask: the text goes to the log and the
        // least harmful answer comes back, recorded as unanswered.
        qWarning().noquote() << record.caption << ":" << request.text;
        // The caller's own choice comes before the general rule: a mbYesNo box with
        // unattendedAnswer mbYes gives mrYes (6), without it mrNo (7).
        record.result =
            request.unattendedAnswer ? ModalResultOf(*request.unattendedAnswer) : SafeDefault(request.buttons);
        record.answered = false;
        m_shown.append(record);
        return record.result;
    }
    // The request is const, so a copy carries the filled-in caption to the presenter.
    TMessageBoxRequest shown = request;
    shown.caption = record.caption;
    record.result = m_presenter->ShowMessageBox(shown);
    record.answered = true;
    m_shown.append(record);
    return record.result;
}

int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpCtx*/,
               std::optional<TMsgDlgBtn> defaultButton)
{
    // The caption is left empty, which makes MessageBox() use the usual one for the type.
    TMessageBoxRequest request;
    request.text = msg;
    request.type = type;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return TDialogService::Instance().MessageBox(request);
}

int MessageDlg(const QString& caption, const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    TMessageBoxRequest request;
    request.caption = caption;
    request.text = msg;
    request.type = type;
    request.buttons = buttons;
    return TDialogService::Instance().MessageBox(request);
}

void ShowMessage(const QString& msg)
{
    // The result is dropped, but in a scripted run this box still takes one queued answer like any
    // other.
    MessageDlg(QGuiApplication::applicationDisplayName(), msg, mtCustom, mbOK);
}

int ExecModal(QDialog& dialog)
{
    return TDialogService::Instance().ExecModal(dialog);
}

std::optional<QString> InputQuery(const QString& caption, const QString& prompt, const QString& defaultText,
                                  QWidget* parent)
{
    // The values are matched by position, so they must follow the field order of TTextRequest.
    return TDialogService::Instance().AskText({caption, prompt, defaultText, parent});
}

QStringList FilePatternsOf(const QString& type)
{
    // Only the first pair of brackets counts, so a description must not contain brackets of its
    // own. "Images (*.png *.jpg)" gives "*.png" and "*.jpg"; a type without brackets gives an
    // empty list.
    static const QRegularExpression inBrackets(QStringLiteral("\\(([^)]*)\\)"));
    return inBrackets.match(type).captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString FileTypeOf(const QString& fileName, const QString& filter)
{
    const QStringList types = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    // The patterns are matched against the whole name without its folder, ignoring case. With "PDF
    // files (*.pdf);;All files (*)", "out/A.PDF" gives the first type and "out/a.txt" the second.
    // A catch-all type must stand last, or it hides those after it.
    const QString base = QFileInfo(fileName).fileName();
    for (const QString& type : types)
        for (const QString& pattern : FilePatternsOf(type))
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(base)
                    .hasMatch())
                return type;
    // value(0) returns an empty string for an empty filter, where indexing would be out of range.
    return types.value(0);
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                        QString* chosenType)
{
    return TDialogService::Instance().AskFileName(
        {TFileNameRequest::Save, caption, folder, filter, parent, chosenType});
}

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return TDialogService::Instance().AskFileName({TFileNameRequest::Open, caption, folder, filter, parent});
}

QString AskFolderName(QWidget* parent, const QString& caption, const QString& folder)
{
    // With no filter the record's text is empty, so a queued answer's expected text can only match
    // the caption.
    return TDialogService::Instance().AskFileName({TFileNameRequest::Folder, caption, folder, QString(), parent});
}
