// Libraries that only some screens need are not loaded when the program starts: the loader would map and relocate
// them on every start. Each is loaded by the first call that needs it, and that call does its work.
#include "platform/barcode/Barcode.h"
#include "platform/report/XlsxExport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>

namespace
{

bool Loaded(const char* library)
{
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

struct FirstUse {
    const char* library;
    std::function<QString()> use; // what went wrong; empty when the work was done
};

QString DrawBarcode()
{
    const kyx::barcode::Symbol symbol = kyx::barcode::Encode(kyx::barcode::Symbology::Code39, "KYX123");
    return symbol.image.isNull() ? QStringLiteral("no barcode: ") + symbol.error : QString();
}

QString WriteSpreadsheet()
{
    kyx::report::PageItem text;
    text.rect = QRectF(10, 40, 40, 5);
    text.text = QStringLiteral("Control");
    kyx::report::PreparedReport report;
    report.pages = {kyx::report::PreparedPage{QSizeF(216, 279), {text}}};
    const QTemporaryDir dir;
    QString error;
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    if (!kyx::report::WriteXlsx(report, file, &error))
        return error;
    return QFileInfo(file).size() > 0 ? QString() : QStringLiteral("an empty spreadsheet");
}

} // namespace

TEST(LibrariesOnFirstUse, NotLoadedByTheStartLoadedByTheirFirstUse)
{
    const FirstUse cases[] = {
        {"libzint.so.2.11", DrawBarcode},
        {"libxlsxwriter.so.4", WriteSpreadsheet},
    };
    for (const FirstUse& c : cases)
        EXPECT_FALSE(Loaded(c.library)) << c.library << " is linked into the program: every start would load it";
    for (const FirstUse& c : cases) {
        EXPECT_EQ(c.use().toStdString(), "") << c.library;
        EXPECT_TRUE(Loaded(c.library)) << c.library;
    }
}
