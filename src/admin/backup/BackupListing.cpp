/*
 * Both functions only read and keep nothing between calls. One turns the directory entries of a
 * folder into archive names, the other asks libzip for the recorded facts of each entry and
 * formats them as text, without unpacking any content.
 */
#include "admin/backup/BackupListing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cmath>
#include <stdexcept>
#include <zip.h>

QStringList BackupArchiveNames(const QString& folder)
{
    QStringList names;
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        // The ending matches in either case, so "March.ZIP" is listed as "March"; a missing folder
        // gives an empty list.
        if (file.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
            names << file.chopped(4);
    }
    return names;
}

QList<TArchiveMemberRow> ArchiveMemberRows(const QString& zipName)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        throw std::runtime_error(QStringLiteral("%1 is not a readable archive.").arg(zipName).toStdString());
    QList<TArchiveMemberRow> rows;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // An entry libzip cannot describe is left out, so there may be fewer rows than count.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0)
            continue;
        const QString member = QString::fromUtf8(st.name);
        const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        TArchiveMemberRow row;
        row.Name = member.section(QLatin1Char('/'), -1);
        row.Path = member.contains(QLatin1Char('/')) ? member.section(QLatin1Char('/'), 0, -2) : QString();
        row.Date = when.toString(QStringLiteral("MM/dd/yyyy"));
        row.Time = when.toString(QStringLiteral("hh:mm:ss"));
        row.Size = QString::number(qulonglong(st.size));
        row.Packed = QString::number(qulonglong(st.comp_size));
        // 2000 bytes packed to 1100 give 45%. An empty member would divide by zero and counts as
        // 0; one that grew when packed is raised to 0% below.
        const double saved = st.size > 0 ? 100.0 * (1.0 - double(st.comp_size) / double(st.size)) : 0.0;
        row.Ratio = QStringLiteral("%1%").arg(std::max(0L, std::lround(saved)));
        rows << row;
    }
    zip_discard(archive);
    return rows;
}
