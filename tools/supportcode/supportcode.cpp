// The support side of the access code of the day: prints the code for an installation's support key.
// Usage: supportcode <key-hex> [yyyy-MM-dd] [standard|QWZJ|CA]
#include "admin/session/AccessCode.h"

#include <QCoreApplication>
#include <QTextStream>

// Turns the hex key, day and variant given as arguments into one code on stdout. Messages go to
// stderr, with exit status 2 for a missing key and 1 when no code results.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << "usage: supportcode <key-hex> [yyyy-MM-dd] [standard|QWZJ|CA]\n";
        return 2;
    }
    const QByteArray key = SupportKeyFromHex(args.at(1));
    // Without a date this is the machine's local day, so the result depends on its clock and time
    // zone.
    const QDate day =
        args.size() > 2 ? QDate::fromString(args.at(2), QStringLiteral("yyyy-MM-dd")) : QDate::currentDate();
    const QString kind = args.size() > 3 ? args.at(3) : QStringLiteral("standard");
    // Case is ignored, and an unrecognised word silently selects Standard.
    const TAccessVariant variant = kind.compare(u"CA", Qt::CaseInsensitive) == 0     ? TAccessVariant::CA
                                   : kind.compare(u"QWZJ", Qt::CaseInsensitive) == 0 ? TAccessVariant::Alternate
                                                                                     : TAccessVariant::Standard;
    const std::optional<quint32> code = AccessCodeOfDay(key, day, variant);
    if (!code) {
        err << "no code: the key must be at least 16 bytes of hex and the date yyyy-MM-dd\n";
        return 1;
    }
    // Pads with leading zeros to eight digits: 1234 prints as 00001234.
    out << QStringLiteral("%1").arg(*code, 8, 10, QLatin1Char('0')) << '\n';
    return 0;
}
