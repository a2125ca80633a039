/*
 * Walks from the registration list through the new-transaction box to a two-step entry screen,
 * printing the named, visible inputs met on the way. The printed text is the main result: the
 * assertions check only that the list and the entry screen appear. Box answers are registered
 * before the steps that open the boxes.
 */
#include "JourneyDriver.h"
#include <QMdiArea>
#include <QTabWidget>
#include <QRadioButton>
#include <QAction>
#include <QToolButton>
#include <QToolBox>
#include <iostream>
using namespace journey;
namespace {
// A combo box prints its current text, at most eight items, then the full count: with 12 items,
// eight are listed and the bracket ends in "12]".
void Dump(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName().isEmpty()) continue;
        QString v;
        if (auto* e = qobject_cast<QLineEdit*>(w)) v = e->text() + QString::fromLatin1(e->isReadOnly() ? " RO" : "");
        else if (auto* c = qobject_cast<QComboBox*>(w)) { v = c->currentText() + QStringLiteral(" ["); for (int i=0;i<qMin(c->count(),8);++i) v += c->itemText(i)+QStringLiteral("|"); v+= QString::number(c->count())+QStringLiteral("]"); }
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) v = QStringLiteral("btn:") + b->text();
        else continue;
        std::cout << "  " << w->objectName().toStdString() << " = " << v.toStdString() << (w->isEnabled() ? "" : " (disabled)") << "\n";
    }
}
TEST(Explore, Entry) {
    Workstation ws;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect("frmNewTransaction", {}, [](QWidget* w) {
            std::cout << "NEW TRANSACTION:\n"; Dump(w);
            Type(w->findChild<QWidget*>("edtControlNumber"), "10000001");
            for (QRadioButton* r : w->findChildren<QRadioButton*>()) if (r->text().startsWith("2 Step")) Click(r);
            QTest::qWait(100);
            // Dumped a second time to show what the two-step choice changed.
            Dump(w);
            Click(w->findChild<QAbstractButton*>("btnDone"));
        });
        ws.Modals().Expect({}, {}, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, -1);
        // The empty void() branch lets a missing action be skipped; the navigation button below is
        // tried either way.
        main.FindAction("actShowRegList") ? main.FindAction("actShowRegList")->trigger() : void();
        for (QToolButton* b : main.NavButtons()) if (Plain(b->text()) == "Registration List") { main.NavPane()->setCurrentIndex(0); Click(b); }
        QWidget* list = WaitFind("frmRegtList", 5000);
        ASSERT_NE(list, nullptr);
        Focus(list);
        Key(list, Qt::Key_N, Qt::AltModifier);
        QWidget* entry = WaitFind("frmRegtEntry", 10000);
        // Printed before the assertion, which leaves the lambda on failure, so the boxes shown are
        // still reported.
        std::cout << "shown: " << ws.Modals().Shown().join("\n").toStdString() << "\n";
        ASSERT_NE(entry, nullptr);
        auto* pages = entry->findChild<QTabWidget*>("pgcRegiEnt");
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            // Dump skips hidden widgets, so each page must be current before it is read.
            pages->setCurrentIndex(i); QTest::qWait(50);
            std::cout << "PAGE " << pages->tabText(i).toStdString() << (pages->isTabEnabled(i)?"":" disabled") << "\n";
            Dump(pages->widget(i));
        }
        std::cout << "focus: " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none") << "\n";
    });
}
}
