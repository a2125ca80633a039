#pragma once
// One window shows the product picture, name, version and notice: shown modally it is the about box, shown
// without waiting at start it is the splash, which goes once the main window is on the screen.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QFrame;
class TCustomKYXApplication;
class QLabel;
class QPushButton;
class QVBoxLayout;

struct TAboutInfo
{
    QString shortName;
    QString longName;
    QString version;
    QString notice;
    QStringList credits; // the lines of "PoweredBy.txt", when present
    // From the application object (nullptr: empty); the credits file from the data root.
    static TAboutInfo FromApplication(TCustomKYXApplication* app);
};

// Hands a job to a worker thread; false when the worker does not take it (and will not run it).
using TWorkerRunner = std::function<bool(std::function<void()> job)>;

// Credits that move up one pixel every step, starting over when they have passed.
class TScrollingText : public QWidget
{
public:
    static constexpr int kStepMs = 100;
    explicit TScrollingText(QWidget* parent = nullptr);
    void SetLines(const QStringList& lines);
    bool Running() const { return m_timer.isActive(); }
    int Offset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
    QTimer m_timer;
    int m_offset = 0;
};

class TfrmAbout : public QDialog
{
public:
    static constexpr int kPictureWidth = 400;
    static constexpr int kPictureHeight = 243;
    // pictureLater: the picture shows only its shading until DrawPicture.
    TfrmAbout(const TAboutInfo& info, bool about, QWidget* parent = nullptr, bool pictureLater = false);
    bool IsAbout() const { return m_about; }
    QPushButton* OkButton() const { return m_ok; }
    TScrollingText* Credits() const { return m_credits; }
    QString LabelText(const QString& objectName) const;
    // Draws the product picture on runOnWorker's thread and shows it once the event loop gets to it, so that the
    // window's thread goes on meanwhile; drawn here at once when the worker takes no job.
    void DrawPicture(const TWorkerRunner& runOnWorker);

private:
    void BuildAboutTexts(QFrame& panel, QVBoxLayout& layout, const TAboutInfo& info, bool pictureLater);
    void BuildAboutButton(QVBoxLayout& layout, bool about);
    bool m_about;
    QString m_shortName;
    QPushButton* m_ok;
    TScrollingText* m_credits;
};

// The about box: shown modally; false when showing it failed.
class TAboutDialog
{
public:
    explicit TAboutDialog(QWidget* parent = nullptr) : m_parent(parent) {}
    bool Execute();

private:
    QWidget* m_parent;
};

// The splash: shown without waiting; once a second it looks whether the main window shows, and then is freed.
class TSplashForm : public TfrmAbout
{
public:
    static constexpr int kCheckMs = 1000;
    explicit TSplashForm(const TAboutInfo& info, bool pictureLater = false);
    // Starts the check. free gives the splash up (its owner lets go of it and deletes it later); without one
    // the splash deletes itself.
    void CloseWhenShowing(QWidget* mainWindow, std::function<void()> free = {});

private:
    QTimer m_timer;
    QPointer<QWidget> m_main;
    std::function<void()> m_free;
};
