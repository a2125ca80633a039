// Any bytes as a dealer-system CSV file: the conversion either refuses the file or gives lines the import
// reads back as deals, each with its control, within the size cap, as UTF-8 without a NUL or line break.
#include "integration/BufferLineFormat.h"
#include "integration/ImportBuffer.h"
#include "integration/plugins/CsvConvert.h"

#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<std::string> lines;
    QString why;
    if (!kyx::csvimport::ConvertCsv(bytes, QStringLiteral("fuzz.csv"), lines, why)) {
        if (!lines.empty() || !why.startsWith(QLatin1String("fuzz.csv")))
            std::abort();
        return 0;
    }
    for (const std::string& line : lines) {
        if (line.size() > kyx::import::kMaxBufferLineBytes ||
            line.find_first_of(std::string("\0\r\n", 3)) != std::string::npos)
            std::abort();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(QByteArray::fromStdString(line));
        if (utf8.hasError())
            std::abort();
        const QList<TBufferLine> read = MakeBufferLines({text});
        if (read.size() != 1 || !read[0].Readable || read[0].Control.isEmpty())
            std::abort();
    }
    return 0;
}
