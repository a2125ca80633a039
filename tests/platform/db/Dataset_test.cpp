// The dataset behaviours common to tables and queries, exercised on a table.
#include "DbTestFixture.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QSignalSpy>
#include <algorithm>

using namespace kyx::db;

namespace
{

// Works on the three sample people through one table and keeps a log of the events it fires.
class DatasetTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateSamplePeople(3);
        // The table is left closed, so that a test can declare fields and set hooks before its own
        // Open.
        table = std::make_unique<Table>(session.get(), Session::dbData, QStringLiteral("People"));
    }

    // The handler keeps the pointer, not a copy of the text, so name must outlive the table's use
    // of it; string literals do.
    void Record(const char* name, Dataset::NotifyEvent& event)
    {
        event = [this, name](Dataset&) { events << QString::fromLatin1(name); };
    }

    // Call it before Open, or the events of the opening itself are missed.
    void RecordAllEvents()
    {
        Table& t = *table;
        Record("BeforeOpen", t.BeforeOpen);
        Record("AfterOpen", t.AfterOpen);
        Record("BeforeClose", t.BeforeClose);
        Record("AfterClose", t.AfterClose);
        Record("BeforeScroll", t.BeforeScroll);
        Record("AfterScroll", t.AfterScroll);
        Record("BeforeInsert", t.BeforeInsert);
        Record("AfterInsert", t.AfterInsert);
        Record("BeforeEdit", t.BeforeEdit);
        Record("AfterEdit", t.AfterEdit);
        Record("BeforePost", t.BeforePost);
        Record("AfterPost", t.AfterPost);
        Record("BeforeCancel", t.BeforeCancel);
        Record("AfterCancel", t.AfterCancel);
        Record("BeforeDelete", t.BeforeDelete);
        Record("AfterDelete", t.AfterDelete);
        Record("OnNewRecord", t.OnNewRecord);
    }

    // Empties the log as it reads it, so each expectation covers just the steps since the previous
    // one.
    QStringList Take()
    {
        QStringList taken = events;
        events.clear();
        return taken;
    }

    Field* F(const char* name) { return table->FieldByName(QString::fromLatin1(name)); }

    // Built on the base fixture's session and destroyed before it, as members of the derived class
    // go first.
    std::unique_ptr<Table> table;
    QStringList events;
};

QStringList L(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

TEST_F(DatasetTest, EventsRunInTheEnginesOrder)
{
    RecordAllEvents();
    table->Open();
    EXPECT_EQ(Take(), L({"BeforeOpen", "AfterOpen", "AfterScroll"}));
    table->Next();
    EXPECT_EQ(Take(), L({"BeforeScroll", "AfterScroll"}));
    table->Edit();
    F("City")->SetAsString(QStringLiteral("Media"));
    table->Next(); // a pending edit is posted before the move
    EXPECT_EQ(Take(), L({"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    table->Insert();
    // OnNewRecord runs before AfterInsert, so a handler of AfterInsert already finds the defaults
    // in place.
    EXPECT_EQ(Take(), L({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    table->Cancel();
    // Dropping the new record returns to Cy without scroll events.
    EXPECT_EQ(Take(), L({"BeforeCancel", "AfterCancel"}));
    // Deletes Cy, the record the cancelled insert came back to, which leaves Ann and Bob.
    table->Delete();
    EXPECT_EQ(Take(), L({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    EXPECT_FALSE(table->Locate(QStringLiteral("Name"), QStringLiteral("Nobody")));
    // A search that finds nothing has announced the move but made none, so AfterScroll stays out.
    EXPECT_EQ(Take(), L({"BeforeScroll"}));
    table->Last();
    table->Next(); // at the end: nothing moves, no scroll
    EXPECT_EQ(Take(), L({"BeforeScroll", "AfterScroll", "BeforeScroll"}));
    table->Close();
    EXPECT_EQ(Take(), L({"BeforeClose", "AfterClose"}));
}

TEST_F(DatasetTest, CancelOfAnInsertReturnsToTheRecordAndOnNewRecordDefaultsAreNotAModification)
{
    table->OnNewRecord = [](Dataset& ds) {
        ds.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Erie"));
    };
    table->Open();
    // Starts from Cy, so that a Cancel which fell back to the first record would show as Id 1
    // instead of 3.
    table->Last();
    table->Insert();
    EXPECT_EQ(F("City")->AsString(), QStringLiteral("Erie"));
    // City was set by the hook, yet the record counts as untouched until something else changes
    // it.
    EXPECT_FALSE(table->Modified());
    table->Cancel();
    EXPECT_EQ(F("Id")->AsInteger(), 3);
    EXPECT_EQ(table->RecordCount(), 3);
}

TEST_F(DatasetTest, CalculatedFieldsFollowTheRecordAndItsEdits)
{
    // Calculated fields are added while the table is closed and filled by OnCalcFields, which runs
    // in a state of its own that permits writing them.
    Field* label = table->AddCalcField(QStringLiteral("Label"), ftString, 40);
    Field* twice = table->AddCalcField(QStringLiteral("Twice"), ftCurrency);
    table->OnCalcFields = [&](Dataset& ds) {
        EXPECT_EQ(ds.State(), dsCalcFields);
        label->SetAsString(ds.FieldByName(QStringLiteral("Name"))->AsString() + QStringLiteral("/") +
                           ds.FieldByName(QStringLiteral("City"))->AsString());
        twice->SetAsCurrency(ds.FieldByName(QStringLiteral("Amount"))->AsCurrency() * 2);
    };
    table->Open();
    // Five stored columns plus the two calculated ones: adding a calculated field does not hide
    // the table's own, whereas AddField narrows the table to the declared fields.
    EXPECT_EQ(table->FieldCount(), 7);
    EXPECT_EQ(label->AsString(), QStringLiteral("Ann/York"));
    // Ann's raw 100000 is 10.0000, doubled to 20.
    EXPECT_EQ(twice->AsCurrency(), kyx::Currency::fromWhole(20));
    table->Next();
    EXPECT_EQ(label->AsString(), QStringLiteral("Bob/Erie"));
    table->Edit();
    F("City")->SetAsString(QStringLiteral("Media"));
    // The label is worked out again as soon as City changes, before anything is posted.
    EXPECT_EQ(label->AsString(), QStringLiteral("Bob/Media"));
    table->Post();
    EXPECT_EQ(label->AsString(), QStringLiteral("Bob/Media"));
    EXPECT_THROW(label->SetAsString(QStringLiteral("x")), NotEditingError); // only while editing
}

TEST_F(DatasetTest, TextHooksSeeTheStoredValueAndServeDisplayAndEditText)
{
    // A stand-in for the field cipher: the table keeps the text reversed.
    const auto reversed = [](QString s) {
        std::reverse(s.begin(), s.end());
        return s;
    };
    // Declared fields replace the table's own list and set its order, so Name now precedes Id and
    // the other columns are absent.
    Field* name = table->AddField(QStringLiteral("Name"));
    table->AddField(QStringLiteral("Id"));
    // AsString and SetAsString go straight to the stored value and do not call the hooks, so the
    // hooks can use them without calling themselves.
    name->OnGetText = [&](Field& f, QString& text, bool) { text = reversed(f.AsString()); };
    name->OnSetText = [&](Field& f, const QString& text) { f.SetAsString(reversed(text)); };
    table->Open();
    EXPECT_EQ(table->GetFieldNames(), (QStringList{QStringLiteral("Name"), QStringLiteral("Id")}));
    EXPECT_EQ(name->AsString(), QStringLiteral("Ann"));
    EXPECT_EQ(name->DisplayText(), QStringLiteral("nnA"));
    table->Edit();
    // SetText passes through OnSetText: "Anna" is stored as "annA", and Text turns it round again.
    name->SetText(QStringLiteral("Anna"));
    EXPECT_EQ(name->AsString(), QStringLiteral("annA"));
    EXPECT_EQ(name->Text(), QStringLiteral("Anna"));
    table->Post();
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Name from People where Id = 1")).toString(),
              QStringLiteral("annA"));
    table->Close();
    table->Open(); // declared fields keep their hooks across Close
    // The field pointer taken before the first Open is still good after reopening.
    EXPECT_EQ(name->DisplayText(), QStringLiteral("Anna"));
}

TEST_F(DatasetTest, DeclaringAFieldTheTableLacksFailsTheOpen)
{
    table->AddField(QStringLiteral("Missing"));
    // The declaration itself is accepted; the missing column is noticed at Open, which leaves the
    // table closed.
    EXPECT_THROW(table->Open(), MissingFieldError);
    EXPECT_FALSE(table->Active());
}

// A dataset made without a session has nothing to open on, also while the fixture's session is open and holds
// the very table: it says so instead of reading another session's databases.
TEST_F(DatasetTest, ADatasetMadeWithoutASessionReportsThatOnOpen)
{
    Table orphanTable(nullptr, Session::dbData, QStringLiteral("People"));
    Query orphanQuery(nullptr, Session::dbData, QStringLiteral("select * from People"));
    // The element type is spelled out because pointers to a Table and a Query have no common type
    // the compiler would deduce.
    for (Dataset* orphan : std::initializer_list<Dataset*>{&orphanTable, &orphanQuery}) {
        SCOPED_TRACE(orphan->Name().toStdString());
        // Caught by hand because the kind and the message are checked, not just the exception's
        // type.
        try {
            orphan->Open();
            ADD_FAILURE() << "opened without a session";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::InvalidOperation);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("no database session"))) << e.what();
        }
        EXPECT_FALSE(orphan->Active());
    }
}

// Disabling nests, so controls hear nothing until every DisableControls has its EnableControls;
// the missed changes then arrive as a summary.
TEST_F(DatasetTest, BoundControlsHearNothingWhileDisabledThenOneChange)
{
    DataSource source(table.get());
    QSignalSpy dataSpy(&source, &DataSource::dataChanged);
    QSignalSpy state(&source, &DataSource::stateChanged);
    QSignalSpy field(&source, &DataSource::fieldChanged);
    table->Open();
    EXPECT_EQ(state.count(), 1);
    dataSpy.clear();
    state.clear();
    table->Next();
    EXPECT_EQ(dataSpy.count(), 1);
    table->DisableControls();
    table->DisableControls();
    EXPECT_TRUE(table->ControlsDisabled());
    table->Next();
    table->Edit();
    F("City")->SetAsString(QStringLiteral("Media"));
    table->EnableControls();
    // One level is still disabled, so the single signal is the one from the Next made before
    // disabling.
    EXPECT_EQ(dataSpy.count() + state.count() + field.count(), 1);
    table->EnableControls();
    EXPECT_FALSE(table->ControlsDisabled());
    // The move, the edit and the field change arrive as one further dataChanged and one
    // stateChanged (into editing). No fieldChanged is made up for afterwards, as the count below
    // shows.
    EXPECT_EQ(dataSpy.count(), 2);
    EXPECT_EQ(state.count(), 1);
    F("City")->SetAsString(QStringLiteral("Erie"));
    ASSERT_EQ(field.count(), 1);
    // With controls enabled again, a field change is reported by itself and names the field.
    EXPECT_EQ(field.at(0).at(0).value<Field*>(), F("City"));
}

TEST_F(DatasetTest, ControlsWriteBackTheirEditsBeforeThePost)
{
    DataSource source(table.get());
    QObject::connect(&source, &DataSource::updateData, [&] {
        // Keeps the handler from writing when the table is not being edited.
        if (table->State() == dsEdit)
            F("City")->SetAsString(QStringLiteral("Typed"));
    });
    table->Open();
    table->Edit();
    // Nothing was changed since Edit, so "Typed" can reach the database only if Post asks the
    // controls for their edits before it writes the record.
    table->Post();
    EXPECT_EQ(session->SelectValue(QStringLiteral("select City from People where Id = 1")).toString(),
              QStringLiteral("Typed"));
}

TEST_F(DatasetTest, OnFilterRecordAndTheFilterExpressionBothApplyWhileFiltered)
{
    table->OnFilterRecord = [](Dataset& ds, bool& accept) {
        EXPECT_EQ(ds.State(), dsFilter);
        accept = ds.FieldByName(QStringLiteral("City"))->AsString() == QLatin1String("York");
    };
    table->Open();
    // The hook is set but has no effect until SetFiltered(true).
    EXPECT_EQ(table->RecordCount(), 3);
    table->SetFiltered(true);
    EXPECT_EQ(table->RecordCount(), 2);
    // The hook leaves Ann and Cy (York). The expression compares money values, so Ann's 10.0000
    // passes and Cy's 0.0001 does not; Bob's 2.5 would pass but fails the hook.
    table->SetFilter(QStringLiteral("Amount > 1"));
    EXPECT_EQ(table->RecordCount(), 1);
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("Ann"));
    // The rejected expression does not displace the previous one: with no expression the count
    // after reopening would be 2, not 1.
    EXPECT_THROW(table->SetFilter(QStringLiteral("Amount >")), FilterSyntaxError);
    table->Close();
    table->Open(); // the filter state is kept across Close and Open
    EXPECT_EQ(table->RecordCount(), 1);
}

TEST_F(DatasetTest, FieldsConvertAndGuardTheirValues)
{
    table->Open();
    table->Edit();
    Field* amount = F("Amount");
    // OldValue holds the amount from before the edit.
    EXPECT_EQ(amount->OldValue().value<kyx::Currency>(), kyx::Currency::fromWhole(10));
    amount->SetAsString(QStringLiteral("19.99"));
    EXPECT_EQ(amount->AsCurrency(), kyx::Currency::fromCents(1999));
    // Rounded, not cut off: 19.99 gives 20.
    EXPECT_EQ(amount->AsInteger(), 20);
    EXPECT_EQ(amount->DisplayText(), QStringLiteral("$19.99"));
    // Text is the form for editing and leaves out the currency sign that DisplayText adds.
    EXPECT_EQ(amount->Text(), QStringLiteral("19.99"));
    EXPECT_FALSE(F("Born")->AsDate().isValid()); // no date yet
    F("Born")->SetAsDate(QDate(1990, 2, 3));
    EXPECT_EQ(F("Born")->AsString(), QStringLiteral("02/03/1990"));
    EXPECT_EQ(F("Born")->AsDate(), QDate(1990, 2, 3));
    EXPECT_EQ(F("Born")->AsDateTime(), QDateTime(QDate(1990, 2, 3), QTime(0, 0)));
    F("City")->SetAsBoolean(true);
    // A text field keeps a boolean as "T", which AsBoolean reads back but AsInteger refuses as no
    // number.
    EXPECT_EQ(F("City")->AsString(), QStringLiteral("T"));
    EXPECT_TRUE(F("City")->AsBoolean());
    EXPECT_THROW(F("City")->AsInteger(), InvalidValueError);
    // A text as wide as its column is kept whole; a wider one is refused and the field keeps what it held.
    const QString twenty = QStringLiteral("A name of twenty chr");
    F("Name")->SetAsString(twenty);
    EXPECT_EQ(F("Name")->AsString(), twenty);
    EXPECT_THROW(F("Name")->SetAsString(QStringLiteral("A name longer than twenty characters")), InvalidValueError);
    EXPECT_EQ(F("Name")->AsString(), twenty);
    // The validator already sees the new value in the field; when it throws, the field returns to
    // the earlier one.
    F("Name")->OnValidate = [](Field& f) {
        if (f.AsString() == QLatin1String("Bad"))
            throw InvalidValueError(QStringLiteral("refused"));
    };
    EXPECT_THROW(F("Name")->SetAsString(QStringLiteral("Bad")), InvalidValueError);
    EXPECT_EQ(F("Name")->AsString(), twenty);
    F("Name")->SetReadOnly(true);
    // Read-only also bars clearing, even while the table is being edited.
    EXPECT_THROW(F("Name")->Clear(), DbError);
    table->Post();
    // The database holds the date in ISO form, whatever form AsString shows.
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Born from People where Id = 1")).toString(),
              QStringLiteral("1990-02-03"));
    // Raw amounts with four decimals: Ann's 19.99 is 199900, Bob's and Cy's are unchanged, 224901
    // in all.
    EXPECT_EQ(session->SelectValue(QStringLiteral("select sum(Amount) from People")).toLongLong(), 199900 + 25000 + 1);
}

} // namespace
