#pragma once
// The dialog service's boxes and dialogs on screen: Qt message boxes with the system's buttons and captions,
// Qt's text question and file boxes.
#include "platform/ui/DialogService.h"

#include <QMessageBox>
#include <QString>

class QAbstractButton;

class TWidgetDialogPresenter : public TDialogPresenter
{
public:
    int ShowMessageBox(const TMessageBoxRequest& request) override;
    int ExecDialog(QDialog& dialog) override;
    QString DialogCaption(const QDialog& dialog) const override;
    QString DialogName(const QDialog& dialog) const override;
    void SetDialogResult(QDialog& dialog, int result) override;
    std::optional<QString> AskText(const TTextRequest& request) override;
    QString AskFileName(const TFileNameRequest& request) override;
};

// The button of a box the presenter shows that gives the box's answer when nobody is there (the request's
// unattendedAnswer); nullptr when it has none, or widget is no such box. The program's end presses it rather than
// closing the box as its Esc does.
QAbstractButton* UnattendedAnswerOf(QWidget* widget);

// Registers the widget presenter with the dialog service; the program and the widget test main call it at start.
void RegisterWidgetDialogs();

// The icon of a box of that type, and the standard text of a button that was given no caption.
QMessageBox::Icon MsgDlgIcon(TMsgDlgType type);
QString MsgDlgButtonText(TMsgDlgBtn button);
// The text as a box shows it: a run without blanks too long for a line (a web address) may break after any of its
// characters (a zero-width space after each); the rest as given.
QString BreakableText(const QString& text);
