// Property names written for the original control library, set on Qt objects.
#include "Lib/validation/CDVPropertyMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// The rows share one set of widgets and run in order, so a later row can rest on an earlier one:
// Left=7 comes before Width=150, whose check expects x to be 7 still.
TEST(CDVControlProperty, SetsMappedAndOwnPropertiesByKind)
{
    // The form lives on the stack and is the Qt parent of the controls below, so they are deleted
    // with it.
    QWidget form;
    auto* edit = new QLineEdit(&form);
    // Known start values let a row show that its neighbours stay put: after Left=7 the width must
    // still be 100.
    edit->setGeometry(10, 20, 100, 25);
    auto* check = new QCheckBox(&form);
    auto* combo = new QComboBox(&form);
    combo->addItems({"a", "b", "c"});
    struct Case {
        QObject* Object;
        const char* Name;
        const char* Value;
        CDVSetProperty Result;
        // Called after the property is set, so it reads the new state through the captured
        // references. Where it just returns true, the row tests only the result and the error
        // text.
        std::function<bool()> Holds;
    };
    // A number that cannot be read becomes 0 and still counts as Set, as MaxLength=many shows,
    // while a bad boolean or an echo mode out of range is BadValue. EchoMode=9 must leave the
    // Password mode that EchoMode=2 set earlier. Caption and placeholderText are recognised but
    // their text is kept, hence Unchanged.
    const Case cases[] = {
        {edit, "Visible", "FALSE", CDVSetProperty::Set, [&] { return edit->isHidden(); }},
        {edit, "enabled", "false", CDVSetProperty::Set, [&] { return !edit->isEnabled(); }},
        {edit, "Enabled", "1", CDVSetProperty::Set, [&] { return edit->isEnabled(); }},
        {edit, "ReadOnly", "TRUE", CDVSetProperty::Set, [&] { return edit->isReadOnly(); }},
        {edit, "MaxLength", "12", CDVSetProperty::Set, [&] { return edit->maxLength() == 12; }},
        {edit, "Left", "7", CDVSetProperty::Set, [&] { return edit->x() == 7 && edit->width() == 100; }},
        {edit, "Top", "9", CDVSetProperty::Set, [&] { return edit->y() == 9; }},
        {edit, "Width", "150", CDVSetProperty::Set, [&] { return edit->width() == 150 && edit->x() == 7; }},
        {edit, "Height", "30", CDVSetProperty::Set, [&] { return edit->height() == 30; }},
        {edit, "TabStop", "FALSE", CDVSetProperty::Set, [&] { return edit->focusPolicy() == Qt::ClickFocus; }},
        {edit, "TabStop", "TRUE", CDVSetProperty::Set, [&] { return edit->focusPolicy() == Qt::StrongFocus; }},
        {edit, "Tag", "3", CDVSetProperty::Set, [&] { return edit->property("tag").toInt() == 3; }},
        {edit, "EchoMode", "2", CDVSetProperty::Set, [&] { return edit->echoMode() == QLineEdit::Password; }},
        {edit, "Caption", "x", CDVSetProperty::Unchanged, [&] { return edit->text().isEmpty(); }},
        {edit, "placeholderText", "x", CDVSetProperty::Unchanged, [&] { return edit->placeholderText().isEmpty(); }},
        {check, "Checked", "TRUE", CDVSetProperty::Set, [&] { return check->isChecked(); }},
        {combo, "ItemIndex", "2", CDVSetProperty::Set, [&] { return combo->currentIndex() == 2; }},
        {edit, "MaxLength", "many", CDVSetProperty::Set, [&] { return edit->maxLength() == 0; }},
        {edit, "Visible", "maybe", CDVSetProperty::BadValue, [&] { return true; }},
        {edit, "Visible", "2", CDVSetProperty::BadValue, [&] { return true; }},
        {edit, "EchoMode", "9", CDVSetProperty::BadValue, [&] { return edit->echoMode() == QLineEdit::Password; }},
        {edit, "Checked", "TRUE", CDVSetProperty::NoSuchProperty, [&] { return true; }},
        {edit, "Nothing", "1", CDVSetProperty::NoSuchProperty, [&] { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + "=" + c.Value);
        // Fresh for each row, so a message from one case cannot leak into the next.
        QString error;
        EXPECT_EQ(CDVSetControlProperty(c.Object, QString::fromLatin1(c.Name), QString::fromLatin1(c.Value), &error),
                  c.Result);
        EXPECT_TRUE(c.Holds());
        // Only BadValue comes with a message; Unchanged and NoSuchProperty leave the text empty.
        EXPECT_EQ(error.isEmpty(), c.Result != CDVSetProperty::BadValue) << qPrintable(error);
    }
}

TEST(CDVControlProperty, PlainObjectsTakeTheirOwnAndDynamicProperties)
{
    QObject plain;
    // QObject declares neither name, so both become dynamic properties. Their spelling differs in
    // case from the calls below, which must still find them.
    plain.setProperty("visible", true);
    plain.setProperty("Columns", 1);
    EXPECT_EQ(CDVSetControlProperty(&plain, "Visible", "FALSE", nullptr), CDVSetProperty::Set);
    EXPECT_FALSE(plain.property("visible").toBool());
    EXPECT_EQ(CDVSetControlProperty(&plain, "columns", "3", nullptr), CDVSetProperty::Set);
    EXPECT_EQ(plain.property("Columns").toInt(), 3);
    // A plain object has no geometry to map Width to, and nothing is created for it. Tag differs:
    // it is stored as a dynamic property even when absent before.
    EXPECT_EQ(CDVSetControlProperty(&plain, "Width", "3", nullptr), CDVSetProperty::NoSuchProperty);
    EXPECT_EQ(CDVSetControlProperty(&plain, "Tag", "4", nullptr), CDVSetProperty::Set);
    EXPECT_EQ(plain.property("tag").toInt(), 4);
}

TEST(CDVControlProperty, ShortTextsTakeTheValueOrdinaryTextsStay)
{
    QObject plain;
    // The type of the current value decides the outcome: a QByteArray is a short text and takes
    // the value, a QString is an ordinary text and stays.
    plain.setProperty("Prefix", QByteArray("old"));
    plain.setProperty("Title", QStringLiteral("old"));
    EXPECT_EQ(CDVSetControlProperty(&plain, "prefix", QStringLiteral("Caf\u00e9 7"), nullptr), CDVSetProperty::Set);
    EXPECT_EQ(plain.property("Prefix").toByteArray(), QByteArray("Caf\xe9 7")); // single-byte text
    EXPECT_EQ(CDVSetControlProperty(&plain, "Prefix", QString(300, u'x'), nullptr), CDVSetProperty::Set);
    EXPECT_EQ(plain.property("Prefix").toByteArray(), QByteArray(255, 'x')); // a short text holds 255
    EXPECT_EQ(CDVSetControlProperty(&plain, "Title", "new", nullptr), CDVSetProperty::Unchanged);
    EXPECT_EQ(plain.property("Title").toString(), QStringLiteral("old"));
}

} // namespace
