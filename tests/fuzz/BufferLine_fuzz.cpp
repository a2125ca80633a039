// Any names and values (input lines taken in pairs) written as a buffer line read back as they were written,
// after the one trimming rule; and any bytes as a buffer line are read without harm.
#include "integration/BufferLineFormat.h"
#include "integration/ImportBuffer.h"

#include <QSet>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : TImportBufferFile::SplitText(bytes))
        (void)MakeBufferLines({line});

    const QList<QByteArray> parts = QString::fromUtf8(bytes).toUtf8().split('\n');
    std::vector<std::pair<std::string, std::string>> items;
    QSet<QString> keys;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const std::string name(kyx::import::TrimBufferBlanks(parts[i].toStdString()));
        const std::string value(kyx::import::TrimBufferBlanks(parts[i + 1].toStdString()));
        const QString key = QString::fromStdString(name).toUpper();
        if (name.empty() || name.find('=') != std::string::npos || keys.contains(key))
            continue;
        keys.insert(key);
        items.emplace_back(name, value);
    }
    const auto deal = TBufferDeal::Parse(QString::fromStdString(kyx::import::JoinBufferItems(items)));
    if (!deal)
        std::abort();
    for (const auto& [name, value] : items) {
        if (deal->Value(QString::fromStdString(name)) != QString::fromStdString(value))
            std::abort();
    }
    return 0;
}
