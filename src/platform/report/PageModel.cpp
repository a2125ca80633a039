/*
 * Writes prepared pages to a binary file, reads them back, lists them as text and turns text
 * styles into fonts. A file holds magic, version, title and page count, then for each page its
 * size, item count and items. Load checks the header and passes the stream to one PageReader for
 * all pages. The stream's status is the shared error flag: a short read or a refused value sets
 * it, and Load returns a report only if it is still Ok at the end.
 */
#include "platform/report/PageModel.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <cmath>

namespace kyx::report
{
namespace
{

constexpr quint32 kMagic = 0x4B595852; // "KYXR"
// Load accepts this number alone, so a change to what the stream operators write needs a new one.
constexpr quint32 kVersion = 1;

// A saved file is whatever the clerk picks, so what it may make the program hold is capped well above what a
// report of this program produces; a file beyond the caps is refused as damaged.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
constexpr qint32 kMaxPages = 10000;
constexpr qint32 kMaxItemsPerPage = 10000;
constexpr double kMaxPageMm = 1000;    // larger than any paper the reports print on
constexpr double kMaxOffsetMm = 10000; // item positions and sizes, also outside the page
constexpr double kMaxPointSize = 500;
constexpr double kMaxPenMm = 100;
constexpr qint64 kMaxImagePixels = 25'000'000; // a letter page scanned at 500 dpi; logos and barcodes are small
// Total over one file, since a small PNG can unpack to a great many pixels: four images at the
// single-image cap use it up.
constexpr qint64 kMaxFileImagePixels = 100'000'000;

// Rounds to tenths through an integer: 12.34 becomes 123, then "12.3", and -0.04 becomes "0.0"
// without a minus sign.
QString Num(double mm)
{
    return QString::number(qRound(mm * 10) / 10.0, 'f', 1);
}

// Position, then size: "10.0,20.0 50.0x5.0".
QString RectText(const QRectF& r)
{
    return Num(r.x()) + QLatin1Char(',') + Num(r.y()) + QLatin1Char(' ') + Num(r.width()) + QLatin1Char('x') +
           Num(r.height());
}

QString StyleText(const TextStyle& s)
{
    QString text = s.family + QLatin1Char(' ') + QString::number(s.pointSize);
    if (s.bold)
        text += QStringLiteral(" bold");
    if (s.alignment & Qt::AlignHCenter)
        text += QStringLiteral(" center");
    else if (s.alignment & Qt::AlignRight)
        text += QStringLiteral(" right");
    if (s.wordWrap)
        text += QStringLiteral(" wrap");
    return text;
}

QString ItemText(const PageItem& item)
{
    switch (item.kind) {
    case PageItem::Text: {
        QString shown = item.text;
        // Keeps each item on one line of the listing.
        shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return QStringLiteral("text ") + RectText(item.rect) + QLatin1Char(' ') + StyleText(item.style) +
               QStringLiteral(" \"") + shown + QLatin1Char('"');
    }
    case PageItem::Rect:
        return QStringLiteral("rect ") + RectText(item.rect) + (item.filled ? QStringLiteral(" filled") : QString());
    case PageItem::Line:
        return QStringLiteral("line ") + RectText(item.rect);
    case PageItem::Image:
        return QStringLiteral("image ") + RectText(item.rect) +
               QStringLiteral(" %1x%2px").arg(item.image.width()).arg(item.image.height());
    }
    return {};
}

// The order and types here are the file format; the reading operator below must mirror them.
QDataStream& operator<<(QDataStream& out, const TextStyle& s)
{
    return out << s.family << s.pointSize << s.bold << s.italic << int(s.alignment) << s.wordWrap;
}

QDataStream& operator>>(QDataStream& in, TextStyle& s)
{
    int alignment = 0;
    in >> s.family >> s.pointSize >> s.bold >> s.italic >> alignment >> s.wordWrap;
    s.alignment = Qt::Alignment(alignment);
    return in;
}

// Kind is stored as its number, so reordering the enum would change the meaning of saved files.
// The image goes last, which lets ReadItem check all other fields before it touches pixels.
QDataStream& operator<<(QDataStream& out, const PageItem& item)
{
    out << int(item.kind) << item.rect << item.text << item.style << item.penMm << item.filled << item.smooth;
    return out << item.image;
}

// The limit itself passes, and so do negative values down to -limit; NaN and infinity do not.
bool Within(double value, double limit)
{
    return std::isfinite(value) && std::abs(value) <= limit;
}

// Negative widths and heights are allowed: a Line is painted from the rect's top-left to its
// bottom-right, so a negative height makes it rise.
bool SaneRect(const QRectF& r)
{
    return Within(r.x(), kMaxOffsetMm) && Within(r.y(), kMaxOffsetMm) && Within(r.width(), kMaxOffsetMm) &&
           Within(r.height(), kMaxOffsetMm);
}

// Reads the pages of a saved file. The first value that is cut off or out of bounds puts the stream in error and
// ends the reading; counts and image sizes are checked before anything is made for them.
class PageReader
{
public:
    explicit PageReader(QDataStream& in) : m_in(in) {}

    // On false the page may be partly filled, and the caller has to drop it.
    bool ReadPage(PreparedPage& page)
    {
        qint32 itemCount = 0;
        m_in >> page.sizeMm >> itemCount;
        const bool sane = Within(page.sizeMm.width(), kMaxPageMm) && Within(page.sizeMm.height(), kMaxPageMm) &&
                          page.sizeMm.width() > 0 && page.sizeMm.height() > 0 && itemCount >= 0 &&
                          itemCount <= kMaxItemsPerPage;
        if (!Check(sane))
            return false;
        for (qint32 i = 0; i < itemCount; ++i) {
            PageItem item;
            if (!ReadItem(item))
                return false;
            page.items.append(item);
        }
        return true;
    }

private:
    bool ReadItem(PageItem& item)
    {
        int kind = 0;
        m_in >> kind >> item.rect >> item.text >> item.style >> item.penMm >> item.filled >> item.smooth;
        item.kind = PageItem::Kind(kind);
        // The range test relies on Text being the first kind and Image the last; a kind added
        // after Image is refused until this bound moves.
        const bool sane = kind >= PageItem::Text && kind <= PageItem::Image && SaneRect(item.rect) &&
                          Within(item.style.pointSize, kMaxPointSize) && item.style.pointSize > 0 &&
                          Within(item.penMm, kMaxPenMm) && item.penMm >= 0;
        // The image is read only if the fields before it were whole and in bounds.
        return Check(sane) && ReadImage(item.image);
    }

    // As QImage's own stream operator (a null marker, then a PNG), with the size checked before the pixels are.
    bool ReadImage(QImage& image)
    {
        qint32 marker = 0;
        m_in >> marker;
        if (m_in.status() != QDataStream::Ok)
            return false;
        if (marker == 0)
            return true; // no image
        // The PNG is read straight from the device under the stream, so the device must stand at
        // its first byte here and just past its last byte afterwards, where the next item begins.
        QIODevice* device = m_in.device();
        const qint64 start = device->pos();
        QImageReader reader(device, "png");
        const QSize size = reader.size();
        // Multiplied in 64 bits: 65536 x 65536 would overflow an int. An unreadable header gives
        // an invalid size, which the next test refuses.
        const qint64 pixels = qint64(size.width()) * size.height();
        if (!Check(size.isValid() && pixels <= std::min(kMaxImagePixels, m_imagePixelsLeft)))
            return false;
        image = reader.read();
        m_imagePixelsLeft -= pixels;
        // A failed read gives a null image, whose size differs from the one announced.
        return Check(image.size() == size && EndsWholePng(device, start));
    }

    // The PNG reader forgives a file cut inside the closing chunk; a saved image always ends with it whole.
    static bool EndsWholePng(QIODevice* device, qint64 start)
    {
        // The length is given because the literal starts with zero bytes and would otherwise count
        // as empty.
        static const QByteArray closing("\0\0\0\0IEND\xae\x42\x60\x82", 12);
        const qint64 end = device->pos();
        // The length test keeps the seek from going back before this image's first byte. Reading
        // the closing bytes then returns the device to end, where the stream carries on.
        if (end - start < closing.size() || !device->seek(end - closing.size()))
            return false;
        return device->read(closing.size()) == closing;
    }

    // Turns a refused value into a stream error but keeps an earlier one. It also returns false
    // for a sane value if the stream has already failed, so callers need no separate status test.
    bool Check(bool sane)
    {
        if (!sane && m_in.status() == QDataStream::Ok)
            m_in.setStatus(QDataStream::ReadCorruptData);
        return m_in.status() == QDataStream::Ok;
    }

    QDataStream& m_in;
    // Counts down over all pages; ReadImage never takes more than is left, so it cannot go below
    // zero.
    qint64 m_imagePixelsLeft = kMaxFileImagePixels;
};

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

// Pages are numbered from 1, as in "page 1 210.0x297.0". The title and the warnings are not
// listed.
QString PreparedReport::Dump() const
{
    QString text;
    for (int p = 0; p < pages.size(); ++p) {
        const PreparedPage& page = pages[p];
        text += QStringLiteral("page %1 %2x%3\n").arg(p + 1).arg(Num(page.sizeMm.width()), Num(page.sizeMm.height()));
        for (const PageItem& item : page.items)
            text += QStringLiteral("  ") + ItemText(item) + QLatin1Char('\n');
    }
    return text;
}

// Warnings are not stored, so a loaded report has none.
bool PreparedReport::Save(const QString& fileName, QString* error) const
{
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed save leaves an
    // existing file as it was. It also remembers write errors until then, which is why the writes
    // below are not checked singly.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, file.errorString());
        return false;
    }
    QDataStream out(&file);
    // Pins the encoding whatever Qt the program runs with; Load must set the same version.
    out.setVersion(QDataStream::Qt_6_0);
    // Counts are narrowed to the 32 bits that Load reads, as size() is wider on 64-bit systems.
    out << kMagic << kVersion << title << qint32(pages.size());
    for (const PreparedPage& page : pages) {
        out << page.sizeMm << qint32(page.items.size());
        for (const PageItem& item : page.items)
            out << item;
    }
    if (!file.commit()) {
        SetError(error, file.errorString());
        return false;
    }
    return true;
}

std::optional<PreparedReport> PreparedReport::Load(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, file.errorString());
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        SetError(error, QStringLiteral("%1 is too large for a prepared report.").arg(fileName));
        return std::nullopt;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    // A file too short for the header reads as zeros and is refused here too.
    if (magic != kMagic || version != kVersion) {
        SetError(error, QStringLiteral("%1 is not a prepared report of this program (reports saved by the earlier "
                                       "Windows program cannot be read).")
                            .arg(fileName));
        return std::nullopt;
    }
    PreparedReport report;
    qint32 pageCount = 0;
    in >> report.title >> pageCount;
    if (in.status() == QDataStream::Ok && (pageCount < 0 || pageCount > kMaxPages))
        in.setStatus(QDataStream::ReadCorruptData);
    PageReader reader(in);
    // A refused page sets the stream's status, which ends the loop at the next test.
    for (qint32 p = 0; p < pageCount && in.status() == QDataStream::Ok; ++p) {
        PreparedPage page;
        if (reader.ReadPage(page))
            report.pages.append(page);
    }
    // One damaged page fails the whole load; the pages read before it are dropped.
    if (in.status() != QDataStream::Ok) {
        SetError(error, QStringLiteral("%1 is damaged or incomplete.").arg(fileName));
        return std::nullopt;
    }
    return report;
}

void RegisterFontSubstitutes()
{
    // The static's initialiser runs once, so PaintPage can call this for every page.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Courier New"),
                                   {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
        return true;
    }();
    (void)done;
}

// Needs a point size above zero, which ReadItem ensures for loaded files. Alignment and wrapping
// are not part of a QFont; PaintText passes them to drawText.
QFont FontOf(const TextStyle& style)
{
    QFont font(style.family);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

} // namespace kyx::report
