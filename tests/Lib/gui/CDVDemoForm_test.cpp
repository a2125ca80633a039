// The demonstration screen: typing into one field makes another required, re-points a list and copies a
// value. With KYX_DEMO_HOLD_MS set (and a real display) the filled-in screen stays up that long for a screenshot.
#include "CDVDemoForm.h"
#include "framework/gui/cFormMan.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace ctltest;

namespace
{

class DemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main.setWindowTitle("XOQ demo");
        area = new QMdiArea(&main);
        main.setCentralWidget(area);
        main.resize(1024, 700); // the main window's default size
        ShowActive(main);
        // Labels say the state: maroon and bold when invalid, grey when disabled.
        be.scheme.LabelAction = claBoldColor;
        be.scheme.LabelColors.ColorEditable = CDVColor::system(CDVColor::WindowText);
        be.scheme.LabelColors.ColorDisabled = CDVColor::system(CDVColor::BtnShadow);
        TfrmDemoRegt::Using = &be;
        form = OpenForm(screen);
        be.Bind(form, kDemoProfile);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        TfrmDemoRegt::Using = nullptr;
        delete form;
    }
    bool Required(QWidget* control) const
    {
        return control->isEnabled() && control->palette().color(QPalette::Base) == QColor(255, 255, 183);
    }
    void Type(QWidget* control, const QString& keys)
    {
        Focus(control);
        QTest::keyClicks(control, keys);
    }

    Backend be;
    QMainWindow main;
    QMdiArea* area = nullptr;
    QPointer<TfrmDemoRegt> screen;
    TfrmDemoRegt* form = nullptr;
};

} // namespace

TEST_F(DemoTest, TypingDrivesTheOtherFields)
{
    EXPECT_TRUE(form->SubWindow()->isMaximized());
    // Row 1: an individual without a lienholder.
    EXPECT_TRUE(Required(form->OwnerName));
    EXPECT_FALSE(form->BusinessName->isEnabled());
    EXPECT_FALSE(form->LienName->isEnabled());
    EXPECT_EQ(form->PlateType->Pairs().Codes(), (QStringList{"PA", "PV"}));

    // A value copied.
    Type(form->OwnerName, "jo smith");
    EXPECT_EQ(form->MailName->text(), QStringLiteral("JO SMITH"));
    EXPECT_FALSE(Required(form->OwnerName));

    // Another field becomes required.
    QTest::mouseClick(form->OwnerType->findChild<QAbstractButton*>("rgOwnerType_1"), Qt::LeftButton);
    EXPECT_TRUE(Required(form->BusinessName));
    Focus(form->Lienholder);
    QTest::keyClick(form->Lienholder, Qt::Key_Space);
    EXPECT_TRUE(Required(form->LienName));

    // A list re-pointed.
    Focus(form->TransType);
    QTest::keyClicks(form->TransType, "02");
    EXPECT_EQ(form->PlateType->Pairs().Codes(), (QStringList{"TK", "FM"}));
    Type(form->PlateType, "F");
    EXPECT_EQ(be.V("PlateTagCodeDesc"), QStringLiteral("FARM TRUCK"));
    EXPECT_EQ(form->PlateDesc->text(), QStringLiteral("FARM TRUCK"));
}

TEST_F(DemoTest, EnterFollowsTheLayoutsOrder)
{
    Focus(form->TransType);
    QList<QWidget*> visited{form->TransType};
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* w = QApplication::focusWidget();
        // The radio group's buttons stand for the group.
        if (w && w->parentWidget() == form->OwnerType)
            w = form->OwnerType;
        visited << w;
    }
    // Disabled fields (the business and lienholder names) are skipped; the grid is last, then it wraps.
    EXPECT_EQ(visited, (QList<QWidget*>{form->TransType, form->OwnerType, form->OwnerName, form->MailName,
                                        form->PlateType, form->PlateDesc, form->Lienholder, form->Purchase, form->VIN,
                                        form->Grid, form->TransType, form->OwnerType, form->OwnerName}));
}

TEST_F(DemoTest, NothingIsClippedAtTheDefaultSize)
{
    for (TCDVLabel* label : form->Labels)
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    for (QWidget* w : form->TabOrder())
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
    EXPECT_GE(form->Lienholder->width(), form->Lienholder->sizeHint().width());
    const QFontMetrics header(form->Grid->horizontalHeader()->font());
    for (int c = 0; c < form->Grid->model()->columnCount(); ++c)
        EXPECT_GT(form->Grid->columnWidth(c),
                  header.horizontalAdvance(form->Grid->model()->headerData(c, Qt::Horizontal).toString()));
}

// The screen as a screenshot shows it, filled in by keys alone; with KYX_DEMO_HOLD_MS set (and a real display)
// it stays up that long.
TEST_F(DemoTest, ShowForAScreenshot)
{
    Type(form->OwnerName, "jo smith");
    Focus(form->Lienholder);
    QTest::keyClick(form->Lienholder, Qt::Key_Space);
    Focus(form->TransType);
    QTest::keyClicks(form->TransType, "02");
    Focus(form->Purchase);
    form->Purchase->home(false);
    QTest::keyClicks(form->Purchase, "05172024");
    Focus(form->OwnerName);
    QTest::qWait(qMax(0, qEnvironmentVariableIntValue("KYX_DEMO_HOLD_MS")));
    // What the keys did: the copy, the lienholder's name now wanted, the truck plates, the date in the record.
    EXPECT_EQ(form->MailName->text(), QStringLiteral("JO SMITH"));
    EXPECT_TRUE(Required(form->LienName));
    EXPECT_EQ(form->PlateType->Pairs().Codes(), (QStringList{"TK", "FM"}));
    EXPECT_EQ(be.F("PurchaseDate")->AsDate(), QDate(2024, 5, 17));
    for (TCDVLabel* label : form->Labels)
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
}
