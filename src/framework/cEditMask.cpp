#include "framework/cEditMask.h"

#include <QStringList>

// =============================================================================================
// The edit-mask table: characters of the system's mask notation -> Qt's inputMask.
//
//   system    meaning                              Qt
//   0         digit, required                      9
//   9         digit, optional                      0
//   #         digit or sign, optional              #
//   L         letter, required                     A
//   l         letter, optional                     a
//   A         letter or digit, required            N
//   a         letter or digit, optional            n
//   C         any character, required              X
//   c         any character, optional              x
//   >         following characters upper case      >
//   <         following characters lower case      <
//   <>        no case conversion                   !
//   \x        x is a literal                       \x
//   _         a blank literal                      (blank)
//   !         optional characters as leading       (dropped: Qt has no such mode)
//             blanks
//   :  /      time and date separators             : /  (literals)
//   other     a literal                            the character, escaped with \ when it is
//                                                  one of Qt's mask characters
//
// The fields after the mask: ";0" stores the value without literals (SaveLiterals false), ";1"
// or nothing with them; the last field is the blank character (default "_").
// =============================================================================================
namespace
{

// Characters that Qt reads as mask characters; a literal of the system's mask that is one of them is escaped.
bool IsQtMaskChar(QChar c)
{
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    return meta.contains(c);
}

// The Qt letter for an input position of the system's notation; a null QChar when it is a literal there.
QChar QtLetter(QChar c)
{
    switch (c.unicode()) {
    case '0':
        return u'9';
    case '9':
        return u'0';
    case 'L':
        return u'A';
    case 'l':
        return u'a';
    case 'A':
        return u'N';
    case 'a':
        return u'n';
    case 'C':
        return u'X';
    case 'c':
        return u'x';
    case '#':
        return u'#';
    default:
        return QChar();
    }
}

struct MaskFields {
    QString Body;
    bool Save = true;
    QChar Blank = u'_';
};

// Splits "mask;save;blank" at separators that are not escaped; a third ";" belongs to the blank field.
MaskFields SplitFields(const QString& mask)
{
    QStringList fields{QString()};
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\\' && i + 1 < mask.size()) {
            fields.last() += c;
            fields.last() += mask.at(++i);
        } else if (c == u';' && fields.size() < 3) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    MaskFields result;
    result.Body = fields.at(0);
    if (fields.size() > 1)
        result.Save = fields.at(1).trimmed() != QLatin1String("0");
    if (fields.size() > 2 && !fields.at(2).isEmpty())
        result.Blank = fields.at(2).at(0);
    return result;
}

// Walks the positions of a mask body: for each, whether it is a literal and which character the mask has.
template <class Visit> void WalkPositions(const QString& body, Visit visit)
{
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'!' || c == u'>' || c == u'<')
            continue; // case switches and the trim mark take no position
        if (c == u'\\' && i + 1 < body.size())
            visit(true, body.at(++i));
        else if (c == u'_')
            visit(true, QChar(u' '));
        else
            visit(QtLetter(c).isNull(), c);
    }
}

QString TranslateBody(const QString& body)
{
    QString qt;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'\\' && i + 1 < body.size()) {
            qt += u'\\';
            qt += body.at(++i);
        } else if (c == u'<' && i + 1 < body.size() && body.at(i + 1) == u'>') {
            qt += u'!';
            ++i;
        } else if (c == u'>' || c == u'<') {
            qt += c;
        } else if (c == u'!') {
            continue; // trims leading blanks there; in Qt "!" would mean something else
        } else if (c == u'_') {
            qt += u' ';
        } else if (const QChar letter = QtLetter(c); !letter.isNull()) {
            qt += letter;
        } else {
            if (IsQtMaskChar(c))
                qt += u'\\';
            qt += c;
        }
    }
    return qt;
}

} // namespace

TQtEditMask EditMaskToQt(const QString& mask)
{
    const MaskFields fields = SplitFields(mask);
    TQtEditMask result;
    result.SaveLiterals = fields.Save;
    result.Blank = fields.Blank;
    if (!fields.Body.isEmpty())
        result.InputMask = TranslateBody(fields.Body) + u';' + fields.Blank;
    return result;
}

QString MaskedValue(const QString& displayText, const QString& systemMask)
{
    if (systemMask.isEmpty())
        return displayText;
    const MaskFields fields = SplitFields(systemMask);
    QString value;
    qsizetype pos = 0;
    WalkPositions(fields.Body, [&](bool literal, QChar) {
        if (pos >= displayText.size())
            return;
        const QChar c = displayText.at(pos++);
        if (literal) {
            if (fields.Save)
                value += c;
        } else if (c != fields.Blank && c != u' ') {
            value += c; // Qt's input positions take no spaces: a space there is an empty position
        }
    });
    return value;
}
