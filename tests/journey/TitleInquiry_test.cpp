// A title inquiry keyed from the inquiry list, numbered in the control-number dialog (typed in lower case), not
// ready to send while it names no record, ticked as ready once its VIN is saved, then sent with Alt+T
// to the host, found again in the list's archive and previewed from there. With KYX_JOURNEY_SHOTS set, the entry
// page and the list are saved there as pictures for a person to look at.
#include "JourneyDeal.h"

#include <QDir>
#include <QTableView>
#include <QToolButton>
#include <iostream>

namespace
{

using namespace journey;

const QString kReferenceTitleInquiry = QStringLiteral("I0000042");
const QString kVinTitleInquiry = QStringLiteral("1HGCM82633A004352"); // a vehicle the host knows

// The window of w as a picture in the KYX_JOURNEY_SHOTS folder (nothing when unset).
QVariantMap Inquiry(Workstation& ws, const QString& table)
{
    const QString db = ws.DatabaseWith(table);
    if (db.isEmpty())
        return {};
    const auto rows =
        Rows(db, QStringLiteral("SELECT * FROM %1 WHERE Reference = ?").arg(table), {kReferenceTitleInquiry});
    return rows.isEmpty() ? QVariantMap{} : rows.first();
}

TEST(TitleInquiry, KeyedNumberedSentAndFoundInTheArchive)
{
    Workstation ws;
    QVariantMap savedEmpty, saved, archived;
    QString status;
    bool foundInArchive = false;
    QString previewed;
    bool widEnabled = true;
    bool checkedBeforeSend = false;
    QMap<QString, int> listed; // the entries of the inquiry screen's lists
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        OpenFromNavigation(main, QStringLiteral("Inquiry List"));
        QWidget* list = WaitFind(QStringLiteral("frmInquList"), 10000);
        ASSERT_NE(list, nullptr) << "the inquiry list did not open";
        ws.Modals().Expect(QStringLiteral("dlgControlNumber"), {}, [](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("edtControlNo")), kReferenceTitleInquiry.toLower(), false);
            Click(w->findChild<QAbstractButton*>(QStringLiteral("btnDone")));
        });
        Focus(list);
        Key(list, Qt::Key_N, Qt::AltModifier);
        QWidget* entry = WaitFind(QStringLiteral("frmInquEntry"), 10000);
        ASSERT_NE(entry, nullptr) << "the inquiry screen did not open";
        for (const char* name : {"cbState", "cbInqReason", "cbOwnerType", "cbTransfer"})
            if (auto* box = entry->findChild<QComboBox*>(QLatin1String(name)))
                listed.insert(QLatin1String(name), box->count());
        if (QWidget* wid = entry->findChild<QWidget*>(QStringLiteral("edtWID")))
            widEnabled = wid->isEnabled();
        auto* save = entry->findChild<QAction*>(QStringLiteral("MaintSave"));
        ASSERT_NE(save, nullptr);
        // Saved with only an owner's city, before its VIN is typed, the inquiry names no record: it is not ready
        // to send.
        Type(entry->findChild<QWidget*>(QStringLiteral("edtOwnerCity")), QStringLiteral("HARRISBURG"));
        save->trigger();
        savedEmpty = Inquiry(ws, QStringLiteral("Inquiry"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtVIN")), kVinTitleInquiry);
        Shot(entry, QStringLiteral("inquiry-entry"), true);
        save->trigger();
        saved = Inquiry(ws, QStringLiteral("Inquiry"));
        auto* form = dynamic_cast<TCustomEntryForm*>(entry);
        ASSERT_NE(form, nullptr);
        QListWidget* controls = form->clbControls();
        ASSERT_NE(controls, nullptr);
        ASSERT_EQ(controls->count(), 1);
        // The VIN made the inquiry ready: its item is ticked without the clerk's hand, and Alt+T sends it.
        checkedBeforeSend = controls->item(0)->checkState() == Qt::Checked;
        status = form->pnlControlStatus->text();
        Focus(entry->findChild<QWidget*>(QStringLiteral("edtVIN")));
        Key(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : entry, Qt::Key_T, Qt::AltModifier);
        WaitFor([&] { return !Inquiry(ws, QStringLiteral("InquiryArch")).isEmpty(); }, 20000);
        archived = Inquiry(ws, QStringLiteral("InquiryArch"));
        WaitForRest();
        // The answered inquiry is in the list's archive. The clerk is back on the list, whose view switch stands
        // in the main window's side pane.
        if (QWidget* answer = Find<QWidget>(QStringLiteral("frmPreview")))
            answer->close();
        for (QRadioButton* view : main.findChildren<QRadioButton*>())
            if (view->text() == QLatin1String("Archive") && view->isVisible())
                Click(view);
        auto* grid = list->findChild<QTableView*>(QStringLiteral("gridPickList"));
        ASSERT_NE(grid, nullptr);
        WaitFor(
            [&] {
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    for (int c = 0; c < grid->model()->columnCount(); ++c)
                        if (grid->model()->index(r, c).data().toString() == kReferenceTitleInquiry)
                            foundInArchive = true;
                return foundInArchive;
            },
            5000);
        // Preview stands ready for the row the list stands on, before any click.
        if (auto* preview = list->findChild<QAction*>(QStringLiteral("actPrint"))) {
            EXPECT_TRUE(preview->isEnabled()) << "Preview waits for a click";
        }
        // A double click on an archived inquiry previews it.
        ws.Modals().ClearShown();
        ws.Modals().Expect({}, {}, Press(), -1);
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->index(r, c).data().toString() == kReferenceTitleInquiry) {
                    Focus(grid); // the clerk's click makes the list the active window
                    const QRect cell = grid->visualRect(grid->model()->index(r, c));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                }
        Shot(list, QStringLiteral("inquiry-list"), true);
        WaitFor(
            [&] { return !ws.Modals().Shown().isEmpty() || Find<QWidget>(QStringLiteral("frmPreview")) != nullptr; },
            5000);
        previewed = ws.Modals().Shown().join(QLatin1Char('|'));
        if (QWidget* preview = Find<QWidget>(QStringLiteral("frmPreview"))) {
            previewed += QStringLiteral("|frmPreview");
            Shot(preview, QStringLiteral("inquiry-preview"), true);
            preview->close();
        }
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_EQ(savedEmpty.value(QStringLiteral("XOQRef")).toString(), QStringLiteral("Incomplete"))
        << "an inquiry that names no record is not ready to send";
    EXPECT_EQ(saved.value(QStringLiteral("XOQRef")).toString(), QStringLiteral("Ready to Send"));
    EXPECT_EQ(saved.value(QStringLiteral("VINReq")).toString(), kVinTitleInquiry);
    EXPECT_EQ(saved.value(QStringLiteral("TranType")).toString(), QStringLiteral("TINQ"));
    EXPECT_TRUE(checkedBeforeSend) << "the inquiry the VIN made ready is ticked in the edit list";
    EXPECT_EQ(status, QStringLiteral("1 record(s) are ready"));
    EXPECT_FALSE(archived.isEmpty()) << "Alt+T sent the inquiry and the host's answer is archived";
    EXPECT_TRUE(Inquiry(ws, QStringLiteral("Inquiry")).isEmpty());
    EXPECT_TRUE(foundInArchive) << "the list's archive view shows the answered inquiry";
    for (const char* name : {"cbState", "cbInqReason", "cbOwnerType", "cbTransfer"})
        EXPECT_GT(listed.value(QLatin1String(name)), 0) << name << " has no entries";
    EXPECT_EQ(listed.value(QStringLiteral("cbTransfer")), 4);
    EXPECT_FALSE(widEnabled) << "the suspended WID is shown, not keyed";
    std::cout << "Preview: " << previewed.toStdString() << std::endl;
    EXPECT_TRUE(previewed.contains(QStringLiteral("inquiry"), Qt::CaseInsensitive) ||
                previewed.contains(QStringLiteral("frmPreview")))
        << "the double click previews the archived inquiry: " << previewed.toStdString();
}

// "New Inquiry" in the navigation pane: the inquiry is numbered in the control-number dialog as from the list's
// New, the VIN typed and Alt+T pressed send it, and the host's answer comes up on the clerk's screen. The answered
// inquiry carries its reference, the state and the company it was asked for.
TEST(TitleInquiry, NewFromTheNavigationPaneIsNumberedSentAndAnswered)
{
    const QString reference = QStringLiteral("I0000051");
    Workstation ws;
    bool answerShown = false;
    QString printed;
    QList<QVariantMap> archived, current;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("dlgControlNumber"), {}, [reference](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("edtControlNo")), reference, false);
            Click(w->findChild<QAbstractButton*>(QStringLiteral("btnDone")));
        });
        OpenFromNavigation(main, QStringLiteral("New Inquiry"));
        QWidget* entry = WaitFind(QStringLiteral("frmInquEntry"), 10000);
        ASSERT_NE(entry, nullptr) << "the inquiry screen did not open";
        Type(entry->findChild<QWidget*>(QStringLiteral("edtVIN")), kVinTitleInquiry, false);
        Key(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : entry, Qt::Key_T, Qt::AltModifier);
        QWidget* preview = WaitFind(QStringLiteral("frmPreview"), 20000);
        answerShown = preview != nullptr && preview->isVisible();
        if (answerShown)
            printed = PrintShownPreviewAndClose(ws, preview);
        const QString db = ws.DatabaseWith(QStringLiteral("InquiryArch"));
        archived = Rows(db, QStringLiteral("SELECT * FROM InquiryArch"));
        current = Rows(db, QStringLiteral("SELECT * FROM Inquiry"));
    });
    const QString shown = ws.Modals().Shown().join(QStringLiteral("\n  "));
    std::cout << "Shown:\n  " << shown.toStdString() << std::endl;
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("dlgControlNumber")), 1) << "New Inquiry asks for the number";
    for (const char* complaint : {"Error captured", "Nothing was sent"})
        EXPECT_EQ(ws.Modals().CountShown(QLatin1String(complaint)), 0) << shown.toStdString();
    EXPECT_TRUE(answerShown) << "the host's answer is on the clerk's screen";
    EXPECT_TRUE(printed.contains(kVinTitleInquiry)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("54321001"))) << "the title the host knows: " << printed.toStdString();
    EXPECT_TRUE(current.isEmpty()) << "no inquiry is left behind, numbered or not";
    ASSERT_EQ(archived.size(), 1);
    const QVariantMap& row = archived.first();
    const std::pair<const char*, QString> columns[] = {
        {"Reference", reference},
        {"StateCode", QStringLiteral("PA02")},
        {"CompCode", QStringLiteral("DEMO01")},
        {"TranType", QStringLiteral("TINQ")},
        {"VINReq", kVinTitleInquiry},
        {"BatchSeq", QStringLiteral("T")},
        {"XOQRef", QStringLiteral("Complete")},
    };
    for (const auto& [column, value] : columns)
        EXPECT_EQ(row.value(QLatin1String(column)).toString(), value) << column;
}

} // namespace
