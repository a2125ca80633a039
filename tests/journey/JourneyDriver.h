#pragma once
// The clerk's day, driven from outside: the program started through its own start-up block over a fresh data
// root with the files shipped beside it, the simulated host as a separate process on loopback, printing sent to
// a stand-in `lp` that keeps each job's PDF, and the real widgets worked with keys and clicks, found by object
// name. Modal boxes are answered by a timer that looks at the active modal window; every box the clerk saw is
// kept with its text. The stored rows are read with a connection of the test's own.
#include "../hostsim/HostSimProcess.h"
#include "CompositionRoot.h"
#include "ProgramBlock.h"
#include "framework/cAppFolders.h"
#include "framework/gui/ExceptionDlg.h"
#include "framework/gui/ExchangeBusyIndicator.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/ui/DialogService.h"
#include "platform/wait/WorkerWait.h"
#include "reports/gui/XOQ_prev.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVariantMap>
#include <QWidget>
#include <gtest/gtest.h>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 // the symbols are read as bytes; the library's text type does not matter here
#endif
#include <ZXing/ReadBarcode.h>
#include <functional>

namespace journey
{

// ---- waiting and finding ---------------------------------------------------------------------------------

// Runs the event loop until cond holds or ms pass; false when it never held.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The widget of that object name and type among every window; a visible one first.
template <class T = QWidget> T* Find(const QString& name)
{
    T* hidden = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<T*> all = top->findChildren<T*>(name);
        if (auto* self = qobject_cast<T*>(top); self != nullptr && top->objectName() == name)
            all.prepend(self);
        for (T* w : all) {
            if (w->isVisible())
                return w;
            if (hidden == nullptr)
                hidden = w;
        }
    }
    return hidden;
}

// The program rests: no exchange with the host, a web service or the print system is open and no modal window is
// up but `within` (inside a modal window's answer: that window), so that what the clerk's last step set going has
// been done.
inline bool AtRest(const QWidget* within = nullptr)
{
    return !kyx::ExchangeOpen() && QApplication::activeModalWidget() == within;
}

// Runs the event loop until the program rests in the modal window `within` (and, when given, cond holds as well);
// false when it never did. What the last step posted (a layout, a focus handed back) is handled first, also when the
// program rests already.
inline bool WaitForRestIn(const QWidget* within, const std::function<bool()>& cond = {}, int ms = 10000)
{
    QApplication::processEvents();
    return WaitFor([&] { return AtRest(within) && (!cond || cond()); }, ms);
}

// The same outside any modal window.
inline bool WaitForRest(const std::function<bool()>& cond = {}, int ms = 10000)
{
    return WaitForRestIn(nullptr, cond, ms);
}

// For walks that note whatever a step showed: once the program rests, a quiet while in which nothing is awaited, so
// that what the step raises late (a box a screen asks once it has shown) is seen with it; then the rest again.
inline void RestThenQuiet(int quietMs)
{
    WaitForRest();
    QTest::qWait(quietMs);
    WaitForRest();
}

template <class T = QWidget> T* WaitFind(const QString& name, int ms = 10000)
{
    T* found = nullptr;
    WaitFor([&] { return (found = Find<T>(name)) != nullptr && found->isVisible(); }, ms);
    return found;
}

// Posts a click in the middle of the widget, as the clerk's mouse would send it: taken when the window next turns.
inline void PostClick(QWidget* target)
{
    const QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

inline QString Plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// Items a walk over every menu item and button leaves alone: they end the session or the program, or print the
// screen.
inline bool LeftAlone(const QString& caption)
{
    static const QStringList skip = {QStringLiteral("Exit"), QStringLiteral("Change User/Company"),
                                     QStringLiteral("Print Screen"), QStringLiteral("Close All")};
    for (const QString& s : skip)
        if (Plain(caption).trimmed().startsWith(s, Qt::CaseInsensitive))
            return true;
    return false;
}

// Every visible item of a menu and its submenus, named by its path ("File > Reports > Complete").
inline void CollectActions(QMenu* menu, const QString& path, QList<QPair<QString, QPointer<QAction>>>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString name = path + QStringLiteral(" > ") + Plain(a->text());
        if (a->menu() != nullptr)
            CollectActions(a->menu(), name, out);
        else
            out.append({name, a});
    }
}

// The menu item of that caption (without its "&") anywhere in the main window's menus; nullptr when none.
inline QAction* MenuItem(QMainWindow& main, const QString& caption)
{
    QList<QMenu*> todo;
    for (QAction* top : main.menuBar()->actions())
        if (top->menu() != nullptr)
            todo << top->menu();
    while (!todo.isEmpty())
        for (QAction* a : todo.takeFirst()->actions()) {
            if (a->menu() != nullptr)
                todo << a->menu();
            else if (Plain(a->text()) == caption)
                return a;
        }
    return nullptr;
}

// Opens a screen from the main window's menus, as the clerk does: its window once it shows, or nullptr (a missing
// menu item is reported as a failure).
inline QWidget* OpenFromMenu(QMainWindow& main, const QString& item, const QString& form)
{
    QAction* action = MenuItem(main, item);
    EXPECT_NE(action, nullptr) << "no menu item " << item.toStdString();
    if (action == nullptr)
        return nullptr;
    action->trigger();
    return WaitFind(form);
}

// Turns the tabs to that page, as a click on its tab does, and waits until it shows.
inline void ShowTab(QTabWidget* tabs, QWidget* page)
{
    ASSERT_NE(page, nullptr);
    tabs->setCurrentWidget(page);
    EXPECT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000)) << page->objectName().toStdString();
}

// Shows the navigation pane's page that holds w, as the clerk opens it, and waits until the page shows. What the
// event loop handles between two clicks of the clerk's (a window closed and still to be deleted) is done first.
inline void ShowNavPageOf(TfrmParent& main, QWidget* w)
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int page = 0; page < main.NavPane()->count(); ++page)
        if (QWidget* shown = main.NavPane()->widget(page); shown->isAncestorOf(w)) {
            main.NavPane()->setCurrentIndex(page);
            WaitFor([shown] { return shown->isVisible(); }, 5000);
        }
}

// With KYX_JOURNEY_SHOTS=<folder> a journey saves a picture of w (or of its whole window) under name.
inline void Shot(QWidget* w, const QString& name, bool wholeWindow = false)
{
    const QString folder = qEnvironmentVariable("KYX_JOURNEY_SHOTS");
    if (folder.isEmpty() || w == nullptr)
        return;
    QDir().mkpath(folder);
    QTest::qWait(100); // let the window paint what it was just given
    (wholeWindow ? w->window() : w)->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Every text a window shows in its labels and message box, joined by new lines.
inline QString WindowText(QWidget* w)
{
    QStringList texts;
    if (auto* box = qobject_cast<QMessageBox*>(w))
        texts << box->text() << box->informativeText();
    else
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
    texts.removeAll(QString());
    return texts.join(QLatin1Char('\n'));
}

inline QAbstractButton* ButtonCaptioned(QWidget* w, const QString& caption)
{
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && Plain(b->text()).compare(caption, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

// ---- the clerk's hands -------------------------------------------------------------------------------------

inline void Focus(QWidget* w)
{
    QWidget* window = w->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

inline void Click(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

inline void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(w, static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
}

// Types the text into the field as a clerk would: the field gets the focus, its old text is selected and
// replaced, the keys go one by one, and Tab leaves the field (which runs its exit rules).
inline void Type(QWidget* w, const QString& text, bool leave = true)
{
    ASSERT_NE(w, nullptr) << text.toStdString();
    Focus(w);
    QWidget* target = w;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit() != nullptr)
        target = combo->lineEdit();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClicks(target, text);
    if (leave)
        QTest::keyClick(target, Qt::Key_Tab);
    QApplication::processEvents();
}

// Chooses the item of a list that starts with text, moving through the list with the arrow keys.
inline void Choose(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr) << text.toStdString();
    int index = -1;
    for (int i = 0; i < combo->count() && index < 0; ++i)
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive))
            index = i;
    ASSERT_GE(index, 0) << combo->objectName().toStdString() << " has no item " << text.toStdString();
    Focus(combo);
    for (int guard = 0; combo->currentIndex() != index && guard < 500; ++guard)
        QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Tab);
    QApplication::processEvents();
}

// Clicks the option button of that caption (without its "&") in w, as the clerk picks a choice, and waits until it is
// the one checked.
inline void ChooseRadio(QWidget* w, const QString& caption)
{
    QRadioButton* chosen = nullptr;
    for (QRadioButton* r : w->findChildren<QRadioButton*>())
        if (Plain(r->text()) == caption)
            chosen = r;
    ASSERT_NE(chosen, nullptr) << w->objectName().toStdString() << " offers no " << caption.toStdString();
    Click(chosen);
    EXPECT_TRUE(WaitFor([chosen] { return chosen->isChecked(); }, 5000)) << caption.toStdString() << " not chosen";
}

// ---- modal windows -------------------------------------------------------------------------------------------

// What is done with a modal window whose object name (empty: any) and text match.
struct ModalRule {
    QString name;
    QString text;
    std::function<void(QWidget*)> act;
    int times = 1; // how often the rule applies; -1 always
};

// Presses the button of that caption (a click), or Enter on the default button when caption is empty.
inline std::function<void(QWidget*)> Press(const QString& caption = {})
{
    return [caption](QWidget* w) {
        if (caption.isEmpty()) {
            QTest::keyClick(w, Qt::Key_Return);
            return;
        }
        if (QAbstractButton* b = ButtonCaptioned(w, caption))
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        else
            ADD_FAILURE() << "no button " << caption.toStdString() << " on " << w->objectName().toStdString();
    };
}

// Watches the active modal window. A window is dealt with once: its text is kept, the first rule that fits it
// (those that name it first) acts on it from the event loop (so that a box the action opens in turn is seen as well). A
// window that no rule fits is noted and closed with Esc, so that a journey never hangs on it.
class ModalAnswerer
{
public:
    ModalAnswerer()
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }

    void Expect(ModalRule rule) { m_rules.append(std::move(rule)); }
    void Expect(const QString& name, const QString& text, std::function<void(QWidget*)> act, int times = 1)
    {
        Expect(ModalRule{name, text, std::move(act), times});
    }
    // Every window seen: "name: text".
    const QStringList& Shown() const { return m_shown; }
    const QStringList& Unexpected() const { return m_unexpected; }
    void ClearShown() { m_shown.clear(); }
    // How many of the windows seen hold that text.
    int CountShown(const QString& text) const
    {
        int n = 0;
        for (const QString& s : m_shown)
            n += s.contains(text, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    }
    void Stop() { m_timer.stop(); }

private:
    void Tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible() || w->objectName() == QLatin1String("ExchangeBusyIndicator"))
            return;
        for (const QPointer<QWidget>& seen : m_handled) {
            if (seen != w)
                continue;
            // A window that its answer did not close is closed after a while, so that the journey goes on.
            if (m_since.elapsed() > kStuckMs && m_stuck != w) {
                m_stuck = w;
                ADD_FAILURE() << "a window stayed open after its answer: " << m_shown.last().toStdString();
                if (auto* dialog = qobject_cast<QDialog*>(w))
                    dialog->reject();
                else
                    w->close();
            }
            return;
        }
        m_handled.append(w);
        m_since.start();
        const QString text = WindowText(w);
        m_shown.append(w->objectName() + QStringLiteral(": ") + text);
        // A rule that names the window comes before the rules for any window.
        for (const bool named : {true, false})
            for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
                if (it->name.isEmpty() == named || (!it->name.isEmpty() && it->name != w->objectName()) ||
                    (!it->text.isEmpty() && !text.contains(it->text, Qt::CaseInsensitive)))
                    continue;
                auto act = it->act;
                if (it->times > 0 && --it->times == 0)
                    m_rules.erase(it);
                QTimer::singleShot(0, w, [w, act] { act(w); });
                return;
            }
        m_unexpected.append(m_shown.last());
        QTimer::singleShot(0, w, [w] { QTest::keyClick(w, Qt::Key_Escape); });
    }

    static constexpr int kStuckMs = 15000;
    QTimer m_timer;
    QElapsedTimer m_since;
    QPointer<QWidget> m_stuck;
    QList<ModalRule> m_rules;
    QList<QPointer<QWidget>> m_handled;
    QStringList m_shown;
    QStringList m_unexpected;
};

// The two questions the save of a deal asks when it holds insurance or a lienholder the company does not keep yet:
// keep them, as a clerk does. Named by their text, so that any other question stays unexpected.
inline void KeepForFutureUse(ModalAnswerer& modals)
{
    modals.Expect({}, QStringLiteral("Save insurance information for future use?"), Press(QStringLiteral("Yes")), -1);
    modals.Expect({}, QStringLiteral("Save lien information for future use?"), Press(QStringLiteral("Yes")), -1);
}

// ---- the stored rows ---------------------------------------------------------------------------------------------

// A column's name as the system writes it: the database server gives every name in lower case. The query's own
// spelling comes first (an alias, a column named in it), then the field's in the shipped dictionary: as the table
// the query reads declares it (tables spell one name differently, "UserId" and "UserID"), else as any table does.
inline QString DeclaredName(const QString& column, const QString& sql)
{
    static const QHash<QString, QString> dictionary = [] {
        QHash<QString, QString> names; // "table|column" and "column", lower case -> the spelling
        QFile csv(kyxtest::programDir() + QStringLiteral("/ddFields.csv"));
        if (csv.open(QIODevice::ReadOnly))
            while (!csv.atEnd()) {
                const QList<QByteArray> cells = csv.readLine().split(',');
                if (cells.size() > 1 && !cells[1].startsWith('"') && !cells[0].startsWith('#')) {
                    const QString name = QString::fromUtf8(cells[1]);
                    names.insert(QString::fromUtf8(cells[0]).toLower() + u'|' + name.toLower(), name);
                    names.insert(name.toLower(), name);
                }
            }
        return names;
    }();
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(column)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch written = word.match(sql);
    if (written.hasMatch())
        return written.captured();
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+\"?(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString table = from.match(sql).captured(1).toLower();
    return dictionary.value(table + u'|' + column, dictionary.value(column, column));
}

// The rows through the program's own engine on the database server: the folder of `file` opened by a session of
// the test's own, its columns named as the system writes them (the server's own row number left out).
inline QList<QVariantMap> ServerRows(const QString& file, const QString& sql, const QVariantList& args)
{
    QList<QVariantMap> rows;
    try {
        kyx::db::Session session(QStringLiteral("journey-reader"));
        session.OpenDatabase(QStringLiteral("journey"), QFileInfo(file).absolutePath());
        const kyx::db::TranslatedSql translated = session.Translate(sql, QStringLiteral("journey"));
        kyx::db::Statement q(session, translated.Sql);
        for (qsizetype i = 0; i < args.size(); ++i)
            q.Bind(int(i + 1), args[i]);
        while (q.Step()) {
            QVariantMap row;
            for (int i = 0; i < q.ColumnCount(); ++i)
                if (q.ColumnName(i) != QLatin1String("rowid"))
                    row.insert(DeclaredName(q.ColumnName(i), sql), q.Column(i));
            rows.append(row);
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << sql.toStdString() << ": " << e.what();
    }
    return rows;
}

// The rows of a table in one of the data root's databases, read with a connection of the test's own: straight
// from the folder's SQLite file, or on the database server through a session of the test's own.
inline QList<QVariantMap> Rows(const QString& file, const QString& sql, const QVariantList& args = {})
{
    if (kyxtest::OnServerEngine())
        return ServerRows(file, sql, args);
    QList<QVariantMap> rows;
    const QString name = QStringLiteral("journey-%1").arg(reinterpret_cast<quintptr>(&rows));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            ADD_FAILURE() << "cannot open " << file.toStdString();
        } else {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& a : args)
                q.addBindValue(a);
            if (!q.exec())
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            while (q.next()) {
                QVariantMap row;
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i)
                    row.insert(r.fieldName(i), r.value(i));
                rows.append(row);
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// ---- printed pages -------------------------------------------------------------------------------------------------

inline QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF417 symbols of every page, read back from the pages rendered at 300 dpi.
inline QStringList PdfBarcodes(const QString& pdf, const QString& scratchFolder)
{
    const QString prefix = scratchFolder + QStringLiteral("/page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), pdf, prefix});
    p.waitForFinished(60000);
    QStringList found;
    for (const QString& page : QDir(scratchFolder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        const QImage image = QImage(scratchFolder + QLatin1Char('/') + page).convertToFormat(QImage::Format_Grayscale8);
        ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                              static_cast<int>(image.bytesPerLine()));
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::PDF417);
        hints.setTryHarder(true);
        for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
            const ZXing::ByteArray& bytes = r.bytes();
            found << QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<qsizetype>(bytes.size()));
        }
    }
    return found;
}

// ---- the program -------------------------------------------------------------------------------------------------

// What the program's own main sets up before its block runs (once per process).
inline void SetUpAsProgramMain()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static TProgramWideServices services;
}

// One workstation of a clerk: a fresh data root, the simulated host, a printer that keeps its jobs as files.
class Workstation
{
public:
    Workstation()
        : m_host({QStringLiteral("--web-port"), QStringLiteral("0"), QStringLiteral("--web-port-file"),
                  m_scratch.file(QStringLiteral("web.port"))})
    {
        SetUpAsProgramMain();
        m_common = m_scratch.file(QStringLiteral("common"));
        m_prints = m_scratch.file(QStringLiteral("prints"));
        m_runtime = m_scratch.file(QStringLiteral("runtime"));
        for (const QString& folder : {m_common, m_prints, m_runtime})
            QDir().mkpath(folder);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteFakeCups();
        qputenv("KYX_COMMON_APPDATA", m_common.toLocal8Bit());
        qputenv("KYX_HOST_PORT", QByteArray::number(m_host.port()));
        const QString web = kyxtest::HostSimProcess::waitForPortFile(m_scratch.file(QStringLiteral("web.port")));
        qputenv("KYX_WEBSVC_URL", QStringLiteral("http://127.0.0.1:%1").arg(web).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_runtime.toLocal8Bit());
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", m_scratch.file(QStringLiteral("cups")).toLocal8Bit() + ':' + m_oldPath);
        // The files that ship with the program lie beside it.
        SetProgramFilePath(kyxtest::programDir() + QStringLiteral("/XOQKYX"));
        TDialogService::Instance().SetMode(TDialogService::Mode::Interactive);
    }
    ~Workstation()
    {
        qputenv("PATH", m_oldPath);
        SetProgramFilePath(QString());
        TDialogService::Instance().SetMode(TDialogService::Mode::Scripted);
    }

    kyxtest::HostSimProcess& Host() { return m_host; }
    ModalAnswerer& Modals() { return m_modals; }
    // The control that had the focus when the log-on showed.
    QString LogOnFocus() const { return m_logOnFocus; }
    QString DataRoot() const { return m_common + QStringLiteral("/XOQKYX"); }
    QString Scratch(const QString& name) const { return m_scratch.file(name); }

    // The printed jobs, oldest first.
    QStringList Prints() const
    {
        QStringList files;
        for (const QString& f : QDir(m_prints).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            files << m_prints + QLatin1Char('/') + f;
        return files;
    }

    // The printer commands the program ran, one a line.
    QString PrinterCalls() const
    {
        QFile log(m_prints + QStringLiteral("/calls.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }

    // The SQLite files of the data root that hold that table (on the database server: the file the folder whose
    // database holds it would have).
    QString DatabaseWith(const QString& table) const
    {
        if (kyxtest::OnServerEngine())
            return ServerDatabaseWith(table);
        QStringList todo{DataRoot()};
        while (!todo.isEmpty()) {
            const QDir dir(todo.takeFirst());
            for (const QFileInfo& f : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
                if (f.isDir()) {
                    if (f.fileName() != QLatin1String("BASE")) // the empty tables new companies are made from
                        todo << f.filePath();
                } else if (f.fileName() == QLatin1String("Tables.sqlite") &&
                           !Rows(f.filePath(), QStringLiteral("SELECT name FROM sqlite_master WHERE name = ?"), {table})
                                .isEmpty()) {
                    return f.filePath();
                }
            }
        }
        return {};
    }

    // A table found stays in its folder for the journey: the walk, a connection per folder, is made once.
    QString ServerDatabaseWith(const QString& table) const
    {
        if (const auto known = m_serverFolders.constFind(table.toLower()); known != m_serverFolders.cend())
            return *known;
        QStringList todo{DataRoot()};
        kyx::db::Session session(QStringLiteral("journey-finder"));
        while (!todo.isEmpty()) {
            const QDir dir(todo.takeFirst());
            for (const QFileInfo& f : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (f.fileName() != QLatin1String("BASE")) // the empty tables new companies are made from
                    todo << f.filePath();
            session.OpenDatabase(QStringLiteral("folder"), dir.path());
            const bool holds = session.TableExists(QStringLiteral("folder"), table);
            session.CloseDatabase(QStringLiteral("folder"));
            if (holds)
                return m_serverFolders[table.toLower()] = dir.filePath(kyx::db::Session::DatabaseFileName);
        }
        return {};
    }

    // The log-on at start answered as the demo clerk types it.
    void ExpectLogOn()
    {
        m_modals.Expect(QStringLiteral("dlgLogin"), {}, [this](QWidget* w) {
            QWidget* focus = QApplication::focusWidget();
            m_logOnFocus = focus != nullptr ? focus->objectName() : QString();
            auto* user = w->findChild<QLineEdit*>(QStringLiteral("edtUserID"));
            if (user != nullptr && user->text().isEmpty())
                Type(user, QStringLiteral("CLERK1"), false);
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtPassword")), QStringLiteral("demo"), false);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
    }

    // Starts the program as the clerk does (the demo company set up on first start), runs the journey once
    // the main window shows, then closes the window; the program block's exit code.
    int Run(const std::function<void(TfrmParent&)>& journey, TProgramHooks hooks = {})
    {
        ExpectLogOn();
        TProgramBlock* running = nullptr;
        hooks.runEventLoop = [&] { return RunJourney(running, journey); };
        TProgramBlock block(TProgramOptions::FromArguments({QStringLiteral("XOQKYX"), QStringLiteral("--demo")}),
                            std::move(hooks));
        running = &block;
        return block.Run();
    }

private:
    // The program's event loop in a journey: once the main window shows and the start has settled, the journey runs
    // and the window is closed.
    static int RunJourney(TProgramBlock* running, const std::function<void(TfrmParent&)>& journey)
    {
        TfrmParent* main = running->MainWindow();
        if (main == nullptr || !WaitFor([main] { return main->isVisible(); }, 20000)) {
            ADD_FAILURE() << "the main window did not show";
            return 1;
        }
        // The first view the log-on opens, and whatever the start still posted, come before the clerk's keys.
        WaitForRest([main] { return main->StartViewShown(); });
        journey(*main);
        main->close();
        WaitFor([main] { return !main->isVisible(); }, 10000);
        return 0;
    }

    // `lp` copies the job's file into the capture folder; `lpstat` names one printer, the default.
    void WriteFakeCups()
    {
        const QString bin = m_scratch.file(QStringLiteral("cups"));
        QDir().mkpath(bin);
        const auto script = [&](const QString& name, const QByteArray& body) {
            const QString path = bin + QLatin1Char('/') + name;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\necho \"$0 $*\" >> '" + m_prints.toLocal8Bit() + "/calls.log'\n" + body);
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
        };
        script(QStringLiteral("lp"), "for a; do last=\"$a\"; done\n"
                                     "n=$(ls '" +
                                         m_prints.toLocal8Bit() +
                                         "' | wc -l)\n"
                                         "cp \"$last\" '" +
                                         m_prints.toLocal8Bit() +
                                         "'/job-$(printf %03d $n).pdf\n"
                                         "echo \"request id is Journey-$n (1 file(s))\"\n");
        script(QStringLiteral("lpstat"), "case \"$1\" in -d) echo 'system default destination: Journey';;"
                                         " *) echo Journey;; esac\n");
        script(QStringLiteral("lpoptions"), "echo 'InputSlot/Media Source: *Auto'\n");
    }

    // The journeys' deals carry fixed dates (purchase, insurance terms): the workstation and its host live on a
    // business day those dates fit, whatever the machine's date. It is set before the host starts, so both agree.
    kyxtest::FixedClock m_clock{QDateTime(QDate(2026, 12, 14), QTime(10, 15))};
    kyxtest::ScratchDir m_scratch;
    kyxtest::HostSimProcess m_host;
    ModalAnswerer m_modals;
    QString m_common, m_prints, m_runtime, m_logOnFocus;
    mutable QHash<QString, QString> m_serverFolders; // table (lower case) -> its folder's file name
    QByteArray m_oldPath;

public:
    // Starts the program without --demo over the fresh data root: the welcome wizard that opens before the
    // log-on is handed to welcome, then the log-on is answered and the journey runs as in Run.
    int RunFirstStart(const std::function<void(QWidget*)>& welcome, const std::function<void(TfrmParent&)>& journey)
    {
        m_modals.Expect(QStringLiteral("dlgWelcome"), {}, welcome);
        ExpectLogOn();
        TProgramBlock* running = nullptr;
        TProgramHooks hooks;
        hooks.runEventLoop = [&] { return RunJourney(running, journey); };
        TProgramBlock block(TProgramOptions::FromArguments({QStringLiteral("XOQKYX")}), std::move(hooks));
        running = &block;
        return block.Run();
    }
};

// Prints the preview shown with its Print button and closes it, as a clerk keeps an answer on paper: the printed
// text, or empty when nothing was printed.
inline QString PrintShownPreviewAndClose(Workstation& ws, QWidget* preview)
{
    QString printed;
    for (QToolButton* b : preview->findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String("Print"))
            Click(b);
    if (WaitFor([&] { return !ws.Prints().isEmpty(); }, 15000))
        printed = PdfText(ws.Prints().constLast());
    if ((preview = Find<QWidget>(QStringLiteral("frmPreview"))) != nullptr)
        Click(ButtonCaptioned(preview, QStringLiteral("Close Previewer")));
    return printed;
}

} // namespace journey
