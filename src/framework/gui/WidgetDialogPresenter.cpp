#include "framework/gui/WidgetDialogPresenter.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

namespace
{

// The property that marks a box's button as its answer when nobody is there.
constexpr char kUnattendedAnswer[] = "kyxUnattendedAnswer";

constexpr TMsgDlgBtn kButtonOrder[] = {mbYes,   mbYesToAll, mbNo,     mbNoToAll, mbOK,   mbCancel,
                                       mbAbort, mbRetry,    mbIgnore, mbAll,     mbHelp, mbClose};

QMessageBox::Icon IconOfType(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole RoleOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes:
    case mbYesToAll:
    case mbOK:
    case mbAll:
        return QMessageBox::AcceptRole;
    case mbNo:
    case mbNoToAll:
        return QMessageBox::NoRole;
    case mbCancel:
    case mbAbort:
    case mbClose:
        return QMessageBox::RejectRole;
    case mbHelp:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::ActionRole;
    }
}

QString TextOfButton(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes:
        return QStringLiteral("&Yes");
    case mbNo:
        return QStringLiteral("&No");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Cancel");
    case mbAbort:
        return QStringLiteral("&Abort");
    case mbRetry:
        return QStringLiteral("&Retry");
    case mbIgnore:
        return QStringLiteral("&Ignore");
    case mbAll:
        return QStringLiteral("&All");
    case mbNoToAll:
        return QStringLiteral("N&o to All");
    case mbYesToAll:
        return QStringLiteral("Yes to &All");
    case mbHelp:
        return QStringLiteral("&Help");
    case mbClose:
        return QStringLiteral("&Close");
    }
    return {};
}

// A run of more characters than this without a blank (a web address) may be wider than a box's line.
constexpr qsizetype kLongestUnbrokenRun = 30;
constexpr QChar kZeroWidthSpace(0x200B);

// The box's label wraps only at blanks and a few signs, and cuts what still does not fit at the box's edge; a
// message box shows its text through a twin label whose long runs may break after any character. The box keeps
// the text as it was given (its copy to the clipboard, what a test reads): the twin only shows it.
void WrapLongRuns(QMessageBox& box, const QString& text)
{
    const QString shown = BreakableText(text);
    if (shown == text || Qt::mightBeRichText(text))
        return;
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int index = label != nullptr && grid != nullptr ? grid->indexOf(label) : -1;
    if (index < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    auto* twin = new QLabel(shown, &box);
    twin->setObjectName(QStringLiteral("kyx_msgbox_wrapped"));
    twin->setTextFormat(Qt::PlainText);
    twin->setWordWrap(true);
    twin->setAlignment(label->alignment());
    twin->setContentsMargins(label->contentsMargins());
    twin->setTextInteractionFlags(label->textInteractionFlags());
    // As wide as a readable line, so that the box does not shrink to the narrowest piece of the address.
    twin->setMinimumWidth(twin->fontMetrics().averageCharWidth() * 60);
    label->hide();
    grid->addWidget(twin, row, column, rows, columns);
}

} // namespace

QString BreakableText(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QStringView run = QStringView(text).mid(start, end - start);
        if (run.size() > kLongestUnbrokenRun) {
            for (qsizetype i = 0; i < run.size(); ++i) {
                out += run.at(i);
                if (i + 1 < run.size())
                    out += kZeroWidthSpace;
            }
        } else {
            out += run;
        }
        while (end < text.size() && text.at(end).isSpace())
            out += text.at(end++);
        start = end;
    }
    return out;
}

QMessageBox::Icon MsgDlgIcon(TMsgDlgType type)
{
    return IconOfType(type);
}

QString MsgDlgButtonText(TMsgDlgBtn button)
{
    return TextOfButton(button);
}

QAbstractButton* UnattendedAnswerOf(QWidget* widget)
{
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        for (QAbstractButton* button : box->buttons())
            if (button->property(kUnattendedAnswer).toBool())
                return button;
    return nullptr;
}

int TWidgetDialogPresenter::ShowMessageBox(const TMessageBoxRequest& request)
{
    QMessageBox box(IconOfType(request.type), request.caption, request.text, QMessageBox::NoButton, request.parent);
    QList<QPair<QAbstractButton*, TMsgDlgBtn>> buttons;
    const TMsgDlgButtons wanted = request.buttons ? request.buttons : TMsgDlgButtons(mbOK);
    for (TMsgDlgBtn b : kButtonOrder)
        if (wanted.testFlag(b)) {
            QPushButton* button = box.addButton(TextOfButton(b), RoleOf(b));
            buttons.append({button, b});
            if (request.defaultButton == b)
                box.setDefaultButton(button);
            if (request.unattendedAnswer == b)
                button->setProperty(kUnattendedAnswer, true);
        }
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbClose, mbOK})
        if (wanted.testFlag(b)) {
            for (const auto& [button, kind] : buttons)
                if (kind == b)
                    box.setEscapeButton(button);
            break;
        }
    WrapLongRuns(box, request.text);
    box.exec();
    for (const auto& [button, kind] : buttons)
        if (box.clickedButton() == button)
            return ModalResultOf(kind);
    return mrCancel;
}

int TWidgetDialogPresenter::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}

QString TWidgetDialogPresenter::DialogCaption(const QDialog& dialog) const
{
    return dialog.windowTitle();
}

QString TWidgetDialogPresenter::DialogName(const QDialog& dialog) const
{
    return dialog.objectName();
}

void TWidgetDialogPresenter::SetDialogResult(QDialog& dialog, int result)
{
    dialog.setResult(result);
}

std::optional<QString> TWidgetDialogPresenter::AskText(const TTextRequest& request)
{
    bool ok = false;
    const QString text = QInputDialog::getText(request.parent, request.caption, request.prompt, QLineEdit::Normal,
                                               request.defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

namespace
{

// A name typed with a full stop is used as typed; one without any gets the extension of the type chosen in the box
// ("rep" saved as a PDF file is "rep.pdf"). The type, not the name, decides what is written.
QString WithChosenType(const QString& fileName, const QString& chosenType)
{
    const QString first = FilePatternsOf(chosenType).value(0);
    if (fileName.isEmpty() || QFileInfo(fileName).fileName().contains(QLatin1Char('.')) ||
        !first.startsWith(QLatin1String("*.")) || first.contains(QLatin1Char('?')) ||
        first.indexOf(QLatin1Char('*'), 1) >= 0)
        return fileName;
    return fileName + first.mid(1);
}

} // namespace

QString TWidgetDialogPresenter::AskFileName(const TFileNameRequest& request)
{
    if (request.purpose == TFileNameRequest::Save) {
        QString chosen;
        const QString name =
            QFileDialog::getSaveFileName(request.parent, request.caption, request.folder, request.filter, &chosen);
        if (request.chosenType)
            *request.chosenType = chosen;
        return WithChosenType(name, chosen);
    }
    if (request.purpose == TFileNameRequest::Folder)
        return QFileDialog::getExistingDirectory(request.parent, request.caption, request.folder);
    return QFileDialog::getOpenFileName(request.parent, request.caption, request.folder, request.filter);
}

void RegisterWidgetDialogs()
{
    TDialogService::Instance().SetPresenter(std::make_unique<TWidgetDialogPresenter>());
}
