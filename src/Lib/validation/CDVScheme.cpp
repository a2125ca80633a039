/*
 * Keeps the profile store in step with the profile name and builds the activity lines of the log.
 * Setting a name replaces the whole store, and the file is read at that moment, not on first use.
 * The formatter at the end is a plain function that walks the format once and hands out the
 * arguments in order.
 */
#include "Lib/validation/CDVScheme.h"

#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVFiles.h"

#include <QDir>

TCDVScheme::TCDVScheme(QObject* parent) : QObject(parent) {}

TCDVScheme::~TCDVScheme() = default;

void TCDVScheme::SetProfileName(const QString& name)
{
    // Setting the same name again does not reload the file; to read it anew, set the empty name
    // first.
    if (name == m_profileName)
        return;
    m_profileName = name;
    m_profile.reset();
    if (name.isEmpty())
        return;
    m_profile = std::make_unique<TCDVProfile>();
    const QString folder = CDVProgramFolder();
    QString path = CDVFindFile(folder, name);
    // When the search finds nothing, the plain path is still handed to LoadProfile, so a missing
    // file is reported like one that cannot be read.
    if (path.isEmpty())
        path = QDir(folder).filePath(name);
    QString error;
    if (!m_profile->LoadProfile(path, &error))
        LogCDVError(QStringLiteral("LoadProfile"), error);
}

QString TCDVScheme::FormatActivity(const QString& action, const QStringList& params) const
{
    // The parameters are joined into one argument, so they fill a single %s however many there
    // are.
    return CDVFormatText(ActivityFormat, {action, CDVJoinCommaText(params)});
}

namespace {

// Reads one "%[-][width][.precision]s" format item starting after the "%"; returns false
// when the text there is not one.
bool readSpec(const QString& format, qsizetype& pos, bool* left, int* width, int* precision)
{
    // `pos` moves only on success, so after a failure the caller can go on copying from the "%".
    // For "%-20s" the result is left alignment, width 20 and precision -1, which means no cut;
    // "%.s" gives precision 0 and cuts the text to nothing.
    qsizetype p = pos;
    *left = p < format.size() && format.at(p) == u'-';
    if (*left)
        ++p;
    *width = 0;
    while (p < format.size() && format.at(p).isDigit())
        *width = *width * 10 + format.at(p++).digitValue();
    *precision = -1;
    if (p < format.size() && format.at(p) == u'.') {
        *precision = 0;
        ++p;
        while (p < format.size() && format.at(p).isDigit())
            *precision = *precision * 10 + format.at(p++).digitValue();
    }
    if (p >= format.size() || format.at(p).toLower() != u's')
        return false;
    pos = p + 1;
    return true;
}

} // namespace

QString CDVFormatText(const QString& format, const QStringList& args)
{
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format.at(i + 1) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype pos = i + 1;
        bool left = false;
        int width = 0;
        int precision = -1;
        if (!readSpec(format, pos, &left, &width, &precision)) {
            out += c;
            continue;
        }
        // A missing argument counts as empty text but is still padded to the width; surplus
        // arguments are ignored.
        QString arg = next < args.size() ? args.at(next) : QString();
        ++next;
        if (precision >= 0)
            arg.truncate(precision);
        // The width only pads and does not cut: "Open" under %-20s gets 16 spaces after it, while
        // a longer text stays whole.
        out += left ? arg.leftJustified(width) : arg.rightJustified(width);
        i = pos - 1;
    }
    return out;
}
