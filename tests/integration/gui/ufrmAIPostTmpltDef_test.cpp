// The definitions editor over the shipped definitions of a scratch company: protected and version rows, a
// definition still used by a template, a new definition's required fields and its amount output value.
#include "integration/AcctFixture.h"
#include "integration/gui/ufrmAIPostTmpltDef.h"
#include "platform/ui/DialogService.h"
#include "support/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace
{

struct EditorFixture {
    accttest::AcctFixture f;
    TDialogService& dialogs = TDialogService::Instance();
    TdmdAI data{f.env()};

    EditorFixture()
    {
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
        data.Open(TdmdAI::AIPostTmpltDef);
        data.Open(TdmdAI::AIPostTmpltHdr);
        data.Open(TdmdAI::AIPostTmpltDtl);
    }
    ~EditorFixture() { dialogs.Reset(); }

    // Makes the definition of that SeqNo (or the first matching one) the editor's current row.
    static bool Select(TfrmAIPostTmpltDef& editor, const std::function<bool(const kyx::ai::TDefinitionRow&)>& fits)
    {
        for (int r = 0; r < editor.dbgPostTmpltDefLines->rowCount(); ++r) {
            editor.dbgPostTmpltDefLines->setCurrentCell(r, 0);
            if (fits(editor.Current()))
                return true;
        }
        return false;
    }
    int count() { return int(data.Rows(TdmdAI::AIPostTmpltDef).size()); }
};

TEST(DefinitionsEditor, VersionEntryProtectedRowsAndDefinitionsInUseStay)
{
    EditorFixture x;
    TfrmAIPostTmpltDef editor(x.data);
    const int rows = x.count();
    ASSERT_GT(rows, 1) << "the shipped definitions are seeded";
    ASSERT_TRUE(EditorFixture::Select(editor, [](const auto& d) { return d.seqNo == 1; }));
    if (!editor.Current().protectedRow) {
        x.dialogs.QueueAnswer(mrOk, kyx::ai::kDeleteVersionEntry);
        editor.btnDelete->click();
    }
    EXPECT_EQ(x.count(), rows);
    if (EditorFixture::Select(editor, [](const auto& d) { return d.protectedRow; })) {
        EXPECT_FALSE(editor.btnDelete->isEnabled());
        EXPECT_FALSE(editor.cbDefTmpltUse->isEnabled());
        EXPECT_FALSE(editor.dbeDefDisplayDesc->isEnabled());
    }
    ASSERT_TRUE(EditorFixture::Select(editor, [](const auto& d) { return d.seqNo > 1 && !d.protectedRow; }));
    const int used = editor.Current().seqNo;
    x.data.Update(TdmdAI::AIPostTmpltDtl, x.data.Rows(TdmdAI::AIPostTmpltDtl).first().RowId,
                  {{QStringLiteral("Amount1"), QStringLiteral("999|%1").arg(used)}});
    x.dialogs.QueueAnswer(mrOk, kyx::ai::kDefinitionInUse);
    editor.btnDelete->click();
    EXPECT_EQ(x.count(), rows);
}

TEST(DefinitionsEditor, ANewDefinitionNeedsItsFieldsAndKeepsAnAmountsValue)
{
    EditorFixture x;
    TfrmAIPostTmpltDef editor(x.data);
    const int rows = x.count();
    ASSERT_TRUE(EditorFixture::Select(editor, [](const auto& d) { return kyx::ai::DefinitionMissing(d).isEmpty(); }));
    editor.btnAdd->click();
    ASSERT_EQ(x.count(), rows + 1);
    EXPECT_TRUE(editor.Current().elementType.isEmpty());
    EXPECT_FALSE(editor.dbeDefDisplayDesc->isEnabled());
    x.dialogs.QueueAnswer(mrOk, kyx::ai::kRequiredMissing);
    editor.btnOK->click();
    EXPECT_EQ(x.dialogs.PendingAnswers(), 0);
    editor.cbDefTmpltUse->setCurrentIndex(editor.cbDefTmpltUse->findText(QStringLiteral("Amount")));
    emit editor.cbDefTmpltUse->activated(editor.cbDefTmpltUse->currentIndex());
    EXPECT_EQ(editor.Current().elementType, QStringLiteral("Amount"));
    ASSERT_TRUE(editor.dbeDefDisplayDesc->isEnabled());
    editor.dbeDefDisplayDesc->setText(QStringLiteral("12.5"));
    emit editor.dbeDefDisplayDesc->editingFinished();
    EXPECT_EQ(editor.Current().constantText, QStringLiteral("12.50"));
    EXPECT_TRUE(kyx::ai::DefinitionMissing(editor.Current()).isEmpty());
    const auto before = x.data.Stamp(TdmdAI::AIPostTmpltDef);
    editor.btnOK->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_NE(x.data.Stamp(TdmdAI::AIPostTmpltDef), before) << "a changed table is re-stamped";
}

// A fresh company's editor closes with OK and with Esc on whichever shipped definition is current: each of them
// satisfies the editor's rules, and a record source stored as 0 is none.
TEST(DefinitionsEditor, EveryShippedDefinitionLetsTheEditorCloseWithOkAndEsc)
{
    EditorFixture x;
    const int rows = x.count();
    ASSERT_GT(rows, 10) << "the shipped definitions are seeded";
    for (int r = 0; r < rows; ++r) {
        for (const bool ok : {true, false}) {
            TfrmAIPostTmpltDef editor(x.data);
            editor.dbgPostTmpltDefLines->setCurrentCell(r, 0);
            const kyx::ai::TDefinitionRow d = editor.Current();
            EXPECT_TRUE(kyx::ai::DefinitionMissing(d).isEmpty()) << "SeqNo " << d.seqNo;
            if (d.elementType == QLatin1String("Date") || d.elementType == QLatin1String("Amount")) {
                EXPECT_TRUE(kyx::ai::DataFormats(d.elementType).contains(d.dataConversion)) << "SeqNo " << d.seqNo;
            }
            if (ok)
                editor.btnOK->click();
            else
                QTest::keyClick(&editor, Qt::Key_Escape);
            EXPECT_EQ(editor.result(), ok ? QDialog::Accepted : QDialog::Rejected) << "SeqNo " << d.seqNo;
        }
    }
    EXPECT_TRUE(x.dialogs.Shown().isEmpty()) << x.dialogs.Shown().first().text.toStdString();
    EXPECT_EQ(x.count(), rows);
}

// Down opens a list of the definition; Backspace and Delete clear its choice, as leaving it empty does.
TEST(DefinitionsEditor, DownOpensAListAndBackspaceOrDeleteClearsItsChoice)
{
    EditorFixture x;
    TfrmAIPostTmpltDef editor(x.data);
    ASSERT_TRUE(EditorFixture::Select(editor, [](const auto& d) {
        return d.elementType == QLatin1String("Amount") && !d.protectedRow;
    }));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QComboBox* format = editor.dbcDefDataFormat;
    ASSERT_TRUE(format->isEnabled());
    format->setCurrentIndex(format->findText(QStringLiteral("*100")));
    emit format->activated(format->currentIndex());
    ASSERT_EQ(editor.Current().dataConversion, QStringLiteral("*100"));
    QTest::keyClick(format, Qt::Key_Down);
    EXPECT_TRUE(format->view()->isVisible()) << "Down opens the list";
    EXPECT_EQ(editor.Current().dataConversion, QStringLiteral("*100")) << "opening chooses nothing";
    format->hidePopup();
    QTest::keyClick(format, Qt::Key_Backspace);
    EXPECT_EQ(format->currentText(), QString());
    EXPECT_EQ(editor.Current().dataConversion, QString()) << "the cleared choice is stored";

    const QString seq = QString::number(editor.Current().seqNo);
    QComboBox* source = editor.dbcDefRecSrc;
    ASSERT_EQ(source->currentText(), QStringLiteral("1"));
    QTest::keyClick(source, Qt::Key_Delete);
    EXPECT_EQ(source->currentText(), QString());
    const kyx::ai::TDefinitionRow cleared = editor.Current();
    EXPECT_EQ(QString::number(cleared.seqNo), seq);
    EXPECT_TRUE(cleared.recFieldNo.isEmpty()) << "no record source clears its field number";
    x.dialogs.QueueAnswer(mrOk, kyx::ai::kRequiredMissing); // the output value is now required
    editor.btnOK->click();
}

// The table is re-stamped when the clerk leaves a changed definition, not only when the editor closes; a
// definition begun and missing a required field is refused once when "&Add" is clicked, and nothing is added.
TEST(DefinitionsEditor, LeavingAChangedDefinitionRestampsAndAMissingFieldStopsAdd)
{
    EditorFixture x;
    TfrmAIPostTmpltDef editor(x.data);
    ASSERT_TRUE(EditorFixture::Select(editor, [](const auto& d) { return d.seqNo > 1 && !d.protectedRow; }));
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    const auto before = x.data.Stamp(TdmdAI::AIPostTmpltDef);
    editor.dbeDefCharacteristics->setFocus();
    editor.dbeDefCharacteristics->clear();
    QTest::keyClicks(editor.dbeDefCharacteristics, QStringLiteral("Changed by the clerk"));
    editor.dbgPostTmpltDefLines->setFocus();
    QCoreApplication::processEvents();
    const auto after = x.data.Stamp(TdmdAI::AIPostTmpltDef);
    EXPECT_NE(after, before) << "leaving the changed definition re-stamps the table";
    EXPECT_EQ(editor.lblVersion->text(), after ? QString::number(after->first) : QString());

    const int rows = x.count();
    editor.btnAdd->click();
    ASSERT_EQ(x.count(), rows + 1);
    ASSERT_TRUE(editor.grpDefinition->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClicks(editor.cbDefTmpltUse, QStringLiteral("Mi"));
    ASSERT_FALSE(kyx::ai::DefinitionBlank(editor.Current()));
    x.dialogs.QueueAnswer(mrOk, kyx::ai::kRequiredMissing);
    QTest::mouseClick(editor.btnAdd, Qt::LeftButton);
    EXPECT_EQ(x.dialogs.PendingAnswers(), 0);
    EXPECT_EQ(x.dialogs.Shown().size(), 1) << "one refusal, not one for entering and one for the click";
    EXPECT_EQ(x.count(), rows + 1);
    EXPECT_EQ(QApplication::focusWidget(), editor.cbDefTmpltUse);
    x.dialogs.QueueAnswer(mrYes, kyx::ai::kContinueEntering);
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_TRUE(editor.isVisible()) << "the editor stays open while the clerk goes on entering";
}

// The clerk walks a definition with Enter alone: every open field in turn, then "&Add" gets the focus without
// being pressed; Esc then closes the editor without a word and the table keeps its rows.
TEST(DefinitionsEditor, EnterWalksEveryOpenFieldOfADefinitionAndEscCloses)
{
    struct Walk {
        const char* description;
        QStringList stops;
    };
    const Walk walks[] = {
        {"Total Fees", // an amount the host record gives: no output value of its own
         {"dbeDefDisplayDesc", "dbcDefRecSrc", "dbeDefFieldNo", "dbcDefStartPos", "dbcDefEndPos", "dbcDefDataFormat",
          "dbeDefCharacteristics", "btnAdd"}},
        {"Fees Account", // a constant: no record field, positions or format
         {"dbeDefDisplayDesc", "dbcDefRecSrc", "dbeDefOutputValue", "dbeDefCharacteristics", "btnAdd"}},
    };
    for (const Walk& walk : walks) {
        EditorFixture x;
        const int rows = x.count();
        TfrmAIPostTmpltDef editor(x.data);
        ASSERT_TRUE(EditorFixture::Select(editor, [&walk](const auto& d) {
            return d.displayDescription == QLatin1String(walk.description);
        })) << walk.description;
        guitest::ShowActive(editor);
        guitest::Focus(editor.cbDefTmpltUse);
        QStringList stops;
        for (int n = 0; n < walk.stops.size() && QApplication::focusWidget() != nullptr; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            stops << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(stops.join(u' ').toStdString(), walk.stops.join(u' ').toStdString()) << walk.description;
        EXPECT_EQ(x.count(), rows) << "Enter added a definition";
        EXPECT_EQ(editor.Current().displayDescription, QLatin1String(walk.description));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible()) << walk.description;
        EXPECT_EQ(editor.result(), QDialog::Rejected);
        EXPECT_TRUE(x.dialogs.Shown().isEmpty()) << x.dialogs.Shown().first().text.toStdString();
        EXPECT_EQ(x.count(), rows);
    }
}

// The clerk types a new definition by keys alone: a value typed and left with Enter opens the fields after it
// before Enter chooses where to go, so the focus lands on the field the value opened, not on "&Add".
TEST(DefinitionsEditor, EnterGoesOnToTheFieldTheValueJustTypedOpens)
{
    struct Step {
        const char* keys; // typed into the control that has the focus, then Enter
        const char* stop; // where Enter takes the focus
    };
    const Step steps[] = {{"Mi", "dbeDefDisplayDesc"},
                          {"Journey Note", "dbcDefRecSrc"},
                          {"1", "dbeDefFieldNo"},
                          {"3.13", "dbcDefStartPos"}};
    EditorFixture x;
    const int rows = x.count();
    TfrmAIPostTmpltDef editor(x.data);
    guitest::ShowActive(editor);
    guitest::Focus(editor.btnAdd);
    QTest::keyClick(editor.btnAdd, Qt::Key_Return);
    ASSERT_EQ(x.count(), rows + 1);
    QStringList stops, expected;
    for (const Step& step : steps) {
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(step.keys));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        stops << QApplication::focusWidget()->objectName();
        expected << QLatin1String(step.stop);
    }
    EXPECT_EQ(stops.join(u' ').toStdString(), expected.join(u' ').toStdString());
    const kyx::ai::TDefinitionRow d = editor.Current();
    EXPECT_EQ(d.elementType, QStringLiteral("Misc"));
    EXPECT_EQ(d.displayDescription, QStringLiteral("Journey Note"));
    EXPECT_EQ(d.recSource, QStringLiteral("1"));
    EXPECT_EQ(d.recFieldNo, QStringLiteral("3.13"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(x.dialogs.Shown().isEmpty()) << x.dialogs.Shown().first().text.toStdString();
    EXPECT_EQ(x.count(), rows + 1) << "the typed definition is kept";
}

// The definitions as stored, each as "type/description/output", in the table's order.
QStringList Stored(TdmdAI& data)
{
    QStringList rows;
    for (const TAIRow& row : data.Rows(TdmdAI::AIPostTmpltDef))
        rows << row.Text(QStringLiteral("ElementType")) + u'/' + row.Text(QStringLiteral("DisplayDescription")) + u'/' +
                    row.Text(QStringLiteral("ConstantText"));
    return rows;
}

// Esc on a definition nobody typed in, made by "&Add" clicked or by an Enter on "&Add" after a walk, takes it
// away without a word, also after "&OK" refused it; on one with a value of the clerk's Esc asks whether to go on
// entering: Yes keeps the editor open on it, No puts it back as the editor found it (a new one goes).
TEST(DefinitionsEditor, EscTakesAwayANewDefinitionNobodyTypedIn)
{
    struct Road {
        const char* what;
        std::function<void(TfrmAIPostTmpltDef&, TDialogService&)> walk;
        int answer; // to the question Esc asks; mrNone: none is asked
    };
    const auto addAndChoose = [](TfrmAIPostTmpltDef& editor, TDialogService&) {
        editor.btnAdd->click();
        QTest::keyClicks(editor.cbDefTmpltUse, QStringLiteral("Mi"));
    };
    const auto clearFeesAccount = [](TfrmAIPostTmpltDef& editor, TDialogService&) {
        ASSERT_TRUE(EditorFixture::Select(
            editor, [](const auto& d) { return d.displayDescription == QLatin1String("Fees Account"); }));
        guitest::Focus(editor.dbeDefDisplayDesc);
        editor.dbeDefDisplayDesc->clear();
    };
    const Road roads[] = {
        {"Add clicked", [](TfrmAIPostTmpltDef& editor, TDialogService&) { editor.btnAdd->click(); }, mrNone},
        {"Enter walked past Characteristics and pressed Add",
         [](TfrmAIPostTmpltDef& editor, TDialogService&) {
             ASSERT_TRUE(EditorFixture::Select(
                 editor, [](const auto& d) { return d.displayDescription == QLatin1String("Fees Account"); }));
             guitest::Focus(editor.dbeDefCharacteristics);
             QTest::keyClick(editor.dbeDefCharacteristics, Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), editor.btnAdd);
             QTest::keyClick(editor.btnAdd, Qt::Key_Return);
         },
         mrNone},
        {"Add clicked and OK refused",
         [](TfrmAIPostTmpltDef& editor, TDialogService& dialogs) {
             editor.btnAdd->click();
             dialogs.QueueAnswer(mrOk, kyx::ai::kRequiredMissing);
             QTest::mouseClick(editor.btnOK, Qt::LeftButton);
             ASSERT_TRUE(editor.isVisible());
         },
         mrNone},
        {"Add clicked, a template use chosen and Yes", addAndChoose, mrYes},
        {"Add clicked, a template use chosen and No", addAndChoose, mrNo},
        {"a shipped definition's description cleared and No", clearFeesAccount, mrNo},
    };
    for (const Road& road : roads) {
        EditorFixture x;
        const QStringList found = Stored(x.data);
        TfrmAIPostTmpltDef editor(x.data);
        guitest::ShowActive(editor);
        road.walk(editor, x.dialogs);
        const qsizetype before = x.dialogs.Shown().size();
        if (road.answer != mrNone)
            x.dialogs.QueueAnswer(road.answer, kyx::ai::kContinueEntering);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(x.dialogs.PendingAnswers(), 0) << road.what;
        EXPECT_EQ(x.dialogs.Shown().size() - before, road.answer != mrNone ? 1 : 0) << road.what;
        EXPECT_EQ(editor.isVisible(), road.answer == mrYes) << road.what;
        if (road.answer == mrYes)
            EXPECT_EQ(x.count(), found.size() + 1) << road.what;
        else
            EXPECT_EQ(Stored(x.data).join(u'|').toStdString(), found.join(u'|').toStdString())
                << road.what << ": the table is not as the editor found it";
    }
}

// "&Add" on a definition nobody typed in adds nothing and refuses nothing: it takes the clerk to its template use.
TEST(DefinitionsEditor, AddOnADefinitionNobodyTypedInAddsNothing)
{
    struct Road {
        const char* what;
        std::function<void(TfrmAIPostTmpltDef&)> again;
    };
    const Road roads[] = {
        {"Add clicked again", [](TfrmAIPostTmpltDef& editor) { QTest::mouseClick(editor.btnAdd, Qt::LeftButton); }},
        {"Enter, Enter",
         [](TfrmAIPostTmpltDef&) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }},
    };
    for (const Road& road : roads) {
        EditorFixture x;
        const int rows = x.count();
        TfrmAIPostTmpltDef editor(x.data);
        guitest::ShowActive(editor);
        editor.btnAdd->click();
        ASSERT_EQ(x.count(), rows + 1) << road.what;
        road.again(editor);
        EXPECT_EQ(x.count(), rows + 1) << road.what;
        EXPECT_TRUE(x.dialogs.Shown().isEmpty()) << road.what << ": " << x.dialogs.Shown().first().text.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), editor.cbDefTmpltUse) << road.what;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible()) << road.what;
        EXPECT_EQ(x.count(), rows) << road.what;
    }
}

// Enter on a button the clerk has moved to presses it: "&OK" closes the editor.
TEST(DefinitionsEditor, EnterOnAButtonMovedToPressesIt)
{
    EditorFixture x;
    TfrmAIPostTmpltDef editor(x.data);
    ASSERT_TRUE(EditorFixture::Select(
        editor, [](const auto& d) { return d.displayDescription == QLatin1String("Fees Account"); }));
    guitest::ShowActive(editor);
    guitest::Focus(editor.btnOK);
    QTest::keyClick(editor.btnOK, Qt::Key_Return);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

// Entering an empty output value of a definition without a record source gives it the description, an amount's
// as a number; a value of its own is kept.
TEST(DefinitionsEditor, EnteringAnEmptyOutputValueTakesTheDescription)
{
    struct Case {
        const char* type;
        const char* description;
        const char* output;
        const char* expected;
    };
    const Case cases[] = {{"Misc", "Stock Sale", "", "Stock Sale"},
                          {"Amount", "12.5-", "", "-12.50"},
                          {"Misc", "Own Value", "Kept", "Kept"}};
    EditorFixture x;
    for (const Case& c : cases)
        x.data.Append(TdmdAI::AIPostTmpltDef, {{QStringLiteral("ElementType"), QLatin1String(c.type)},
                                               {QStringLiteral("DisplayDescription"), QLatin1String(c.description)},
                                               {QStringLiteral("RecSourceID"), QStringLiteral("0")},
                                               {QStringLiteral("ConstantText"), QLatin1String(c.output)}});
    TfrmAIPostTmpltDef editor(x.data);
    guitest::ShowActive(editor);
    for (const Case& c : cases) {
        ASSERT_TRUE(EditorFixture::Select(
            editor, [&c](const auto& d) { return d.displayDescription == QLatin1String(c.description); }));
        guitest::Focus(editor.dbgPostTmpltDefLines);
        guitest::Focus(editor.dbeDefOutputValue);
        EXPECT_EQ(editor.dbeDefOutputValue->text(), QLatin1String(c.expected)) << c.description;
        EXPECT_EQ(editor.Current().constantText, QLatin1String(c.expected)) << c.description;
    }
    editor.dbgPostTmpltDefLines->setFocus();
    EXPECT_TRUE(x.dialogs.Shown().isEmpty());
}

using accttest::OtherWorkstation;

qint64 RowOf(TdmdAI& data, const QString& description)
{
    for (const TAIRow& row : data.Rows(TdmdAI::AIPostTmpltDef))
        if (row.Text(QStringLiteral("DisplayDescription")) == description)
            return row.RowId;
    return 0;
}

// Clerk A adds a definition, clerk B's editor opens at another workstation and reads it blank, A types it in, B
// stands on it and presses Esc: the definition stays as A typed it, complete or not (B answering No then).
TEST(DefinitionsEditor, EscKeepsADefinitionAnotherWorkstationTypedIn)
{
    struct Road {
        const char* what;
        bool complete;
    };
    for (const Road& road : {Road{"complete", true}, Road{"its output value missing, No", false}}) {
        EditorFixture x;
        OtherWorkstation a(x.f);
        const qint64 added = a.data->Append(TdmdAI::AIPostTmpltDef, {});
        TfrmAIPostTmpltDef editorB(x.data);
        ASSERT_TRUE(EditorFixture::Select(editorB, [](const auto& d) { return kyx::ai::DefinitionBlank(d); }));
        QHash<QString, QVariant> typed{{QStringLiteral("ElementType"), QStringLiteral("Misc")},
                                       {QStringLiteral("DisplayDescription"), QStringLiteral("T Stock")}};
        if (road.complete)
            typed.insert(QStringLiteral("ConstantText"), QStringLiteral("X"));
        ASSERT_TRUE(a.data->Update(TdmdAI::AIPostTmpltDef, added, typed));
        const QStringList typedIn = Stored(x.data);
        if (!road.complete)
            x.dialogs.QueueAnswer(mrNo, kyx::ai::kContinueEntering);
        editorB.reject();
        EXPECT_EQ(x.dialogs.PendingAnswers(), 0) << road.what;
        EXPECT_EQ(Stored(x.data).join(u'|').toStdString(), typedIn.join(u'|').toStdString())
            << road.what << ": A's definition is not as A typed it";
    }
}

// A definition deleted at another workstation: what the clerk types in it, or a delete of it, tells the clerk that
// nothing was stored (or that it was gone already); no other definition takes its place under the clerk's typing.
TEST(DefinitionsEditor, TypingInOrDeletingADefinitionDeletedElsewhereSaysSo)
{
    struct Road {
        const char* what;
        std::function<void(TfrmAIPostTmpltDef&, TDialogService&)> act;
    };
    const Road roads[] = {
        {"a description typed",
         [](TfrmAIPostTmpltDef& b, TDialogService& dialogs) {
             dialogs.QueueAnswer(mrOk, kyx::ai::kDefinitionDeletedElsewhere);
             b.dbeDefDisplayDesc->setText(QStringLiteral("T Typed"));
             emit b.dbeDefDisplayDesc->editingFinished();
             EXPECT_FALSE(b.dbeDefDisplayDesc->isEnabled()) << "another definition took the gone one's place";
         }},
        {"a delete",
         [](TfrmAIPostTmpltDef& b, TDialogService& dialogs) {
             dialogs.QueueAnswer(mrYes, QStringLiteral("Delete selected Definition item?"));
             dialogs.QueueAnswer(mrOk, kyx::ai::kDefinitionAlreadyDeleted);
             b.btnDelete->click();
         }},
    };
    for (const Road& road : roads) {
        EditorFixture x;
        OtherWorkstation a(x.f);
        x.data.Append(TdmdAI::AIPostTmpltDef, {{QStringLiteral("ElementType"), QStringLiteral("Misc")},
                                               {QStringLiteral("DisplayDescription"), QStringLiteral("T Gone")},
                                               {QStringLiteral("ConstantText"), QStringLiteral("X")}});
        TfrmAIPostTmpltDef editorB(x.data);
        ASSERT_TRUE(EditorFixture::Select(
            editorB, [](const auto& d) { return d.displayDescription == QLatin1String("T Gone"); }));
        ASSERT_TRUE(a.data->Delete(TdmdAI::AIPostTmpltDef, RowOf(*a.data, QStringLiteral("T Gone"))));
        const QStringList left = Stored(x.data);
        road.act(editorB, x.dialogs);
        EXPECT_EQ(x.dialogs.PendingAnswers(), 0) << road.what << ": the clerk was not told";
        EXPECT_EQ(Stored(x.data).join(u'|').toStdString(), left.join(u'|').toStdString()) << road.what;
        EXPECT_EQ(editorB.dbgPostTmpltDefLines->rowCount(), left.size()) << road.what;
    }
}

} // namespace
