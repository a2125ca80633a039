// Any bytes as a saved prepared report the clerk opens: the file is refused with a reason, or it loads as pages
// that save and load back as the same pages.
#include "platform/report/PageModel.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using kyx::report::PreparedReport;

namespace
{

void check(bool sound)
{
    if (!sound)
        std::abort();
}

// The file the bytes are written to and the one the loaded pages are saved to, one pair per fuzzing process, in
// memory where the system has such a folder.
const QString& scratch(int which)
{
    static const QDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath());
    static const QString names[2] = {dir.filePath(QStringLiteral("PreparedReport_fuzz-%1-in.rpt").arg(getpid())),
                                     dir.filePath(QStringLiteral("PreparedReport_fuzz-%1-out.rpt").arg(getpid()))};
    static const int cleanup = std::atexit([] {
        QFile::remove(names[0]);
        QFile::remove(names[1]);
    });
    (void)cleanup;
    return names[which];
}

void write(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write(scratch(0), data, size);
    QString error;
    const auto loaded = PreparedReport::Load(scratch(0), &error);
    if (!loaded) {
        check(!error.isEmpty());
        return 0;
    }
    const QString dump = loaded->Dump();
    check(loaded->Save(scratch(1), &error));
    const auto again = PreparedReport::Load(scratch(1), &error);
    check(again.has_value() && again->title == loaded->title && again->Dump() == dump);
    return 0;
}
