// The form-row builder: where each caption and field lands, the labels it names and binds, the tab order of the
// table, and a caption's key focusing its field.
#include "framework/gui/FormRows.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Lays out small forms of line edits with AddFormRows and checks the result in the grid, in the
// labels it returns and by key presses. NewEdit makes each field a child of the form and gives it
// the object name that the label names and the focus walk are compared with. CellOf turns a widget
// back into its row and column, so a test can compare a placement with the one it asked for.
QLineEdit* NewEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// indexOf gives -1 for a widget the grid does not hold; row and column then stay -1, which equals
// no real cell, so a widget that was not placed fails the comparison. The spans are read only
// because getItemPosition needs somewhere to put them.
std::pair<int, int> CellOf(QGridLayout* grid, QWidget* w)
{
    const int index = grid->indexOf(w);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    if (index >= 0)
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return {row, column};
}

TEST(FormRows, EachCaptionAndFieldLandInTheirCellsWithANamedBoundLabel)
{
    QWidget form;
    auto* grid = new QGridLayout(&form);
    // The column is the caption's; the field goes one to its right. edtName and edtZip share row
    // 0: captions in columns 0 and 2, fields in 1 and 3.
    const struct {
        const char* name;
        const char* caption;
        int width, row, column;
    } cases[] = {{"edtName", "Name:", 0, 0, 0}, {"edtZip", "&Zip :", 80, 0, 2}, {"edtCity", "City", 0, 3, 0},
                 {"edtNote", "", 120, 1, 2}};
    QList<TFormRow> rows;
    for (const auto& c : cases)
        rows.append({QString::fromLatin1(c.caption), NewEdit(c.name, &form), c.width, c.row, c.column});
    // Read before the rows are added: a width of 0 leaves the field's minimum alone, so edtName
    // and edtCity must still have this one afterwards, while edtZip gets 80 and edtNote 120.
    const int styleWidth = rows.at(0).Field->minimumWidth();

    const QList<QLabel*> labels = AddFormRows(grid, rows);

    ASSERT_EQ(labels.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto& c = cases[i];
        QWidget* field = rows.at(i).Field;
        EXPECT_EQ(CellOf(grid, field), std::make_pair(c.row, c.column + 1)) << c.name;
        EXPECT_EQ(field->minimumWidth(), c.width > 0 ? c.width : styleWidth) << c.name;
        // An empty caption gives a null entry, not a shorter list, so labels and rows keep the
        // same index. The field does not move into the free cell: edtNote is still expected at row
        // 1, column 3.
        if (*c.caption == '\0') {
            EXPECT_EQ(labels.at(i), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(labels.at(i), nullptr) << c.name;
        EXPECT_EQ(labels.at(i)->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(labels.at(i)->objectName(), QStringLiteral("lbl") + field->objectName());
        EXPECT_EQ(labels.at(i)->buddy(), field) << c.name;
        EXPECT_EQ(labels.at(i)->parentWidget(), &form) << c.name;
        EXPECT_EQ(CellOf(grid, labels.at(i)), std::make_pair(c.row, c.column)) << c.name;
    }
}

// The fields were made in one order and tab in the table's: Tab walks the table.
TEST(FormRows, TabWalksTheFieldsInTheTablesOrder)
{
    QWidget form;
    auto* grid = new QGridLayout(&form);
    // Qt tabs in the order of creation unless told otherwise, which from edtFirst would go on to
    // edtThird and then edtSecond; the expected walk therefore needs the builder to set the order.
    QLineEdit* third = NewEdit("edtThird", &form);
    QLineEdit* second = NewEdit("edtSecond", &form);
    QLineEdit* first = NewEdit("edtFirst", &form);
    AddFormRows(grid, {{QStringLiteral("First"), first, 0, 0, 0},
                       {QStringLiteral("Second"), second, 0, 0, 2},
                       {{}, third, 0, 1, 0}});
    form.show();
    // Focus follows the active window; without one focusWidget() may be null, and the loop below
    // dereferences it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    QStringList walked;
    for (int i = 0; i < 3; ++i) {
        // The name is taken before each Tab, so the third Tab leaves edtThird and has to wrap
        // round to the first field.
        walked << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(walked, (QStringList{QStringLiteral("edtFirst"), QStringLiteral("edtSecond"), QStringLiteral("edtThird")}));
    EXPECT_EQ(QApplication::focusWidget(), first); // and round again
}

TEST(FormRows, ACaptionsKeyFocusesItsField)
{
    QWidget form;
    auto* grid = new QGridLayout(&form);
    QLineEdit* user = NewEdit("edtUser", &form);
    QLineEdit* password = NewEdit("edtPassword", &form);
    AddFormRows(grid, {{QStringLiteral("&User ID"), user, 0, 0, 0}, {QStringLiteral("&Password"), password, 0, 1, 0}});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    user->setFocus();
    // The label's buddy gives the ampersand its effect: Alt+P is pressed in the user field, and
    // the shortcut of "&Password" moves the focus.
    QTest::keyClick(user, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), password);
    QTest::keyClick(password, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), user);
}

// A screen whose labels are of its own kind passes the maker; the builder still names, binds and places them.
TEST(FormRows, ALabelMakerMakesTheLabels)
{
    // Adds nothing to QLabel but a type of its own, by which the dynamic_cast below tells a label
    // from the maker from a plain one.
    class TMarkedLabel : public QLabel
    {
    public:
        using QLabel::QLabel;
    };
    QWidget form;
    auto* grid = new QGridLayout(&form);
    QLineEdit* plate = NewEdit("edtPlate", &form);
    QList<QWidget*> parents;
    const QList<QLabel*> labels =
        AddFormRows(grid, {{QStringLiteral("Plate"), plate, 0, 2, 1}}, [&](const QString& caption, QWidget* parent) {
            parents << parent;
            return new TMarkedLabel(caption, parent);
        });
    ASSERT_EQ(labels.size(), 1);
    EXPECT_NE(dynamic_cast<TMarkedLabel*>(labels.at(0)), nullptr);
    // One entry shows that the maker ran once for the one row, and that it was given the form the
    // grid lies on as parent.
    EXPECT_EQ(parents, QList<QWidget*>{&form});
    EXPECT_EQ(labels.at(0)->objectName(), QStringLiteral("lbledtPlate"));
    EXPECT_EQ(labels.at(0)->buddy(), plate);
    EXPECT_EQ(CellOf(grid, labels.at(0)), std::make_pair(2, 1));
}

} // namespace
