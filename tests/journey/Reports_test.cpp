// The clerk's reports: after a deal is done, the Reports window runs each of the day's activity reports docked in
// its main panel, saves each as PDF and as a spreadsheet, tells when a range has nothing, and fetches the month's
// billing report from the host into the data root.
#include "JourneyDeal.h"

#include "reports/PageFit.h"
#include "support/XlsxCells.h"

#include <QDateEdit>
#include <QDirIterator>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <iostream>

namespace
{

using namespace journey;

// Where screenshots go when asked for (KYX_SHOTS names the folder).
void ClickItem(QListWidget* list, const QString& caption)
{
    const QList<QListWidgetItem*> items = list->findItems(caption, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << caption.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    WaitForRest([&] { return list->currentItem() == items.first(); });
}

QWidget* DockedPreview(QWidget* reports)
{
    auto* panel = reports->findChild<QGroupBox*>(QStringLiteral("pcMain"));
    if (panel == nullptr)
        return nullptr;
    for (QWidget* w : panel->findChildren<QWidget*>(QStringLiteral("frmPreview"), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Saves the docked preview through its Save button: the file box's type chosen, the name typed key by key.
// The file written is the name with the type's extension.
void SaveShown(Workstation& ws, QWidget* preview, const QString& typed, const QString& type = QStringLiteral("PDF files"))
{
    ws.Modals().Expect({}, {}, [typed, type](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = w->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (name == nullptr || types == nullptr) {
            ADD_FAILURE() << "no file name box";
            return;
        }
        const int index = types->findText(type, Qt::MatchStartsWith);
        EXPECT_GE(index, 0) << type.toStdString();
        types->setCurrentIndex(index);
        Type(name, typed, false);
        QTest::keyClick(name, Qt::Key_Return);
    });
    for (QToolButton* b : preview->findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String("Save"))
            Click(b);
    const QString written = type.startsWith(QLatin1String("Excel")) ? typed + QStringLiteral(".xlsx") : typed;
    WaitFor([&] { return QFileInfo(written).size() > 0; }, 10000);
}

// The zoom the preview shows its page at, as its zoom box says.
int ShownZoom(QWidget* preview)
{
    for (QSpinBox* box : preview->findChildren<QSpinBox*>())
        if (box->toolTip() == QLatin1String("Zoom to the specified percentage"))
            return box->value();
    ADD_FAILURE() << "no zoom box";
    return 100;
}

// The pages the preview shows, saved in the program's own file through the same box under a name typed with a
// full stop (kept as typed, whatever else it ends in) and read back: every text measured against its cell, on paper and
// in the preview at the zoom it opened at. One line per report whose pages could not be read or have a clipped or
// overlapping text.
QStringList SavedPageFaults(Workstation& ws, QWidget* preview, const QString& report)
{
    const QString file = ws.Scratch(report + QStringLiteral(".pages"));
    SaveShown(ws, preview, file, QStringLiteral("QuickReport files"));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".qrp"))) << "the typed name was changed";
    const std::optional<kyx::report::PreparedReport> pages = kyx::report::PreparedReport::Load(file);
    if (!pages || pages->PageCount() == 0)
        return {report + QStringLiteral(": no pages saved")};
    const int zoom = ShownZoom(preview);
    QStringList faults = rpttest::FitFaults(*pages);
    for (const QString& shown : rpttest::ShownFitFaults(*pages, preview->logicalDpiX() * zoom / 100.0))
        faults << QStringLiteral("in the preview at %1 %: ").arg(zoom) + shown;
    for (QString& fault : faults)
        fault.prepend(report + QStringLiteral(": "));
    return faults;
}

// The newest export of that extension the program wrote under the data root.
QString NewestExport(Workstation& ws, const QString& extension)
{
    QFileInfo newest;
    QDirIterator it(ws.DataRoot(), {QStringLiteral("~debit*") + extension}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (!newest.exists() || file.lastModified() >= newest.lastModified())
            newest = file;
    }
    return newest.exists() ? newest.absoluteFilePath() : QString();
}

// The cells' texts of a spreadsheet, read back with a reader of workbooks. Amounts and counts come back as numbers:
// "$97.00" is the number 97 in the money format, and no cell holds an amount as text. The numbers are listed as
// "n:value:format".
QString SheetText(const QString& file)
{
    const std::optional<QList<xlsxtest::TypedCell>> cells = xlsxtest::TypedCells(file);
    EXPECT_TRUE(cells.has_value()) << file.toStdString() << " is no workbook";
    static const QRegularExpression amountText(QStringLiteral("^-?\\$[0-9,]+\\.[0-9]{2}$"));
    QStringList texts;
    for (const xlsxtest::TypedCell& cell : cells.value_or(QList<xlsxtest::TypedCell>{})) {
        EXPECT_FALSE(!cell.number && amountText.match(cell.value.trimmed()).hasMatch())
            << file.toStdString() << ": " << cell.ref.toStdString() << " holds the amount " << cell.value.toStdString()
            << " as text";
        texts << (cell.number ? QStringLiteral("n:%1:%2").arg(cell.value, cell.format) : cell.value);
    }
    return texts.join(QLatin1Char('\n'));
}

// The spreadsheet holds at least one amount as a number in the money format.
bool HoldsMoney(const QString& sheetText)
{
    static const QRegularExpression money(QStringLiteral("^n:[-0-9.]+:\\$#,##0\\.00$"),
                                          QRegularExpression::MultilineOption);
    return money.match(sheetText).hasMatch();
}

// Chooses an item of the Print Format box and presses Ok.
std::function<void(QWidget*)> ChooseFormat(const QString& item)
{
    return [item](QWidget* w) {
        if (QAbstractButton* b = ButtonCaptioned(w, item))
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); // on its round mark
        else
            ADD_FAILURE() << "no format " << item.toStdString();
        Press(QStringLiteral("Ok"))(w);
    };
}

// What of the navigation pane the clerk cannot read whole: a pane that scrolls sideways, a caption cut at its
// edge, a report's name wider than its line that did not wrap.
QStringList NavigationPaneFaults(QListWidget* anyList)
{
    QStringList faults;
    QWidget* w = anyList;
    while (w != nullptr && qobject_cast<QScrollArea*>(w) == nullptr)
        w = w->parentWidget();
    auto* pane = qobject_cast<QScrollArea*>(w);
    if (pane == nullptr)
        return {QStringLiteral("the list is not in the navigation pane")};
    if (pane->horizontalScrollBar()->maximum() > 0) {
        QStringList wide; // what asks for more width than the pane has
        for (QWidget* child : pane->widget()->findChildren<QWidget*>())
            if (child->isVisible() && child->minimumSizeHint().width() > pane->viewport()->width())
                wide << QStringLiteral("%1 %2 (%3)")
                            .arg(QLatin1String(child->metaObject()->className()), child->objectName())
                            .arg(child->minimumSizeHint().width());
        faults << QStringLiteral("the pane scrolls sideways by %1 pixels; %2 pixels wide, asked for by: %3")
                      .arg(pane->horizontalScrollBar()->maximum())
                      .arg(pane->viewport()->width())
                      .arg(wide.join(QStringLiteral(", ")));
    }
    for (QLabel* label : pane->widget()->findChildren<QLabel*>())
        if (label->isVisible() && !label->wordWrap() && label->width() < label->sizeHint().width())
            faults << QStringLiteral("caption cut: ") + label->text();
    for (QListWidget* list : pane->widget()->findChildren<QListWidget*>()) {
        const int line = list->fontMetrics().height();
        for (int i = 0; i < list->count(); ++i) {
            const QRect rect = list->visualItemRect(list->item(i));
            const int needed = list->fontMetrics().horizontalAdvance(list->item(i)->text()) + list->iconSize().width() + 8;
            if (rect.right() > list->viewport()->width() || (needed > rect.width() && rect.height() < 2 * line))
                faults << QStringLiteral("name cut: ") + list->item(i)->text();
        }
    }
    return faults;
}

// Runs the prepared report: its preview docks, or the clerk is told it has nothing to show.
enum class Outcome { Docked, NothingToReport, NoAnswer };
Outcome RunShown(Workstation& ws, QWidget* reports)
{
    const QString nothing = QStringLiteral("No transaction(s) to report.");
    const int before = ws.Modals().CountShown(nothing);
    Click(reports->findChild<QWidget*>(QStringLiteral("btnRunReport")));
    WaitFor([&] { return DockedPreview(reports) != nullptr || ws.Modals().CountShown(nothing) > before; }, 5000);
    if (DockedPreview(reports) != nullptr)
        return Outcome::Docked;
    return ws.Modals().CountShown(nothing) > before ? Outcome::NothingToReport : Outcome::NoAnswer;
}

// Runs the prepared report twice more, choosing PDF and then Excel in the Print Format box, and reads back the
// files it wrote under the data root. Where no program shows them, the clerk is told where they were saved.
void ExportThroughFormatBox(Workstation& ws, QWidget* reports, QString& pdfText, QString& sheetText)
{
    for (const auto& [item, extension, text] : {std::tuple{QStringLiteral("PDF"), QStringLiteral(".pdf"), &pdfText},
                                                std::tuple{QStringLiteral("Excel"), QStringLiteral(".xlsx"), &sheetText}}) {
        ws.Modals().Expect(QStringLiteral("dlgPrintFormat"), {}, ChooseFormat(item));
        const QString before = NewestExport(ws, extension);
        Click(reports->findChild<QWidget*>(QStringLiteral("btnRunReport")));
        QString file;
        EXPECT_TRUE(WaitFor([&] { return (file = NewestExport(ws, extension)) != before && QFileInfo(file).size() > 0; }))
            << "no " << item.toStdString() << " export";
        // The clerk reads where the file is, in full, and that it is kept for a day only.
        const QString told = QDir::toNativeSeparators(file) +
                             QStringLiteral(". The file is kept for a day only: copy it elsewhere to keep it.");
        EXPECT_TRUE(WaitFor([&] { return ws.Modals().CountShown(told) > 0; }, 5000)) << told.toStdString();
        WaitForRest();
        *text = extension == QLatin1String(".pdf") ? PdfText(file) : SheetText(file);
    }
}

// Each report of the Title & Registration list, a text its PDF and its spreadsheet must hold, and whether the
// journey's day leaves it nothing to show. The billing report is fetched from the host, not made here.
struct ReportCase {
    const char* caption;
    const char* holds;
    bool empty;
};
constexpr ReportCase kReportCases[] = {
    {"Complete", "COMPLETE REPORT", false},
    {"Reconciliation", "BANK RECONCILIATION REPORT", false},
    {"Transaction Count", "TRANSACTION COUNT REPORT", false},
    {"Transaction Detail", "TRANSACTION DETAIL REPORT", false},
    {"Daily Complete", "DAILY COMPLETED REPORT", false},
    {"Debit Summary", "DEBIT SUMMARY REPORT", false},
};

const ReportCase* CaseFor(const QString& caption)
{
    for (const ReportCase& c : kReportCases)
        if (caption == QLatin1String(c.caption))
            return &c;
    return nullptr;
}

QString Slug(const QString& caption)
{
    return caption.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

} // namespace

TEST(Reports, TheDaysReportsAreShownSavedAndTheBillingReportFetched)
{
    Workstation ws;
    QString debitText, billingText;
    QMap<QString, QString> pdfs, sheets;
    QStringList pageFaults, ran, nothing, navFaults;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.EnterDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        desk.TransmitBothSteps(entry, QLatin1String(kControl));
        ASSERT_EQ(desk.StatusOf(QLatin1String(kControl)).toStdString(), "T");
        // The host's completion carries the process and debit dates the day's reports select by.
        const QVariantMap done = desk.Row(QLatin1String(kControl));
        EXPECT_EQ(Normal(done.value(QStringLiteral("EmisInsExpDate")), Stored::Date), QStringLiteral("2026-12-14"));
        EXPECT_EQ(Normal(done.value(QStringLiteral("EFTDate")), Stored::Date), QStringLiteral("2026-12-14"));
        main.MdiArea()->closeAllSubWindows();

        QWidget* reports = OpenFromMenu(main, QStringLiteral("Reports"), QStringLiteral("frmReports"));
        ASSERT_NE(reports, nullptr) << "the Reports window did not open";
        auto* titleReg = Find<QListWidget>(QStringLiteral("lvwTitleReg")); // in the navigation pane while the window is active
        ASSERT_NE(titleReg, nullptr);
        Shot(reports, QStringLiteral("01-reports-window"), true);
        // At 1024 x 700 the navigation pane shows its captions and the reports' names whole, without scrolling
        // sideways.
        main.showNormal();
        main.resize(1024, 700);
        WaitForRest([&] { return main.size() == QSize(1024, 700); });
        navFaults = NavigationPaneFaults(titleReg);

        // Every report the list offers, run through Refresh: shown docked and saved as PDF and as a spreadsheet
        // through the preview's Save; the debit summary asks for its format first (the usual preview is the one
        // chosen at first) and exports as PDF and spreadsheet from that box. A report with nothing on the day
        // says so instead.
        ws.Modals().Expect({}, QStringLiteral("No transaction(s) to report."), Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("it was saved as"), Press(QStringLiteral("OK")), -1);
        QStringList offered;
        bool typedPdfChecked = false;
        for (int i = 0; i < titleReg->count(); ++i)
            if (titleReg->item(i)->text() != QLatin1String("Billing Report"))
                offered << titleReg->item(i)->text();
        ASSERT_FALSE(offered.isEmpty());
        for (const QString& caption : offered) {
            const ReportCase* reportCase = CaseFor(caption);
            if (reportCase == nullptr) {
                ADD_FAILURE() << "no case for the offered report " << caption.toStdString();
                continue;
            }
            ran << caption;
            ClickItem(titleReg, caption);
            if (caption == offered.first()) {
                EXPECT_EQ(DockedPreview(reports), nullptr) << "a click alone ran the report";
            }
            const bool debit = caption == QLatin1String("Debit Summary");
            if (debit)
                ws.Modals().Expect(QStringLiteral("dlgPrintFormat"), {}, Press(QStringLiteral("Ok")));
            const Outcome outcome = RunShown(ws, reports);
            if (outcome == Outcome::NothingToReport)
                nothing << caption;
            if (outcome != Outcome::Docked) {
                EXPECT_NE(outcome, Outcome::NoAnswer) << caption.toStdString() << ": no preview docked and nothing said";
                continue;
            }
            const QString slug = Slug(caption);
            Shot(reports, slug, true);
            const QString pdf = ws.Scratch(slug + QStringLiteral(".pdf"));
            SaveShown(ws, DockedPreview(reports), pdf);
            (debit ? debitText : pdfs[caption]) = PdfText(pdf);
            if (!debit) {
                const QString sheet = ws.Scratch(slug);
                SaveShown(ws, DockedPreview(reports), sheet, QStringLiteral("Excel files"));
                sheets[caption] = SheetText(sheet + QStringLiteral(".xlsx"));
            }
            pageFaults << SavedPageFaults(ws, DockedPreview(reports), slug);
            if (!typedPdfChecked) {
                typedPdfChecked = true;
                // A name typed with a PDF's extension, the box's type left as it opens: a PDF a reader opens.
                const QString typed = ws.Scratch(QStringLiteral("x.pdf"));
                SaveShown(ws, DockedPreview(reports), typed, QStringLiteral("QuickReport files"));
                QFile written(typed);
                EXPECT_EQ(written.open(QIODevice::ReadOnly) ? written.read(4) : QByteArray(), QByteArray("%PDF"))
                    << "x.pdf typed under the first type";
            }
            if (!debit)
                continue;
            ExportThroughFormatBox(ws, reports, pdfs[caption], sheets[caption]);
            EXPECT_EQ(DockedPreview(reports), nullptr) << "an export docked a preview";
        }
        EXPECT_TRUE(typedPdfChecked) << "no report was shown to save";

        // The saved bundles' dialog opens from the System list.
        bool bundleShown = false;
        ws.Modals().Expect(QStringLiteral("BundleDialogForm"), {}, [&bundleShown](QWidget* w) {
            bundleShown = true;
            Press(QStringLiteral("Exit"))(w);
        });
        ClickItem(Find<QListWidget>(QStringLiteral("lvwSystem")), QStringLiteral("Bundle"));
        EXPECT_TRUE(WaitFor([&] { return bundleShown; }, 5000)) << "the bundle dialog did not open";

        // A range without rows says so and leaves nothing docked.
        const int nothingBefore = ws.Modals().CountShown(QStringLiteral("No transaction(s) to report."));
        ClickItem(titleReg, QStringLiteral("Complete"));
        auto* from = reports->findChild<QDateEdit*>(QStringLiteral("edtFromDate"));
        auto* to = reports->findChild<QDateEdit*>(QStringLiteral("edtToDate"));
        const QDate today = to->date();
        from->setDate(today.addYears(-2));
        to->setDate(today.addYears(-2).addDays(3));
        Click(reports->findChild<QWidget*>(QStringLiteral("btnRunReport")));
        EXPECT_TRUE(WaitFor([&] { return ws.Modals().CountShown(QStringLiteral("No transaction(s) to report.")) > nothingBefore; }, 5000));
        EXPECT_EQ(DockedPreview(reports), nullptr);

        // The month's billing report comes from the host into the data root.
        ClickItem(titleReg, QStringLiteral("Billing Report"));
        from->setDate(today);
        Click(reports->findChild<QWidget*>(QStringLiteral("btnRunReport")));
        const QString bill = ws.DataRoot() + QStringLiteral("/Billing Reports/BillDet-%1.pdf")
                                                 .arg(today.toString(QStringLiteral("yyyy-MM")));
        EXPECT_TRUE(WaitFor([&] { return QFileInfo(bill).size() > 0; }, 15000)) << bill.toStdString();
        billingText = PdfText(bill);
        Shot(reports, QStringLiteral("05-billing"), true);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    const QVariantMap deal = [&] {
        const auto rows = Rows(ws.DatabaseWith(QStringLiteral("Regt")), QStringLiteral("SELECT * FROM Regt WHERE Control = ?"),
                               {QLatin1String(kControl)});
        return rows.isEmpty() ? QVariantMap{} : rows.first();
    }();
    ASSERT_FALSE(deal.isEmpty());
    const QString wid = deal.value(QStringLiteral("Certificate")).toString();
    EXPECT_EQ(wid.size(), 18) << wid.toStdString();
    QStringList expectedNothing;
    for (const QString& caption : ran) {
        const ReportCase* entry = CaseFor(caption);
        if (entry->empty) {
            expectedNothing << caption;
            continue;
        }
        EXPECT_TRUE(pdfs[caption].contains(QLatin1String(entry->holds))) << caption.toStdString() << ":\n" << pdfs[caption].toStdString();
        EXPECT_TRUE(sheets[caption].contains(QLatin1String(entry->holds))) << caption.toStdString() << ":\n" << sheets[caption].toStdString();
    }
    EXPECT_EQ(nothing.join(QStringLiteral(", ")).toStdString(), expectedNothing.join(QStringLiteral(", ")).toStdString())
        << "the reports that had nothing to show";
    for (const char* always : {"Complete", "Reconciliation", "Transaction Count", "Transaction Detail", "Debit Summary"})
        EXPECT_TRUE(ran.contains(QLatin1String(always))) << always << " was not offered";
    const QString completeText = pdfs.value(QStringLiteral("Complete"));
    EXPECT_TRUE(completeText.contains(wid)) << completeText.toStdString();
    EXPECT_TRUE(completeText.contains(QStringLiteral("TOTAL TRANSACTIONS:"))) << completeText.toStdString();
    EXPECT_TRUE(sheets.value(QStringLiteral("Complete")).contains(wid)) << sheets.value(QStringLiteral("Complete")).toStdString();
    // The spreadsheets hold their amounts as numbers in the money format; the complete report's count is a number.
    for (const char* money : {"Complete", "Reconciliation", "Debit Summary"})
        EXPECT_TRUE(HoldsMoney(sheets.value(QLatin1String(money)))) << money << ":\n" << sheets.value(QLatin1String(money)).toStdString();
    EXPECT_TRUE(sheets.value(QStringLiteral("Complete"))
                    .contains(QRegularExpression(QStringLiteral("^n:1:0$"), QRegularExpression::MultilineOption)))
        << sheets.value(QStringLiteral("Complete")).toStdString();
    EXPECT_TRUE(pdfs.value(QStringLiteral("Transaction Count")).contains(QStringLiteral("TOTAL: 1")))
        << pdfs.value(QStringLiteral("Transaction Count")).toStdString();
    EXPECT_TRUE(debitText.contains(QStringLiteral("DEBIT SUMMARY REPORT"))) << debitText.toStdString();
    EXPECT_TRUE(debitText.contains(QStringLiteral("DEBIT SUB-TOTAL:"))) << debitText.toStdString();
    // The host's WID has 18 digits; each report prints it whole, and no text of theirs is clipped or runs into
    // its neighbour.
    for (const QString& text : {completeText, pdfs.value(QStringLiteral("Reconciliation")), debitText,
                                pdfs.value(QStringLiteral("Debit Summary"))})
        EXPECT_TRUE(text.contains(wid)) << text.toStdString();
    EXPECT_TRUE(pageFaults.isEmpty()) << pageFaults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(navFaults.isEmpty()) << navFaults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(billingText.contains(QStringLiteral("SIMULATED HOST - BILLING DETAIL"))) << billingText.toStdString();
    EXPECT_TRUE(billingText.contains(QStringLiteral("Billing period: ") + QDate(2026, 12, 14).toString(QStringLiteral("yyyy-MM"))));
}
