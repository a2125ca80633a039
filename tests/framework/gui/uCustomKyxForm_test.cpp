#include "support/GuiTestSupport.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "framework/gui/cFormMan.h"
#include "framework/gui/uCustomChildForm.h"
#include "framework/gui/uCustomDialog.h"
#include "framework/gui/uCustomKyxForm.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/TypedWindowMessage.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace
{

// Three edits in a column; remembers the engines it was told about.
template <class Base> class EditsForm : public Base
{
public:
    explicit EditsForm(QWidget* parent = nullptr) : Base(parent)
    {
        this->setObjectName("frmEdits");
        QWidget* holder = this;
        if constexpr (std::is_base_of_v<TCustomChildForm, Base>) {
            holder = new QWidget(this);
            this->SetClientWidget(holder);
        }
        auto* layout = new QVBoxLayout(holder);
        for (QLineEdit*& e : edits) {
            e = new QLineEdit(holder);
            layout->addWidget(e);
        }
    }
    void DoValidation(TCDV* engine) override { validated << engine; }
    QLineEdit* edits[3] = {};
    QList<TCDV*> validated;
};

class FormTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        TKyxFormCore::SetFormCustomizer({});
        TDialogService::Instance().Reset();
    }
};

} // namespace

TEST_F(FormTest, TabooCharactersAreSwallowedByWindowKind)
{
    EditsForm<TCustomKyxForm> plain;
    EditsForm<TCustomChildForm> child; // outside an MDI area here: a window of its own
    for (QWidget* w : {static_cast<QWidget*>(&plain), static_cast<QWidget*>(&child)}) {
        SCOPED_TRACE(w == &plain ? "plain" : "child");
        guitest::ShowActive(*w);
        QLineEdit* edit = w == &plain ? plain.edits[0] : child.edits[0];
        guitest::Focus(edit);
        QTest::keyClicks(edit, QStringLiteral("a%b'c"));
        // "%" is taboo everywhere; the apostrophe only in child screens and the main window.
        EXPECT_EQ(edit->text(), w == &plain ? QStringLiteral("ab'c") : QStringLiteral("abc"));
        QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)));
        QApplication::sendEvent(edit, &euro); // above code 255: never filtered
        EXPECT_TRUE(edit->text().endsWith(QChar(0x20AC)));
        w->hide();
    }
}

namespace
{

// A main window as the program's: it holds the MDI area child screens open in.
class TabooMain : public TKyxFormBase<QMainWindow>
{
public:
    TabooMain()
    {
        setCentralWidget(new QMdiArea(this));
        resize(600, 400);
    }
};

enum class TabooRoad { Given, ScreenInMain, DialogOverMain, None };

// What an edit of the window kept of the text typed, the window made as the road says.
template <class Form> QString TypedInto(TabooRoad road, const TTabooChars& sets, const QString& typed)
{
    std::optional<TabooMain> main;
    if (road == TabooRoad::ScreenInMain || road == TabooRoad::DialogOverMain) {
        main.emplace();
        main->KyxCore().SetTabooSets(sets);
        main->show();
    }
    auto* form = new EditsForm<Form>; // a screen in the MDI area belongs to its sub-window from here
    QPointer<QWidget> guard(form);
    if (road == TabooRoad::Given)
        form->KyxCore().SetTabooSets(sets);
    form->AfterConstruction();
    guitest::ShowActive(*form->window());
    guitest::Focus(form->edits[0]);
    QTest::keyClicks(form->edits[0], typed);
    const QString kept = form->edits[0]->text();
    delete guard.data();
    return kept;
}

} // namespace

// A window swallows the sets it was given, or those of the main window it sits in or is opened over; one made
// with neither keeps the shipped sets.
TEST_F(FormTest, AWindowSwallowsTheTabooSetsItIsHanded)
{
    TTabooChars sets;
    sets.conditional = StringToCharset(QStringLiteral("#"));
    sets.unconditional = StringToCharset(QStringLiteral("&"));
    const QString typed = QStringLiteral("a#b&c%d'e");
    const struct {
        const char* name;
        bool screen;
        TabooRoad road;
        const char* kept;
    } cases[] = {
        {"plain window given the sets", false, TabooRoad::Given, "a#bc%d'e"},
        {"child screen given the sets", true, TabooRoad::Given, "abc%d'e"},
        {"child screen in the main window", true, TabooRoad::ScreenInMain, "abc%d'e"},
        {"dialog over the main window", false, TabooRoad::DialogOverMain, "a#bc%d'e"},
        {"plain window without sets", false, TabooRoad::None, "a#b&cd'e"},
        {"child screen without sets", true, TabooRoad::None, "a#bcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString kept = c.screen ? TypedInto<TCustomChildForm>(c.road, sets, typed)
                           : c.road == TabooRoad::DialogOverMain ? TypedInto<TCustomDialogForm>(c.road, sets, typed)
                                                                 : TypedInto<TCustomKyxForm>(c.road, sets, typed);
        EXPECT_EQ(kept, QString::fromLatin1(c.kept));
    }
}

// A window reaches the application object it was handed, else the one of the window it sits in or is opened
// over, else the main window's; one made outside the program has none.
TEST_F(FormTest, AWindowReachesTheApplicationObjectOfTheWindowsAroundIt)
{
    TCustomKYXApplication given;
    TCustomKYXApplication ofMain;
    TCustomKYXApplication* const app = &given;
    TCustomKYXApplication* const mainApp = &ofMain;
    for (const bool withMain : {false, true}) {
        SCOPED_TRACE(withMain ? "with a main window" : "without a main window");
        std::optional<TabooMain> main;
        if (withMain) {
            main.emplace();
            main->KyxCore().SetApplication(mainApp);
            main->show();
        }
        TCustomKYXApplication* const fromMain = withMain ? mainApp : nullptr;
        EditsForm<TCustomKyxForm> plain;
        EXPECT_EQ(plain.KyxCore().Application(), fromMain);
        EditsForm<TCustomDialogForm> dialog(&plain);
        EXPECT_EQ(dialog.KyxCore().Application(), fromMain);
        QDialog box(&plain);
        QDialog alone;
        EXPECT_EQ(ApplicationOf(&box), fromMain);
        EXPECT_EQ(ApplicationOf(&alone), nullptr) << "a box over no window of the program takes no main window's";
        plain.KyxCore().SetApplication(app);
        EXPECT_EQ(plain.KyxCore().Application(), app);
        EXPECT_EQ(dialog.KyxCore().Application(), app) << "a dialog takes the one of the window it opens over";
        EXPECT_EQ(ApplicationOf(&box), app) << "so does a plain box";
        EXPECT_EQ(ApplicationOf(&alone), nullptr);
    }
}

// A plain box reaches the application object only through the window its maker opened it over: one opened over
// no window of the program, or over a window of another kind, has none, though a main window holding one is open.
TEST_F(FormTest, APlainBoxReachesTheApplicationObjectOnlyThroughTheWindowItIsOpenedOver)
{
    TCustomKYXApplication ofMain;
    TCustomKYXApplication handed;
    TabooMain main;
    main.KyxCore().SetApplication(&ofMain);
    main.show();
    QWidget foreign; // a window that is none of the program's own kind
    EditsForm<TCustomKyxForm> host;
    host.KyxCore().SetApplication(&handed);
    QDialog alone;
    QDialog overForeign(&foreign);
    QDialog overHost(&host);
    QDialog overMain(&main);
    EXPECT_EQ(ApplicationOf(nullptr), nullptr);
    EXPECT_EQ(ApplicationOf(&alone), nullptr);
    EXPECT_EQ(ApplicationOf(&overForeign), nullptr);
    EXPECT_EQ(ApplicationOf(&overHost), &handed);
    EXPECT_EQ(ApplicationOf(&overMain), &ofMain);
}

// A window the screen opens (a file box, for one) is not one of the screen's controls: a file name keeps its
// full stop there, while the screen's own fields still refuse it.
TEST_F(FormTest, AWindowOpenedFromAScreenTakesTheCharactersItsFieldsRefuse)
{
    EditsForm<TCustomChildForm> form;
    guitest::ShowActive(form);
    QDialog box(&form);
    auto* name = new QLineEdit(&box);
    new QVBoxLayout(&box);
    box.layout()->addWidget(name);
    guitest::ShowActive(box);
    guitest::Focus(name);
    QTest::keyClicks(name, QStringLiteral("rep.pdf"));
    EXPECT_EQ(name->text(), QStringLiteral("rep.pdf"));
    box.hide();
    guitest::ShowActive(form);
    guitest::Focus(form.edits[0]);
    QTest::keyClicks(form.edits[0], QStringLiteral("rep.pdf"));
    EXPECT_EQ(form.edits[0]->text(), QStringLiteral("reppdf"));
}

TEST_F(FormTest, SpecialCharactersOfAControlPassAndPasteIsFilteredToo)
{
    EditsForm<TCustomChildForm> form;
    form.KyxCore().SetSpecialChars(form.edits[1], "-'");
    guitest::ShowActive(form);
    guitest::Focus(form.edits[1]);
    QTest::keyClicks(form.edits[1], QStringLiteral("O'NEIL-SMITH."));
    EXPECT_EQ(form.edits[1]->text(), QStringLiteral("O'NEIL-SMITH"));
    guitest::Focus(form.edits[0]);
    QApplication::clipboard()->setText(QStringLiteral("x'; drop table--"));
    QTest::keySequence(form.edits[0], QKeySequence::Paste);
    EXPECT_EQ(form.edits[0]->text(), QStringLiteral("x drop table--"));
}

TEST_F(FormTest, EnterMovesToTheNextFieldAndWrapsInChildScreens)
{
    EditsForm<TCustomChildForm> form;
    auto* ok = new QPushButton("OK", form.edits[2]->parentWidget());
    form.edits[2]->parentWidget()->layout()->addWidget(ok);
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    guitest::ShowActive(form);
    guitest::Focus(form.edits[0]);
    QTest::keyClick(form.edits[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.edits[1]);
    QTest::keyClick(form.edits[1], Qt::Key_Enter);
    QTest::keyClick(form.edits[2], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.edits[0]); // wrapped, the button never pressed
    EXPECT_EQ(clicks, 0);
}

TEST_F(FormTest, InADialogEnterReachesTheDialog)
{
    EditsForm<TCustomDialogForm> dialog;
    auto* ok = new QPushButton("OK", &dialog);
    dialog.layout()->addWidget(ok);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    guitest::ShowActive(dialog);
    guitest::Focus(dialog.edits[0]);
    QTest::keyClicks(dialog.edits[0], QStringLiteral("it's"));
    EXPECT_EQ(dialog.edits[0]->text(), QStringLiteral("it's"));
    QTest::keyClick(dialog.edits[0], Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted); // the default button was pressed
}

TEST_F(FormTest, Message1125ReachesDoValidationWithTheEngine)
{
    EditsForm<TCustomKyxForm> form;
    auto* engine = reinterpret_cast<TCDV*>(quintptr(0x1234)); // never dereferenced by the form base
    SendTypedWindowMessage(&form, WM_VALIDATE, engine);
    SendWindowMessage(&form, WM_REGTCOUNT, 5);
    // An integer parameter is never taken for an engine.
    SendWindowMessage(&form, WM_VALIDATE, 0x5678);
    EXPECT_EQ(form.validated, (QList<TCDV*>{engine}));
}

TEST_F(FormTest, TheCustomizingProfileIsAppliedOnceWhenTheWindowIsMade)
{
    QStringList applied;
    TKyxFormCore::SetFormCustomizer([&](QWidget& f) { applied << TKyxFormCore::CustomizeProfileName(f); });
    auto* form = MakeKyxForm<EditsForm<TCustomKyxForm>>();
    form->show();
    EXPECT_EQ(applied, QStringList{"CUSTOMIZE frmEdits"});
    delete form;
    EditsForm<TCustomKyxForm> shownOnly; // made without the maker: customized when first shown
    shownOnly.show();
    EXPECT_EQ(applied.size(), 2);
}

TEST_F(FormTest, FocusRecursivelyActivatesTheTabSheetsOnTheWay)
{
    TCustomKyxForm form;
    auto* outer = new QTabWidget(&form);
    outer->addTab(new QWidget, "one");
    auto* page2 = new QWidget;
    outer->addTab(page2, "two");
    auto* inner = new QTabWidget(page2);
    inner->addTab(new QWidget, "a");
    auto* pageB = new QWidget;
    inner->addTab(pageB, "b");
    auto* edit = new QLineEdit(pageB);
    form.FocusRecursively(edit);
    EXPECT_EQ(outer->currentWidget(), page2);
    EXPECT_EQ(inner->currentWidget(), pageB);
}

namespace
{

class ScreenA : public EditsForm<TCustomChildForm>
{
public:
    ScreenA() { setObjectName("frmScreenA"); }
};

class ScreenB : public EditsForm<TCustomChildForm>
{
public:
    ScreenB() { setObjectName("frmScreenB"); }
};

class RecordingDialog : public TCustomDialog
{
public:
    QStringList steps;

protected:
    TCustomDialogForm* CreateDialogForm() override
    {
        steps << "create";
        return new TCustomDialogForm;
    }
    void DoBeforeExecute() override { steps << "before"; }
    void DoAfterExecute() override { steps << "after"; }
};

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

} // namespace

TEST_F(FormTest, OpenFormKeepsOneScreenPerClassInsideTheMdiArea)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(800, 600);
    guitest::ShowActive(main);
    QList<QObject*> callbacks;

    QPointer<ScreenA> screen;
    ScreenA* first = OpenForm(screen);
    first->OnCallback = [&](QObject* sender) { callbacks << sender; };
    ASSERT_TRUE(first->SubWindow());
    EXPECT_TRUE(first->SubWindow()->isMaximized());
    EXPECT_TRUE(FormExists(first));

    QPointer<ScreenB> other;
    OpenForm(other);
    EXPECT_TRUE(callbacks.contains(first->pnlNav())); // the hub takes the navigation panel back
    OpenForm(screen);
    EXPECT_EQ(callbacks.last(), first); // active again
    delete other;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    first->SubWindow()->showMinimized();
    EXPECT_EQ(OpenForm(screen), first); // no second one
    EXPECT_FALSE(first->SubWindow()->isMinimized());
    EXPECT_EQ(area->subWindowList().size(), 1);

    first->SubWindow()->close(); // closing frees the screen
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.isNull(); }, 1000));
    EXPECT_TRUE(callbacks.contains(nullptr));
    ScreenA* again = OpenForm(screen);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(area->subWindowList().size(), 1);
    delete again;
}

TEST_F(FormTest, ExecuteRunsBeforeModalAfterAndReturnsTheResult)
{
    RecordingDialog dialog;
    TDialogService::Instance().QueueDialog([&](QDialog&) {
        dialog.steps << "modal";
        return int(mrCancel);
    });
    EXPECT_EQ(dialog.Execute(), mrCancel);
    EXPECT_EQ(dialog.steps, (QStringList{"create", "before", "modal", "after"}));
}

TEST_F(FormTest, ShellOpenURLOpensOnlyWebAddresses)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    EXPECT_TRUE(IsWebAddress("https://help.xoq.example/notes"));
    EXPECT_TRUE(IsWebAddress("HTTP://example.com"));
    for (const char* refused : {"", "file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "https://",
                                "C:\\Windows\\notepad.exe", "mailto:a@b.c"})
        EXPECT_FALSE(ShellOpenURL(QString::fromLatin1(refused))) << refused;
    EXPECT_TRUE(catcher.urls.isEmpty());
    EXPECT_TRUE(ShellOpenURL(" https://help.xoq.example/notes "));
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl("https://help.xoq.example/notes")}));
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("file");
}

#include "uCustomKyxForm_test.moc"
