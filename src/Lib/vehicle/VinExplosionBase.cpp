/*
 * Finds a vehicle's full model name by two look-ups in fixed-column text tables, and supplies the
 * weight conversion and table folder. The make code leads to a four-character code in the first
 * table; that code, with vehicle type, series and model, forms the key to the second, whose line
 * holds the name.
 */
#include "Lib/vehicle/VinExplosionBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace
{

// The first line of the table that begins with key; empty when there is none. Every line is examined, the
// last one too; reading stops at the first empty line, as the tables end there.
QString FirstLineWith(const QString& path, const QString& key)
{
    QFile file(path);
    // Every line starts with an empty key, so one would match the first line of the table.
    if (key.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        QString line = QString::fromLatin1(file.readLine());
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        if (line.startsWith(key))
            return line;
    }
    return {};
}

} // namespace

QString DefaultModelNamePath()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("Polk"));
}

// Text such as "", "-1" or "65536" gives otherwise, so an oversized weight never wraps round to a
// small one.
quint16 WeightOf(const QString& text, quint16 otherwise)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 && value <= 65535 ? quint16(value) : otherwise;
}

void TVINExplosionBase::ReadFullModel(const QString& makeCode, const QString& vehType, const QString& series,
                                      const QString& model)
{
    const QDir dir(ModelNamePath);
    // Padding or cutting to five characters makes the whole make column count: "AB" becomes "AB"
    // and three blanks, and so cannot match "ABC".
    const QString makeLine =
        FirstLineWith(dir.filePath(QStringLiteral("SPELL2ND.2ND")), makeCode.leftJustified(5, u' ', true));
    if (makeLine.isEmpty())
        return;
    const QString code = makeLine.mid(5, 4);
    QString key = vehType + code;
    // Motorcycles skip the series, trucks use series and model, other types the series alone. A
    // full truck key is 1 + 4 + 3 + 3 = 11 characters, which is why the name starts at index 11.
    if (vehType == QLatin1String("M"))
        key += model;
    else {
        key += series;
        if (vehType == QLatin1String("T"))
            key += model;
    }
    const QString line = FirstLineWith(dir.filePath(QStringLiteral("SPELL.TAB")), key);
    if (line.isEmpty()) {
        FullModel.clear();
        return;
    }
    QString name = line.mid(11, 27);
    // Separators go first, then the first blank ends the name: "F-150 PICKUP" becomes "F150".
    name.remove(u'-').remove(u'/').remove(u'\\');
    const qsizetype blank = name.indexOf(u' ');
    FullModel = blank < 0 ? name : name.left(blank);
}
