#pragma once
// The hover-help balloon: when the mouse rests on a control of a tool bar, a balloon next to it shows the
// control's caption and shortcut, its image, its hint and a longer help text from the string table (by the
// control's or its action's "Tag"). It shows one second after the mouse came to rest and hides five seconds
// after that, or at once when the mouse leaves. One balloon serves every window; it is put on the window it
// serves while shown. The workstation setting HoverHelp switches it.
#include "framework/gui/HoverHelpText.h"

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>

class QLabel;
class QTimer;

class THoverHelp : public QFrame
{
    Q_OBJECT
public:
    explicit THoverHelp(QWidget* parent = nullptr);

    // Where the setting and the help texts come from: by default the HoverHelp setting of the application
    // object of the window served (on when there is none) and its string table, read without messages.
    static void SetEnabledSource(std::function<bool()> source);
    static void SetHelpTextSource(std::function<QString(int tag)> source);
    // Whether the balloon shows over `form` (nullptr: over the main window).
    static bool Enabled(QWidget* form);

    // Shows (on) or hides the balloon for a control of a window. Nothing while the setting is off.
    void SwitchHover(QWidget* form, QObject* sender, bool on);
    // Prepares texts and position; true when the balloon may show.
    bool CreateHover(QObject* sender);
    // A copy of the main window's large images.
    void SetImageList(const QList<QIcon>& images) { m_images = images; }

    QString CaptionText() const;
    QString HintText() const;
    QString HelpText() const;
    int ImageIndex() const { return m_imageIndex; }
    // The window and control the texts were built for.
    QString Key() const { return m_key; }
    QWidget* Form() const { return m_form; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void EnterTimer();
    bool CanUpdate() const;
    void DrawImage();
    static THoverSource SourceOf(QObject* control);

    QLabel* m_lblShortCut;
    QLabel* m_imgIcon;
    QLabel* m_lblHelp;
    QLabel* m_lblHint;
    QTimer* m_tmrHoverEnter;
    QTimer* m_tmrHover;
    QList<QIcon> m_images;
    QPointer<QWidget> m_form;
    QPointer<QWidget> m_control;
    QPoint m_position;
    int m_imageIndex = -1;
    QString m_key;
};

// The one balloon (made on first use, and again should a window have taken it along when it closed).
THoverHelp& HoverHelp();
