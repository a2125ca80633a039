// A VIN inquiry keyed and sent from the inquiry screen with keys only: the host's answer stays on the clerk's
// screen after the entry screen has closed, printed from there it carries the owner's address whole and the day
// the host answered, and the clerk is back on the inquiry list, whose archive shows the answered title and day.
#include "JourneyDeal.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <iostream>

namespace
{

using namespace journey;

const QString kReferenceInquiryAnswer = QStringLiteral("I0000077");
const QString kVinInquiryAnswer = QStringLiteral("1HGCM82633A004352"); // a vehicle the host knows, title 54321001

QString ActiveScreen(TfrmParent& main)
{
    for (QMdiArea* area : main.findChildren<QMdiArea*>())
        if (QMdiSubWindow* sub = area->activeSubWindow(); sub != nullptr && sub->widget() != nullptr)
            return sub->widget()->objectName();
    return {};
}

// The texts of the grid's row whose cell holds text, by column caption.
QMap<QString, QString> GridRow(QTableView* grid, const QString& text)
{
    QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == text) {
                QMap<QString, QString> row;
                for (int k = 0; k < m->columnCount(); ++k)
                    row.insert(m->headerData(k, Qt::Horizontal).toString(), m->index(r, k).data().toString());
                return row;
            }
    return {};
}

TEST(InquiryAnswer, SentWithKeysAndTheAnswerSeen)
{
    Workstation ws;
    bool answerShown = false;
    bool answerInFront = false;
    QString printed;
    QString backOn;
    QMap<QString, QString> archived;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        OpenFromNavigation(main, QStringLiteral("Inquiry List"));
        QWidget* list = WaitFind(QStringLiteral("frmInquList"), 10000);
        ASSERT_NE(list, nullptr) << "the inquiry list did not open";
        ws.Modals().Expect(QStringLiteral("dlgControlNumber"), {}, [](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("edtControlNo")), kReferenceInquiryAnswer, false);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        Focus(list);
        Key(list, Qt::Key_N, Qt::AltModifier);
        QWidget* entry = WaitFind(QStringLiteral("frmInquEntry"), 10000);
        ASSERT_NE(entry, nullptr) << "the inquiry screen did not open";
        Type(entry->findChild<QWidget*>(QStringLiteral("edtVIN")), kVinInquiryAnswer);
        Key(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        auto* transmit = entry->findChild<QAction*>(QStringLiteral("MaintTransmit"));
        ASSERT_NE(transmit, nullptr);
        ASSERT_TRUE(WaitFor([&] { return transmit->isEnabled(); }, 5000)) << "the saved inquiry is not ready";
        Key(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);

        // The answer's window is in front once the entry screen has gone, and stays there.
        QWidget* preview = WaitFind(QStringLiteral("frmPreview"), 20000);
        WaitFor([] { return Find<QWidget>(QStringLiteral("frmInquEntry")) == nullptr; }, 10000);
        WaitFor([] {
            auto* shown = Find<QWidget>(QStringLiteral("frmPreview"));
            return shown != nullptr && shown->isActiveWindow();
        });
        // Half a second with nothing to wait for: no window the closing screen left behind takes the front after.
        QTest::qWait(500);
        preview = Find<QWidget>(QStringLiteral("frmPreview"));
        answerShown = preview != nullptr && preview->isVisible();
        answerInFront = preview != nullptr && preview->isActiveWindow();
        Shot(preview, QStringLiteral("inquiry-answer"), true);
        if (answerShown)
            printed = PrintShownPreviewAndClose(ws, preview);

        // Back on the inquiry list; its archive shows the answered inquiry.
        WaitFor([&] { return ActiveScreen(main) == QLatin1String("frmInquList"); });
        backOn = ActiveScreen(main);
        for (QRadioButton* view : main.findChildren<QRadioButton*>())
            if (view->text() == QLatin1String("Archive") && view->isVisible())
                Click(view);
        auto* grid = list->findChild<QTableView*>(QStringLiteral("gridPickList"));
        ASSERT_NE(grid, nullptr);
        WaitFor([&] { return !(archived = GridRow(grid, kReferenceInquiryAnswer)).isEmpty(); }, 5000);
        Shot(list, QStringLiteral("inquiry-archive"), true);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(answerShown) << "the host's answer is on the clerk's screen";
    EXPECT_TRUE(answerInFront) << "the answer is in front";
    EXPECT_TRUE(printed.contains(kVinInquiryAnswer)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("HARRISBURG, PA +17101\\b"))))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("PROC DATE: *\\d\\d/\\d\\d/\\d{4}"))))
        << "the day the host answered: " << printed.toStdString();
    EXPECT_EQ(backOn, QStringLiteral("frmInquList")) << "the clerk is back where the inquiry was keyed";
    EXPECT_EQ(archived.value(QStringLiteral("Title")), QStringLiteral("54321001"));
    EXPECT_FALSE(archived.value(QStringLiteral("Answered")).isEmpty()) << "the day the host answered";
    EXPECT_TRUE(Rows(ws.DatabaseWith(QStringLiteral("Inquiry")), QStringLiteral("SELECT * FROM Inquiry")).isEmpty())
        << "the answered inquiry has left the current inquiries";
}

} // namespace
