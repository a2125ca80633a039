#include "framework/gui/EditMaskText.h"

#include <QStringList>

namespace
{

// Characters that Qt reads as mask letters; a literal of the system's mask that is one of them is escaped.
bool IsQtMaskLetter(QChar c)
{
    static const QString letters = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\");
    return letters.contains(c);
}

// The Qt letter for a letter of the system's notation; a null QChar when it is a literal there.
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

struct MaskParts {
    QString Mask;
    bool Save = true;
    QChar Blank = u'_';
};

MaskParts Split(const QString& mask)
{
    MaskParts parts;
    // The mask ends at the first ";" that is not escaped; "save" and "blank" follow.
    int end = -1;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (mask.at(i) == u';') {
            end = i;
            break;
        }
    }
    if (end < 0) {
        parts.Mask = mask;
        return parts;
    }
    parts.Mask = mask.left(end);
    const QStringList rest = mask.mid(end + 1).split(u';');
    if (!rest.isEmpty() && !rest.at(0).isEmpty())
        parts.Save = rest.at(0) != QStringLiteral("0");
    if (rest.size() > 1 && !rest.at(1).isEmpty())
        parts.Blank = rest.at(1).at(0);
    return parts;
}

// Walks the mask positions: for each, whether it is a literal and which character.
template <class Visit> void WalkMask(const QString& mask, Visit visit)
{
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'!' || c == u'>' || c == u'<')
            continue; // case switches and the trim mark take no position
        if (c == u'\\' && i + 1 < mask.size()) {
            visit(true, mask.at(++i));
        } else if (c == u'_') {
            visit(true, QChar(u' '));
        } else {
            visit(QtLetter(c).isNull(), c);
        }
    }
}

} // namespace

TQtEditMask EditMaskToQt(const QString& mask)
{
    TQtEditMask result;
    if (mask.isEmpty())
        return result;
    const MaskParts parts = Split(mask);
    result.SaveLiterals = parts.Save;
    result.Blank = parts.Blank;
    QString qt;
    for (int i = 0; i < parts.Mask.size(); ++i) {
        const QChar c = parts.Mask.at(i);
        if (c == u'!')
            continue; // trims leading blanks there; in Qt "!" would mean something else
        if (c == u'<' && i + 1 < parts.Mask.size() && parts.Mask.at(i + 1) == u'>') {
            qt += u'!';
            ++i;
        } else if (c == u'>' || c == u'<') {
            qt += c;
        } else if (c == u'\\' && i + 1 < parts.Mask.size()) {
            const QChar literal = parts.Mask.at(++i);
            if (IsQtMaskLetter(literal))
                qt += u'\\';
            qt += literal;
        } else if (c == u'_') {
            qt += u' ';
        } else if (const QChar letter = QtLetter(c); !letter.isNull()) {
            qt += letter;
        } else {
            if (IsQtMaskLetter(c))
                qt += u'\\';
            qt += c;
        }
    }
    result.InputMask = qt + u';' + parts.Blank;
    return result;
}

QString MaskedValue(const QString& displayText, const QString& systemMask)
{
    if (systemMask.isEmpty())
        return displayText;
    const MaskParts parts = Split(systemMask);
    QString value;
    int pos = 0;
    WalkMask(parts.Mask, [&](bool literal, QChar) {
        if (pos >= displayText.size())
            return;
        const QChar c = displayText.at(pos++);
        if (literal && !parts.Save)
            return;
        if (!literal && c == parts.Blank)
            return;
        value += c;
    });
    return value;
}
