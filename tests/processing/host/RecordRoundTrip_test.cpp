// Every date and amount column of the registration and inquiry records through a whole exchange with a host that
// answers literal record texts: what the record carries out, what an answer brings into an empty column, and
// that a value the host answers as it went out comes back as the same stored value. The positions and wire texts
// below are written from the record layouts, not taken from the codec.
#include "ScriptedProcess.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace
{

enum Kind { Date, Cents, Units, BirthDate };

struct Column {
    const char* name;
    int section;
    int field;
    Kind kind;
};

// The registration record's date and amount columns.
const Column kTitleColumns[] = {
    {"DMVDate", 1, 8, Date},          {"EFTDate", 1, 13, Date},        {"EFTAmount", 1, 14, Cents},
    {"MultiDate", 1, 15, Date},       {"RegCertFee", 1, 16, Cents},    {"Own1MiddleName", 2, 3, BirthDate},
    {"Own2MiddleName", 2, 8, BirthDate}, {"OwnA2Suffix", 2, 35, Cents}, {"OwnLocZIP", 2, 40, Cents},
    {"Lien1Date", 3, 9, Date},        {"Lien2Date", 3, 17, Date},      {"Lien1Amount", 3, 19, Cents},
    {"Lien2Amount", 3, 21, Cents},    {"InsEffDate", 4, 13, Date},     {"InsExpDate", 4, 14, Date},
    {"TradeAmount", 5, 15, Cents},    {"Warranty", 5, 20, Cents},      {"LuxuryTax", 5, 21, Cents},
    {"DockTax", 5, 22, Cents},        {"LocalTax", 5, 23, Cents},      {"ExtraTax", 5, 24, Cents},
    {"EmisInspDate", 6, 23, Date},    {"EmisInsExpDate", 6, 27, Date}, {"SafetyInspDate", 6, 30, Date},
    {"PlateIssueDate", 7, 1, Date},   {"PlateExpDate", 7, 2, Date},    {"TitleFee", 7, 11, Units},
    {"RegFee", 7, 12, Cents},         {"MultiExpDate", 7, 15, Date},   {"TransferFee", 7, 16, Cents},
    {"LienFee", 7, 17, Cents},        {"NotaryDate", 7, 20, Date},     {"Fee1", 7, 24, Cents},
    {"Fee2", 7, 25, Cents},           {"Fee3", 7, 26, Cents},          {"Fee4", 7, 27, Cents},
    {"Fee5", 7, 28, Cents},           {"Fee6", 7, 29, Cents},
};

// The inquiry record's date and amount columns.
const Column kInquiryColumns[] = {
    {"DMVDate", 1, 8, Date},       {"EFTDate", 1, 13, Date},     {"EFTAmt", 1, 14, Cents},
    {"MiscProcDate", 1, 15, Date}, {"TitleDate", 4, 2, Date},    {"TitleChgDate", 4, 3, Date},
    {"LicenseDate", 4, 5, Date},   {"Tax", 4, 9, Cents},         {"ExpDate", 4, 19, Date},
    {"EmisDate", 4, 25, Date},     {"Lien1Date", 6, 1, Date},    {"Lien2Date", 6, 5, Date},
    {"Lien3Date", 6, 9, Date},     {"Lien4Date", 6, 22, Date},   {"Lien1Amt", 6, 27, Cents},
    {"Lien2Amt", 6, 28, Cents},    {"Lien3Amt", 6, 29, Cents},   {"Lien4Amt", 6, 30, Cents},
};

// A stored value and the text the record carries for it.
struct Value {
    const char* stored;
    const char* wire;
};

// Round trip: empty, boundary and odd values. A value the wire cannot carry (no amount below a cent or below zero,
// no zero amount, no zero date) goes out empty and stays as it was when the host answers it so.
const QList<Value> kRoundTrip[] = {
    /* Date */ {{"", ""}, {"2026-11-01", "20261101"}, {"2000-02-29", "20000229"}, {"1900-01-01", "19000101"},
                {"9999-12-31", "99991231"}, {"1899-12-30", ""}},
    /* Cents */ {{"", ""}, {"0", ""}, {"0.01", "1"}, {"539.7", "53970"}, {"99999999.99", "9999999999"}, {"-5", ""},
                 {"12.345", "1234"}},
    /* Units */ {{"", ""}, {"0", ""}, {"15", "15"}, {"12.5", "12"}, {"13.5", "14"}, {"-3", ""}},
    /* BirthDate */ {{"", ""}, {"01/15/1980", "19800115"}, {"02/29/2000", "20000229"}, {"19800115", "19800115"}},
};

// What an answer brings into an empty column.
const QList<Value> kIncoming[] = {
    /* Date */ {{"2026-11-01", "20261101"}, {"2026-11-01", "261101"}, {"", "00000000"}, {"", "2026131"}},
    /* Cents */ {{"539.7", "53970"}, {"0.01", "1"}, {"0", "0"}, {"0", "12A"}},
    /* Units */ {{"15", "15"}, {"0", "0"}},
    /* BirthDate */ {{"01/15/1980", "19800115"}, {"", "1980011"}},
};

// The value of a kind for case i (the last one again past the end).
const Value& valueOf(const QList<Value>* table, Kind kind, qsizetype i)
{
    const QList<Value>& values = table[kind];
    return values[std::min(i, values.size() - 1)];
}

qsizetype casesOf(const QList<Value>* table)
{
    qsizetype n = 0;
    for (Kind k : {Date, Cents, Units, BirthDate})
        n = std::max(n, table[k].size());
    return n;
}

class RecordRoundTripTest : public kyxtest::ScriptedProcessTest
{
protected:
    QString column(db::Dataset& d, const char* name)
    {
        return TDatasetFields(d).editText(QString::fromLatin1(name));
    }
    void setColumns(db::Dataset& d, std::span<const Column> columns, const QList<Value>* table, qsizetype i)
    {
        d.Edit();
        for (const Column& c : columns)
            TDatasetFields(d).setEditText(QString::fromLatin1(c.name), QString::fromLatin1(valueOf(table, c.kind, i).stored));
        d.Post();
    }

    // A registration answer accepted ("0") with the given fields.
    static QByteArray titleAnswer(QList<kyxtest::WireField> fields)
    {
        fields << kyxtest::WireField{1, 1, QStringLiteral("PA01")} << kyxtest::WireField{1, 6, QStringLiteral("PRLM")}
               << kyxtest::WireField{1, 7, QStringLiteral("0")} << kyxtest::WireField{5, 3, QStringLiteral("10000001")};
        return kyxtest::recordText(fields);
    }
    static QByteArray inquiryAnswer(QList<kyxtest::WireField> fields)
    {
        fields << kyxtest::WireField{1, 1, QStringLiteral("PA02")} << kyxtest::WireField{1, 6, QStringLiteral("TINQ")}
               << kyxtest::WireField{1, 7, QStringLiteral("0")} << kyxtest::WireField{3, 1, QStringLiteral("R0000001")};
        return kyxtest::recordText(fields);
    }

    db::Dataset& openInquiry()
    {
        db::Dataset& inq = *process->tblInq;
        inq.Open();
        inq.Append();
        const std::pair<const char*, const char*> values[] = {
            {"Reference", "R0000001"}, {"TranType", "TINQ"},    {"StateCode", "PA02"},
            {"CompCode", "DEMO01"},    {"BatchSeq", "M"},       {"VINReq", "1HGCM82633A004352"},
        };
        for (const auto& [name, value] : values)
            inq.FieldByName(QString::fromLatin1(name))->SetAsString(QString::fromLatin1(value));
        inq.Post();
        return inq;
    }

    // Row -> record -> an answer carrying the same texts -> row, case by case, for one record kind.
    void roundTrip(db::Dataset& d, TRecordType type, std::span<const Column> columns)
    {
        const bool title = type == rtTitle;
        kyxtest::ScriptedHost scripted([&](const QByteArray& sent) {
            QList<kyxtest::WireField> fields;
            for (const Column& c : columns)
                fields << kyxtest::WireField{c.section, c.field, kyxtest::wireField(sent, c.section, c.field)};
            return title ? titleAnswer(fields) : inquiryAnswer(fields);
        });
        useHost(scripted);
        for (qsizetype i = 0; i < casesOf(kRoundTrip); ++i) {
            setColumns(d, columns, kRoundTrip, i);
            QStringList messages;
            ASSERT_EQ(process->execTransmit(d, type, messages), TTransmitResult::Accepted) << messages.join(u'\n').toStdString();
            const QByteArray sent = scripted.received().value(i);
            for (const Column& c : columns) {
                const Value& v = valueOf(kRoundTrip, c.kind, i);
                EXPECT_EQ(kyxtest::wireField(sent, c.section, c.field), QLatin1String(v.wire)) << c.name << " out: " << v.stored;
                EXPECT_EQ(column(d, c.name), QLatin1String(v.stored)) << c.name << " back: " << v.stored;
            }
        }
    }

    // An answer fills columns the clerk left empty.
    void incoming(db::Dataset& d, TRecordType type, std::span<const Column> columns)
    {
        QByteArrayList answers;
        for (qsizetype i = 0; i < casesOf(kIncoming); ++i) {
            QList<kyxtest::WireField> fields;
            for (const Column& c : columns)
                fields << kyxtest::WireField{c.section, c.field, QLatin1String(valueOf(kIncoming, c.kind, i).wire)};
            answers << (type == rtTitle ? titleAnswer(fields) : inquiryAnswer(fields));
        }
        kyxtest::ScriptedHost scripted(answers);
        useHost(scripted);
        for (qsizetype i = 0; i < casesOf(kIncoming); ++i) {
            setColumns(d, columns, kRoundTrip, 0); // every column empty
            QStringList messages;
            ASSERT_EQ(process->execTransmit(d, type, messages), TTransmitResult::Accepted) << messages.join(u'\n').toStdString();
            for (const Column& c : columns) {
                const Value& v = valueOf(kIncoming, c.kind, i);
                EXPECT_EQ(column(d, c.name), QLatin1String(v.stored)) << c.name << " in: " << v.wire;
            }
        }
    }
};

TEST_F(RecordRoundTripTest, RegistrationDatesAndAmountsComeBackAsTheyWent)
{
    addDeal(QStringLiteral("1HGCM82633A004352"));
    roundTrip(row(), rtTitle, kTitleColumns);
}

TEST_F(RecordRoundTripTest, RegistrationAnswerFillsEmptyDateAndAmountColumns)
{
    addDeal(QStringLiteral("1HGCM82633A004352"));
    incoming(row(), rtTitle, kTitleColumns);
}

TEST_F(RecordRoundTripTest, InquiryDatesAndAmountsComeBackAsTheyWent)
{
    roundTrip(openInquiry(), rtInquiry, kInquiryColumns);
}

TEST_F(RecordRoundTripTest, InquiryAnswerFillsEmptyDateAndAmountColumns)
{
    incoming(openInquiry(), rtInquiry, kInquiryColumns);
}

// A deal with every text column at its full width travels whole and comes back unchanged, but for what every send
// sets (version, dealer, clerk, cleared result and inspection codes) and the answer's result code.
TEST_F(RecordRoundTripTest, DealAtFullWidthComesBackUnchanged)
{
    addDeal(QStringLiteral("1HGCM82633A004352"));
    db::Dataset& d = row();
    const QStringList setBySend{QStringLiteral("Version"), QStringLiteral("Dealer"), QStringLiteral("UserId"),
                                QStringLiteral("TransStat"), QStringLiteral("SafetyInspCode")};
    d.Edit();
    int n = 0;
    for (db::Field* f : d.FieldList()) {
        const QString name = f->FieldName();
        if (f->Calculated() || TDatasetFields::kindOf(*f) != TFieldKind::Text || setBySend.contains(name, Qt::CaseInsensitive))
            continue;
        // Letters only: a blank or "*" at a split field's edge is a marker of its own, tested elsewhere.
        const QChar letter(u'A' + (n++ % 26));
        f->SetAsString(QString(f->Size(), letter));
    }
    // The keys and marks the run relies on keep their meaning.
    for (const auto& [name, value] : {std::pair{"Control", "10000001"}, std::pair{"StateCode", "PA01"},
                                      std::pair{"TransType", "PRLM"}, std::pair{"PlateTagCode", "TR"},
                                      std::pair{"OwnLocState", "XY"}})
        d.FieldByName(QString::fromLatin1(name))->SetAsString(QString::fromLatin1(value));
    d.Post();
    const auto before = kyxtest::columnsButMessages(d);
    kyxtest::ScriptedHost scripted([](const QByteArray& sent) {
        // The host accepts and repeats the record: its result code is field 7 of section 1.
        QList<QByteArray> parts = sent.split('$');
        parts[6] = "0";
        return parts.join('$');
    });
    useHost(scripted);
    QStringList messages;
    ASSERT_EQ(process->execTransmit(d, rtTitle, messages), TTransmitResult::Accepted) << messages.join(u'\n').toStdString();
    ASSERT_EQ(scripted.received().size(), 1);
    const QByteArray sent = scripted.received()[0];
    EXPECT_EQ(kyxtest::wireField(sent, 4, 11).size(), 30) << "the insurer's first part";
    EXPECT_EQ(kyxtest::wireField(sent, 4, 15).size(), 5) << "the rest of the insurer's 35 characters";
    auto after = kyxtest::columnsButMessages(d);
    auto expected = before;
    for (auto* values : {&after, &expected}) {
        for (auto it = values->begin(); it != values->end();)
            it = setBySend.contains(it.key(), Qt::CaseInsensitive) ? values->erase(it) : std::next(it);
    }
    EXPECT_EQ(after, expected);
}

} // namespace
