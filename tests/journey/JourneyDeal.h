#pragma once
// The deal the clerk types in the journeys: a two-step title and registration with one owner and one
// lienholder, each value as typed into its control and as the row must hold it afterwards.
#include "JourneyDriver.h"
#include "Lib/validation/CDVEngine.h"
#include "screens/entry/uCustomEntryForm.h"

#include <QAction>
#include <QDate>
#include <QListWidget>
#include <QMdiArea>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>

namespace journey
{

enum class Stored { Text, Money, Date };

struct Typed {
    const char* page;    // the page's tab caption without "&"
    const char* control; // object name
    const char* keys;    // what the clerk types (a list: the start of the item chosen)
    const char* column;
    const char* stored;  // what the row holds
    Stored kind = Stored::Text;
};

inline const QList<Typed>& TheDeal()
{
    static const QList<Typed> deal = {
        {"Vehicle", "edtVehVIN", "1HGCV1F38KA000123", "VehVIN", "1HGCV1F38KA000123"},
        {"Vehicle", "edtVehYear", "2019", "VehYear", "2019"},
        {"Vehicle", "cbVehMake", "HOND", "VehMake", "HOND"},
        {"Vehicle", "cbVehBody", "4D", "VehBody", "4D"},
        {"Vehicle", "cbVehFuelType", "G", "VehFuel", "G"},
        {"Vehicle", "cbVehStatus", "NEW", "VehicleStatus", "N"},
        {"Vehicle", "edtVehOdom", "12", "VehOdom", "12"},
        {"Vehicle", "cbVehOdomStatus", "A", "VehOdomStatus", "A"},
        {"Vehicle", "cbVehInsName", "ERIE INSURANCE", "InsAgent", "ERIE INSURANCE"},
        {"Vehicle", "edtVehInsPolicy", "PA55501", "InsAgentNo", "PA55501"},
        {"Vehicle", "dtVehInsEffDate", "11012026", "InsEffDate", "2026-11-01", Stored::Date},
        {"Vehicle", "dtVehInsExpDate", "05012027", "InsExpDate", "2027-05-01", Stored::Date},
        {"Owner", "cbOwner1Type", "INDIVIDUAL", "Own1Type", "I"},
        {"Owner", "edtOwner1FName", "JANE", "Own1FirstName", "JANE"},
        {"Owner", "edtOwner1MName", "Q", "OwnA1MiddleName", "Q"},
        {"Owner", "cbOwner1LName", "CLERKSON", "Own1LastName", "CLERKSON"},
        {"Owner", "edtOwnerAddress1", "12 MARKET ST", "OwnAddress1", "12 MARKET ST"},
        {"Owner", "edtOwnerZip", "17101", "OwnZIP", "17101"},
        {"Owner", "cbOwnerCity", "HARRISBURG", "OwnCity", "HARRISBURG"},
        {"Sales", "edtSalesPurchasePrice", "8995.00", "Warranty", "8995.00", Stored::Money},
        {"Sales", "dtSalesPurchaseDate", "12102026", "NotaryDate", "2026-12-10", Stored::Date},
        {"Lien", "cbLienCount", "1", "LienNames", "1"},
        {"Lien", "cbLien1FIN", "250123456", "Lien1FirstName", "250123456"},
        {"Lien", "cbLien1MName", "PNC BANK", "Lien1LastName", "PNC BANK"},
        {"Lien", "edtLien1Address1", "249 FIFTH AVE", "Lien1Address", "249 FIFTH AVE"},
        {"Lien", "edtLien1Zip", "15222", "Lien1ZIP", "15222"},
        {"Lien", "cbLien1City", "PITTSBURGH", "Lien1City", "PITTSBURGH"},
        {"Plate", "cbTransType", "N", "PlateTagCode", "N"},
        {"Plate", "cbPlateType", "PC", "PlateType", "PC"},
    };
    return deal;
}

inline constexpr const char* kControl = "10000001";

// A value as the clerk reads it: text trimmed, money as an amount with cents, dates as the day they name (ISO
// or as shown).
inline QString Normal(const QVariant& value, Stored kind)
{
    const QString text = value.toString().trimmed();
    switch (kind) {
    case Stored::Money: {
        // A money column holds whole ten-thousandths; a text shown on screen holds the amount.
        const bool stored = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
        bool ok = false;
        const double v = stored ? double(value.toLongLong()) / 10000.0 : text.toDouble(&ok);
        return stored || ok ? QString::number(v, 'f', 2) : text;
    }
    case Stored::Date: {
        for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("MM/dd/yyyy"), QStringLiteral("yyyyMMdd")}) {
            const QDate d = QDate::fromString(text.left(format.size()), format);
            if (d.isValid())
                return d.toString(Qt::ISODate);
        }
        return text;
    }
    case Stored::Text:
        break;
    }
    return text;
}

// The clerk's registration screens.
// The navigation pane's button of that caption (without its "&"), its page made current; nullptr when the pane
// has none or hides it.
inline QToolButton* NavButton(TfrmParent& main, const QString& caption)
{
    for (int page = 0; page < main.NavPane()->count(); ++page)
        for (QToolButton* b : main.NavPane()->widget(page)->findChildren<QToolButton*>())
            if (Plain(b->text()) == caption && !b->isHidden()) {
                ShowNavPageOf(main, b);
                return b;
            }
    return nullptr;
}

// Clicks the navigation pane's button of that caption, as the clerk opens a list or screen from there.
inline void OpenFromNavigation(TfrmParent& main, const QString& caption)
{
    QToolButton* button = NavButton(main, caption);
    if (button == nullptr) {
        ADD_FAILURE() << "no navigation item " << caption.toStdString();
        return;
    }
    Click(button);
}

// Searches the open list: the field chosen by its caption, then the start of the value typed (nothing typed
// clears the search).
inline void Search(const QString& field, const QString& startsWith)
{
    auto* term = Find<QLineEdit>(QStringLiteral("edtGenericFilterTerm"));
    ASSERT_NE(term, nullptr);
    Focus(term);
    auto* fields = Find<QComboBox>(QStringLiteral("cbSearchFields"));
    ASSERT_NE(fields, nullptr);
    QStringList captions;
    for (int i = 0; i < fields->count(); ++i)
        captions << fields->itemText(i);
    ASSERT_GE(fields->findText(field, Qt::MatchStartsWith), 0)
        << "search fields: " << captions.join(QLatin1Char('|')).toStdString();
    Choose(fields, field);
    Type(term, startsWith, false);
}

class DealDesk
{
public:
    DealDesk(Workstation& ws, TfrmParent& main) : m_ws(ws), m_main(main) {}

    // The registration list, opened from the navigation pane.
    QWidget* OpenList()
    {
        OpenFromNavigation(m_main, QStringLiteral("Registration List"));
        return WaitFind(QStringLiteral("frmRegtList"), 10000);
    }

    // Alt+N on the list, the New Transaction dialog answered by answer; the entry screen that opens (nullptr when
    // none opens within waitMs).
    QWidget* NewDealAnswered(std::function<void(QWidget*)> answer, int waitMs = 10000)
    {
        QWidget* list = OpenList();
        if (list == nullptr) {
            ADD_FAILURE() << "the registration list did not open";
            return nullptr;
        }
        m_ws.Modals().Expect(QStringLiteral("frmNewTransaction"), {}, std::move(answer));
        Focus(list);
        Key(list, Qt::Key_N, Qt::AltModifier);
        return WaitFind(QStringLiteral("frmRegtEntry"), waitMs);
    }

    // Alt+N on the list; the New Transaction dialog answered with the control number and the deal type.
    QWidget* NewDeal(const QString& control, const QString& dealType = QStringLiteral("2 Step Title and Registration"))
    {
        // Names typed into a deal are not kept for later deals unless the journey answers otherwise first.
        m_ws.Modals().Expect({}, QStringLiteral("information for future use?"), Press(QStringLiteral("No")), -1);
        return NewDealAnswered([control, dealType](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("edtControlNumber")), control);
            ChooseRadio(w, dealType);
            Click(w->findChild<QAbstractButton*>(QStringLiteral("btnDone")));
        });
    }

    // A new deal typed in full and saved: stored, not sent yet ("N").
    QWidget* EnterDeal(const QString& control)
    {
        QWidget* entry = NewDeal(control);
        if (entry == nullptr)
            return nullptr;
        TypeDeal(entry);
        Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, [&] { return StatusOf(control) == QLatin1String("N"); });
        return entry;
    }

    // Turns to the page with that caption by clicking its tab.
    static void Page(QWidget* entry, const QString& caption)
    {
        auto* pages = entry->findChild<QTabWidget*>(QStringLiteral("pgcRegiEnt"));
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i)
            if (Plain(pages->tabText(i)).trimmed() == caption) {
                QTabBar* bar = pages->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QApplication::processEvents();
                EXPECT_EQ(pages->currentIndex(), i) << caption.toStdString();
                return;
            }
        ADD_FAILURE() << "no page " << caption.toStdString();
    }

    // Types the deal field by field, page by page.
    static void TypeDeal(QWidget* entry, const QList<Typed>& deal = TheDeal())
    {
        QString page;
        for (const Typed& t : deal) {
            if (page != QLatin1String(t.page))
                Page(entry, page = QLatin1String(t.page));
            QWidget* w = entry->findChild<QWidget*>(QLatin1String(t.control));
            ASSERT_NE(w, nullptr) << t.control;
            auto* combo = qobject_cast<QComboBox*>(w);
            if (combo != nullptr && !combo->isEditable())
                Choose(combo, QLatin1String(t.keys));
            else
                Type(w, QLatin1String(t.keys));
        }
    }

    // The entry screen's own command by its key, or (when the key did nothing) its tool button, noting that
    // the key failed. done tells when the command has run.
    static void Command(QWidget* entry, const QString& action, int key, const std::function<bool()>& done, int ms = 20000)
    {
        Focus(entry->findChild<QTabWidget*>(QStringLiteral("pgcRegiEnt")));
        QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : entry;
        Key(focus, key, Qt::AltModifier);
        if (WaitFor(done, 3000))
            return;
        ADD_FAILURE() << "Alt+" << QKeySequence(key).toString().toStdString() << " did not run " << action.toStdString();
        auto* a = entry->findChild<QAction*>(action);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_TRUE(WaitFor(done, ms)) << action.toStdString() << " did not finish";
    }

    // The two steps of a two-step deal: Transmit leaves it pending at the host; once the lien is verified (its
    // check box, then Save) it is ready, and Transmit completes it. The status after each step.
    QStringList TransmitBothSteps(QWidget* entry, const QString& control, int ms = 20000)
    {
        const auto status = [&] { return StatusOf(control); };
        QStringList steps;
        Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T, [&] { return status() == QLatin1String("P"); }, ms);
        steps << status();
        Page(entry, QStringLiteral("Lien"));
        if (auto* verified = entry->findChild<QAbstractButton*>(QStringLiteral("chkLienVerified"))) {
            Focus(verified);
            Key(verified, Qt::Key_Space);
            Key(verified, Qt::Key_Tab);
            if (!verified->isChecked())
                ADD_FAILURE() << "Lien Verified could not be checked (enabled: " << verified->isEnabled() << ")";
        }
        Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, [&] { return status() == QLatin1String("R"); }, 5000);
        steps << status();
        if (steps.last() != QLatin1String("R"))
            ADD_FAILURE() << "not ready after the lien was verified: LienCheck "
                          << Row(control).value(QStringLiteral("LienCheck")).toString().toStdString() << ", panel "
                          << Errors(entry).join(QLatin1Char('|')).toStdString() << ", rules "
                          << EngineErrors(entry).join(QLatin1Char('|')).toStdString();
        Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T, [&] { return status() == QLatin1String("T"); }, ms);
        steps << status();
        return steps;
    }

    // A deal entered and completed at the host in both its steps, its screens closed again: the day then has a
    // completed deal to post. The deal's status at the end ("T" when it completed).
    QString CompleteDeal(const QString& control)
    {
        QWidget* entry = EnterDeal(control);
        if (entry == nullptr)
            return {};
        TransmitBothSteps(entry, control);
        m_main.MdiArea()->closeAllSubWindows();
        WaitForRest([&] { return m_main.MdiArea()->subWindowList().isEmpty(); });
        return StatusOf(control);
    }

    // The fields the entry screen's rules found wanting in their last pass.
    static QStringList EngineErrors(QWidget* entry)
    {
        auto* form = dynamic_cast<TCustomEntryForm*>(entry);
        return form != nullptr && form->MaintDDV() != nullptr ? form->MaintDDV()->Errors() : QStringList{};
    }

    static QString Status(QWidget* entry)
    {
        auto* label = entry->findChild<QLabel*>(QStringLiteral("dbtStatus"));
        return label != nullptr ? label->text() : QString();
    }
    static QStringList Errors(QWidget* entry)
    {
        QStringList lines;
        if (auto* list = entry->findChild<QListWidget*>(QStringLiteral("lbErrors")))
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text();
        return lines;
    }

    // The deal's status letter as stored.
    QString StatusOf(const QString& control) const
    {
        return Row(control).value(QStringLiteral("TransactionStatus")).toString();
    }

    // The deal's row as stored.
    QVariantMap Row(const QString& control) const
    {
        const QString db = m_ws.DatabaseWith(QStringLiteral("Regt"));
        if (db.isEmpty())
            return {};
        const auto rows = Rows(db, QStringLiteral("SELECT * FROM Regt WHERE Control = ?"), {control});
        return rows.isEmpty() ? QVariantMap{} : rows.first();
    }

private:
    Workstation& m_ws;
    TfrmParent& m_main;
};

} // namespace journey
