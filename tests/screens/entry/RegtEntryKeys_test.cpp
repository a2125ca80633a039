// The registration entry screen as the clerk keys it: money typed with a point, the red tab that says why,
// Esc, the page keys and the tool-bar keys, the focus after a new deal, and the keys of the whole main window
// with the screen open inside it.
#include "RegtEntryFixture.h"

#include "framework/cCustomKyxApplHelpers.h"
#include "framework/cKyxTypes.h"
#include "framework/gui/uCustomParentForm.h"
#include "Lib/gui/CDVComboBase.h"
#include "Lib/validation/CDVEngine.h"
#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>
#include <map>

using regtentrytest::RegtEntryTest;

namespace
{
// Keeps the warnings Qt logs while it lives (an ambiguous key among them).
class WarningLog
{
public:
    WarningLog() { s_lines.clear(), m_previous = qInstallMessageHandler(&Handler); }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    QStringList Lines() const { return s_lines; }

private:
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text) { s_lines << text; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

QWidget* Focused()
{
    QWidget* w = QApplication::focusWidget();
    while (w != nullptr && w->objectName().startsWith(u"qt_"))
        w = w->parentWidget();
    return w;
}

QString Named(QWidget* w)
{
    return w != nullptr ? w->objectName() : QStringLiteral("<none>");
}

// Red or green: the colour at the middle of a tab's mark.
bool TabIsRed(QTabWidget* tabs, QWidget* page)
{
    const QImage image = tabs->tabIcon(tabs->indexOf(page)).pixmap(12, 12).toImage();
    const QColor c = image.pixelColor(6, 6);
    return c.red() > 150 && c.green() < 100;
}

const char* const kRequirePlateType = "[INIT frmRegtEntry]\n"
                                      "actOptional=*\n"
                                      "actRequire=PlateTagCode\n"
                                      "actMap=MapDealType,VehColor\n"
                                      "[END]\n"
                                      "[MapDealType=!]\n"
                                      "actShowContainer=tbsVehicle,tbsOwner,tbsSales,tbsLien,tbsPlate\n"
                                      "actHideContainer=tbsSalvage,tbsDuplicate,tbsCT,tbsRenewal,tbsLessee,"
                                      "gbLienMaintenance\n"
                                      "[END]\n";
} // namespace

// "." is the decimal point of a money edit, although the screen swallows it in other fields; what the edit
// shows after leaving it is what the row holds; a text that is no amount is refused and the amount stays.
TEST_F(RegtEntryTest, MoneyIsStoredAsTheClerkTypedIt)
{
    const struct {
        const char* typed;
        qint64 cents;
        const char* shown;
    } cases[] = {
        {"8995.00", 899500, "8995.00"}, {"8995", 899500, "8995.00"},   {"$8,995.5", 899550, "8995.50"},
        {"0.125", 12, "0.12"},          {"1.2.3", 10000, "100.00"}, // refused: the amount before
    };
    // The screen swallows what the product INI lists, "." among them.
    deal(QStringLiteral("M1"), {QStringLiteral("Warranty=100")});
    open({QStringLiteral("M1=FALSE")});
    guitest::ShowActive(*form);
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsSales")));
    auto* price = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtSalesPurchasePrice")));
    QWidget* next = form->Control(QStringLiteral("edtSalesTaxCredit"));
    ASSERT_NE(price, nullptr);
    for (const auto& c : cases) {
        guitest::Focus(price);
        price->selectAll();
        QTest::keyClicks(price, QString::fromLatin1(c.typed));
        guitest::Focus(next);
        form->MaintSave->trigger();
        EXPECT_EQ(row().FieldByName(QStringLiteral("Warranty"))->AsCurrency().raw() / 100, c.cents) << c.typed;
        EXPECT_EQ(price->text(), QString::fromLatin1(c.shown)) << c.typed;
        process->tblRegT->Edit();
        row().FieldByName(QStringLiteral("Warranty"))->SetAsString(QStringLiteral("100"));
        row().Post();
    }
}

// A field whose control on one page sits in a group the deal does not show must not turn that page red: the
// page that shows the field is red, and the message panel names the field there.
TEST_F(RegtEntryTest, ARedTabNamesTheFieldItShows)
{
    scheme.SetProfileName(profiles.write("RequirePlate.txt", kRequirePlateType));
    deal(QStringLiteral("R1"), {QStringLiteral("VehColor=TR2")});
    open({QStringLiteral("R1=FALSE")});
    QTabWidget* tabs = form->pgcRegiEnt();
    QWidget* plate = form->Page(QStringLiteral("tbsPlate"));
    QWidget* lien = form->Page(QStringLiteral("tbsLien"));
    QWidget* transType = form->Control(QStringLiteral("cbTransType"));
    EXPECT_TRUE(TabIsRed(tabs, plate));
    EXPECT_FALSE(TabIsRed(tabs, lien)) << "the lien page shows no transaction type for this deal";
    // The line names the field on its page, then says why it stands.
    const QString reason =
        QStringLiteral("Plate - Transaction Type: requirement was failed. Choose the transaction type");
    QStringList panel;
    for (int i = 0; i < form->lbErrors()->count(); ++i)
        panel << form->lbErrors()->item(i)->text();
    EXPECT_EQ(panel.filter(reason).size(), 1) << panel.join(u'|').toStdString();
    EXPECT_TRUE(transType->isVisibleTo(plate));
    EXPECT_EQ(transType->palette().color(QPalette::Base).rgb(), QColor(0xff, 0xff, 0xb7).rgb()) << "marked";

    process->tblRegT->Edit();
    row().FieldByName(QStringLiteral("PlateTagCode"))->SetAsString(QStringLiteral("TR"));
    process->ddvRegT().RecordValidations(true);
    EXPECT_FALSE(TabIsRed(tabs, plate));
    EXPECT_TRUE(form->lbErrors()->findItems(reason, Qt::MatchStartsWith).isEmpty());
}

// Esc on the screen does what Cancel does, once the clerk has said the typed changes may go: the edit is
// dropped and the row shows what it held.
TEST_F(RegtEntryTest, EscapeCancelsTheEdit)
{
    deal(QStringLiteral("E1"), {QStringLiteral("OwnAddress1=1 MAIN ST"), QStringLiteral("VehColor=TR2")});
    open({QStringLiteral("E1=FALSE")});
    guitest::ShowActive(*form);
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsOwner")));
    auto* address = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtOwnerAddress1")));
    guitest::Focus(address);
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("9 ELM ST"));
    TDialogService::Instance().QueueAnswer(mrYes, kDiscardChangesQuestion);
    QTest::keyClick(address, Qt::Key_Escape);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "the question was asked";
    EXPECT_EQ(row().State(), kyx::db::dsBrowse);
    EXPECT_EQ(field("OwnAddress1"), QStringLiteral("1 MAIN ST"));
    EXPECT_EQ(address->text(), QStringLiteral("1 MAIN ST"));
    EXPECT_TRUE(form->isVisible());
}

// Esc pressed on a list, or Cancel, never throws typed values away without a word: with nothing changed it asks
// nothing; with typed changes it asks, and No keeps every typed value of every page.
TEST_F(RegtEntryTest, EscapeKeepsTypedValuesUnlessTheClerkLetsThemGo)
{
    const struct {
        const char* typed; // into the owner's address; empty: nothing typed
        int answer;        // mrNone: no question expected
        bool kept;
    } cases[] = {
        {"", mrNone, true},
        {"9 ELM ST", mrNo, true},
        {"9 ELM ST", mrYes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.answer));
        delete form;
        form = nullptr;
        const QString control = QStringLiteral("Q%1").arg(c.answer);
        deal(control, {QStringLiteral("OwnAddress1=1 MAIN ST"), QStringLiteral("VehColor=TR2")});
        open({control + QStringLiteral("=FALSE")});
        guitest::ShowActive(*form);
        // A typed vehicle value on another page, and the owner's address on this one.
        auto* year = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtVehYear")));
        form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsOwner")));
        auto* address = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtOwnerAddress1")));
        auto* joint = qobject_cast<QComboBox*>(form->Control(QStringLiteral("cbOwnerJoint")));
        ASSERT_NE(year, nullptr);
        ASSERT_NE(joint, nullptr);
        if (*c.typed != '\0') {
            year->setText(QStringLiteral("2021"));
            guitest::Focus(address);
            address->selectAll();
            QTest::keyClicks(address, QLatin1String(c.typed));
        }
        // The clerk drops a list down (it holds nothing here, so nothing opens) and presses Esc to close it.
        guitest::Focus(joint);
        joint->showPopup();
        shown.clear();
        if (c.answer != mrNone)
            TDialogService::Instance().QueueAnswer(c.answer, kDiscardChangesQuestion);
        QTest::keyClick(joint, Qt::Key_Escape);
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "the question was asked";
        EXPECT_FALSE(shown.contains(kDiscardChangesQuestion)) << "no question when nothing was typed";
        const bool typed = *c.typed != '\0';
        EXPECT_EQ(address->text(), c.kept && typed ? QString::fromLatin1(c.typed) : QStringLiteral("1 MAIN ST"));
        EXPECT_EQ(year->text(), c.kept && typed ? QStringLiteral("2021") : QString());
        EXPECT_EQ(row().State() == kyx::db::dsEdit, c.kept && typed) << "No keeps the deal open for editing";
    }
}

// Esc pressed while a list that holds choices is dropped down reaches the list, not the screen: the list closes,
// Cancel's question is not asked, and every typed value stays in the deal, which stays open for editing.
TEST_F(RegtEntryTest, EscapeOnAnOpenListClosesTheListOnly)
{
    deal(QStringLiteral("L1"), {QStringLiteral("OwnAddress1=1 MAIN ST"), QStringLiteral("VehColor=TR2")});
    open({QStringLiteral("L1=FALSE")});
    guitest::ShowActive(*form);
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsOwner")));
    auto* address = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtOwnerAddress1")));
    auto* joint = dynamic_cast<TCDVComboBase*>(form->Control(QStringLiteral("cbOwnerJoint")));
    ASSERT_NE(address, nullptr);
    ASSERT_NE(joint, nullptr);
    guitest::Focus(address);
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("9 ELM ST"));
    joint->SetPairs({QStringLiteral("Y"), QStringLiteral("N")}, {QStringLiteral("YES"), QStringLiteral("NO")});
    guitest::Focus(joint);
    joint->showPopup();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the list dropped down";
    shown.clear();
    QTest::keyClick(popup->focusWidget() != nullptr ? popup->focusWidget() : popup, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list closed";
    EXPECT_FALSE(shown.contains(kDiscardChangesQuestion)) << "the Esc reached Cancel";
    EXPECT_EQ(address->text(), QStringLiteral("9 ELM ST"));
    EXPECT_EQ(row().State(), kyx::db::dsEdit);
    // The next Esc, with no list open, is Cancel again.
    TDialogService::Instance().QueueAnswer(mrNo, kDiscardChangesQuestion);
    QTest::keyClick(joint, Qt::Key_Escape);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "Cancel asked";
    EXPECT_EQ(address->text(), QStringLiteral("9 ELM ST"));
}

// A page key opens the page with the focus on its first field; Alt+S saves from any field.
TEST_F(RegtEntryTest, PageKeysStartAtTheFirstFieldAndAltSSaves)
{
    deal(QStringLiteral("K1"), {QStringLiteral("VehColor=TR2")});
    open({QStringLiteral("K1=FALSE")});
    guitest::ShowActive(*form);
    const struct {
        Qt::Key key;
        const char* page;
        const char* first;
    } cases[] = {
        {Qt::Key_V, "tbsVehicle", "edtVehVIN"}, {Qt::Key_O, "tbsOwner", "cbOwnerCount"},
        {Qt::Key_E, "tbsSales", "edtSalesPurchasePrice"}, {Qt::Key_I, "tbsLien", "cbLien1FIN"},
        {Qt::Key_P, "tbsPlate", "cbTransType"},
    };
    WarningLog warnings;
    // Start from the last field of a page: a page key must not keep the position.
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsVehicle")));
    guitest::Focus(form->Control(QStringLiteral("dtVehInsExpDate")));
    for (const auto& c : cases) {
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        EXPECT_EQ(form->pgcRegiEnt()->currentWidget()->objectName(), QLatin1String(c.page)) << c.page;
        EXPECT_EQ(Named(Focused()), QLatin1String(c.first)) << c.page;
    }
    auto* address = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtOwnerAddress1")));
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsOwner")));
    guitest::Focus(address);
    QTest::keyClicks(address, QStringLiteral("2 OAK ST"));
    QTest::keyClick(address, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(row().State(), kyx::db::dsBrowse) << "saved";
    EXPECT_EQ(field("OwnAddress1"), QStringLiteral("2 OAK ST"));
    EXPECT_TRUE(warnings.Lines().filter(QStringLiteral("Ambiguous")).isEmpty())
        << warnings.Lines().join(u'\n').toStdString();
}

// A new deal opens on its first page with the focus on the first field, ready for typing.
TEST_F(RegtEntryTest, ANewDealHasTheFocusOnItsFirstField)
{
    form = new TfrmRegtEntry(process.get(), copyLists);
    form->resize(1100, 760);
    form->ProposedControl = [] { return QStringLiteral("F0000001"); };
    guitest::ShowActive(*form);
    form->AddControls(nullptr);
    ASSERT_EQ(form->GetCurrentControl(), QStringLiteral("F0000001"));
    EXPECT_EQ(Named(Focused()), QStringLiteral("edtVehVIN"));
}

// Inside the main window every key of the menu bar, the navigation pane, the screen's tool bar, the pages a
// deal shows and the MDI window that holds the screen is one key: for each deal type of the shipped profile
// (the lessee page shown too).
TEST_F(RegtEntryTest, EveryKeyOfTheMainWindowIsUniqueWithTheScreenOpen)
{
    scheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
    TCustomParentForm main;
    main.Configure(kyx::IniFile(kyxtest::programDir() + QStringLiteral("/XOQKYX.ini")));
    QStringList lines;
    const QStringList types{"TR1", "TR2", "TO", "RO", "NR", "CT", "DT", "LM", "ST"};
    for (const QString& type : types) {
        deal(QStringLiteral("U") + type, {QStringLiteral("VehColor=") + type});
        lines << QStringLiteral("U") + type + QStringLiteral("=FALSE");
    }
    form = new TfrmRegtEntry(process.get(), copyLists);
    main.MdiArea()->addSubWindow(form)->showMaximized();
    form->AdoptSubWindow(); // as the action hub binds the window it made
    main.show();
    form->AddControls(&lines);
    const auto keyOf = [](const QString& caption) { return QKeySequence::mnemonic(caption); };
    // Every key an action or shortcut of the window holds besides the mnemonics: the screen's Exit (Ctrl+F4)
    // and the MDI window's own menu (Close on Ctrl+F4) among them.
    const auto heldKeys = [&](std::map<QString, QStringList>& owners) {
        for (QAction* a : main.findChildren<QAction*>()) {
            for (const QKeySequence& key : a->shortcuts()) {
                if (key[0].keyboardModifiers() != Qt::AltModifier)
                    owners[key.toString()] << QStringLiteral("action ") + a->objectName() + u' ' + a->text();
            }
        }
        for (QShortcut* s : main.findChildren<QShortcut*>())
            owners[s->key().toString()] << QStringLiteral("shortcut ") + s->objectName();
    };
    for (int row = 0; row < types.size(); ++row) {
        form->clbControls()->setCurrentRow(row);
        QApplication::processEvents();
        std::map<QString, QStringList> owners; // key -> who holds it
        for (QAction* a : main.menuBar()->actions()) {
            if (!a->isSeparator() && !keyOf(a->text()).isEmpty())
                owners[keyOf(a->text()).toString()] << QStringLiteral("menu ") + a->text();
        }
        for (int i = 0; i < main.NavPane()->count(); ++i) {
            if (!keyOf(main.NavPane()->itemText(i)).isEmpty())
                owners[keyOf(main.NavPane()->itemText(i)).toString()] << main.NavPane()->itemText(i);
        }
        for (QAction* a : form->findChildren<QAction*>()) {
            for (const QKeySequence& key : a->shortcuts()) {
                if (key[0].keyboardModifiers() == Qt::AltModifier)
                    owners[key.toString()] << QStringLiteral("action ") + a->objectName();
            }
        }
        heldKeys(owners);
        QTabWidget* tabs = form->pgcRegiEnt();
        tabs->setTabVisible(tabs->indexOf(form->Page(QStringLiteral("tbsLessee"))), true);
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i) && !keyOf(tabs->tabText(i)).isEmpty())
                owners[keyOf(tabs->tabText(i)).toString()] << QStringLiteral("page ") + tabs->tabText(i);
        }
        for (const auto& [key, holders] : owners)
            EXPECT_EQ(holders.size(), 1) << types.at(row).toStdString() << " " << key.toStdString() << ": "
                                         << holders.join(u',').toStdString();
        // Each deal's own pages each have a key.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i)) {
                EXPECT_FALSE(keyOf(tabs->tabText(i)).isEmpty()) << tabs->tabText(i).toStdString();
            }
        }
    }
    // Within each menu, too.
    for (QMenu* menu : main.findChildren<QMenu*>()) {
        QStringList keys;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && !keyOf(a->text()).isEmpty())
                keys << keyOf(a->text()).toString();
        }
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
            << menu->title().toStdString() << ": " << keys.join(u',').toStdString();
    }
    delete form;
    form = nullptr;
}

// Ctrl+F4 in the main window is the screen's Exit: the screen closes its own way (a typed change is kept) and
// takes its MDI window along; no key is claimed twice on the way.
TEST_F(RegtEntryTest, CtrlF4ClosesTheScreenInsideTheMainWindow)
{
    TCustomParentForm main;
    main.Configure(kyx::IniFile(kyxtest::programDir() + QStringLiteral("/XOQKYX.ini")));
    deal(QStringLiteral("X1"), {QStringLiteral("VehColor=TR2"), QStringLiteral("OwnAddress1=1 MAIN ST")});
    const QStringList lines{QStringLiteral("X1=FALSE")};
    form = new TfrmRegtEntry(process.get(), copyLists);
    QMdiSubWindow* sub = main.MdiArea()->addSubWindow(form);
    sub->showMaximized();
    form->AdoptSubWindow();
    main.show();
    QApplication::setActiveWindow(&main);
    form->AddControls(&lines);
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsOwner")));
    auto* address = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtOwnerAddress1")));
    guitest::Focus(address);
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("7 PINE ST"));
    QPointer<QWidget> screen = form, window = sub;
    WarningLog warnings;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    for (int i = 0; i < 20 && window != nullptr; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(warnings.Lines().filter(QStringLiteral("Ambiguous")).isEmpty())
        << warnings.Lines().join(u'\n').toStdString();
    EXPECT_TRUE(screen == nullptr || !screen->isVisible()) << "the screen is still open";
    EXPECT_TRUE(window == nullptr) << "its MDI window stayed";
    EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
    ASSERT_TRUE(hasRow(QStringLiteral("X1")));
    EXPECT_EQ(field("OwnAddress1"), QStringLiteral("7 PINE ST"));
    delete screen.data(); // still there only when the key failed; the main window goes first otherwise
    form = nullptr;
}

// The in-transit transaction type on a title and registration deal whose rules ask for a plate: the panel says why
// the plate lines stand, not only that a requirement failed; the same lines of another transaction type do not
// name the in-transit type.
TEST_F(RegtEntryTest, AnInTransitTypeRefusedOnATitleAndRegistrationDealSaysWhy)
{
    scheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
    const struct {
        const char* control;
        const char* type;
        bool explained;
    } cases[] = {{"XNR", "NR", true}, {"XN", "N", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        deal(QLatin1String(c.control), {QStringLiteral("VehColor=TR1"), QStringLiteral("PlateTagCode=") + QLatin1String(c.type)});
        open({QLatin1String(c.control) + QStringLiteral("=FALSE")});
        process->ddvRegT().RecordValidations(true);
        QStringList plate;
        for (int i = 0; i < form->lbErrors()->count(); ++i)
            if (form->lbErrors()->item(i)->text().startsWith(QLatin1String("Plate - ")))
                plate << form->lbErrors()->item(i)->text();
        ASSERT_EQ(plate.size(), 2) << plate.join(u'|').toStdString();
        for (const QString& line : plate)
            EXPECT_EQ(line.contains(QLatin1String("The in-transit transaction type issues no plate")), c.explained)
                << line.toStdString();
        delete form;
        form = nullptr;
    }
}
