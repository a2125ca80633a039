/*
 * Turns the text of a licence scan into card fields and judges whether the result can be used.
 * BuildCard cleans each line and writes its value through the member pointer fieldOf finds; its
 * return value is what Acceptable takes as headerFound. The card is not reset first, so a caller
 * passes a fresh one or keeps old values wherever the scan is silent. CardDateToMDY relies on
 * IsCanadian, so country and state must be filled before dates are converted.
 */
#include "screens/rules/LicenceBarcode.h"

#include <QRegularExpression>
#include <QStringList>

namespace licence
{
namespace
{

// The scanner sends record and group separators (and CR/LF) between elements; blanks of any kind are dropped
// from both ends of a line.
QString cleanLine(QString line)
{
    // Control characters become blanks instead of vanishing, so trimmed() takes them off the ends
    // while one inside a value still separates its parts.
    for (QChar& c : line)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return line.trimmed();
}

QString* fieldOf(TLicenceCard& card, const QString& id)
{
    // The result points into the caller's card, so it is valid only as long as that card; null
    // means the identifier is not in the table.
    struct Element {
        const char* id;
        QString TLicenceCard::*field;
    };
    // DAQ stands on the header line on most cards, but some print it on a line of its own.
    static const Element elements[] = {
        {"DAQ", &TLicenceCard::ID},        {"DAC", &TLicenceCard::FName},     {"DAD", &TLicenceCard::MName},     {"DCS", &TLicenceCard::LName},
        {"DCU", &TLicenceCard::NSuffix},   {"DCT", &TLicenceCard::GivenName}, {"DBB", &TLicenceCard::BirthDate},
        {"DBD", &TLicenceCard::IssueDate}, {"DBA", &TLicenceCard::ExpDate},   {"DAG", &TLicenceCard::Addr1},
        {"DAH", &TLicenceCard::Addr2},     {"DAI", &TLicenceCard::City},      {"DAJ", &TLicenceCard::State},
        {"DAK", &TLicenceCard::Zip},       {"DBC", &TLicenceCard::Sex},       {"DAY", &TLicenceCard::EyeColor},
        {"DAU", &TLicenceCard::Height},    {"DAW", &TLicenceCard::Weight},    {"DCG", &TLicenceCard::Country},
    };
    for (const Element& e : elements)
        if (id == QLatin1String(e.id))
            return &(card.*e.field);
    return nullptr;
}

} // namespace

bool IsScanned(const QString& text)
{
    return text.contains(QLatin1Char('@'));
}

bool BuildCard(const QString& text, TLicenceCard& card)
{
    bool header = false;
    // A CR/LF pair yields an empty line in between, which matches no identifier and is skipped.
    static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    for (const QString& raw : text.split(breaks)) {
        const QString line = cleanLine(raw);
        if (line.startsWith(QLatin1String("ANSI"))) {
            header = true;
            // Position 5 is just past "ANSI" and one separator: "ANSI 123456DL00" gives the header
            // "123456". Without "DL" the length -1 takes the rest of the line.
            const qsizetype dl = line.indexOf(QLatin1String("DL"), 5);
            card.Header = line.mid(5, dl < 0 ? -1 : dl - 5);
            const qsizetype daq = line.indexOf(QLatin1String("DAQ"));
            if (daq >= 0)
                card.ID = line.mid(daq + 3).trimmed();
            continue;
        }
        // "DCSSMITH" splits into "DCS" and "SMITH", so LName becomes "SMITH".
        if (QString* field = fieldOf(card, line.left(3)))
            *field = line.mid(3).trimmed();
    }
    return header;
}

bool Acceptable(bool headerFound, const TLicenceCard& card)
{
    return headerFound && !card.ID.isEmpty() && !card.LName.isEmpty();
}

bool IsCanadian(const TLicenceCard& card)
{
    // A country element decides alone; the state is looked at only when the card gives none.
    if (!card.Country.isEmpty())
        return card.Country.trimmed().toUpper() == QLatin1String("CAN");
    static const QStringList provinces = {QStringLiteral("AB"), QStringLiteral("BC"), QStringLiteral("MB"),
                                          QStringLiteral("NB"), QStringLiteral("NL"), QStringLiteral("NS"),
                                          QStringLiteral("NT"), QStringLiteral("NU"), QStringLiteral("ON"),
                                          QStringLiteral("PE"), QStringLiteral("QC"), QStringLiteral("SK"),
                                          QStringLiteral("YT")};
    return provinces.contains(card.State.trimmed().toUpper());
}

QString CardDateToMDY(const TLicenceCard& card, const QString& cardDate)
{
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    const QString date = cardDate.trimmed();
    if (!eightDigits.match(date).hasMatch() || !IsCanadian(card))
        return date;
    // "19850214" becomes "0214" + "1985", that is "02141985".
    return date.mid(4, 4) + date.left(4);
}

} // namespace licence
