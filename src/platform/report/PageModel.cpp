#include "platform/report/PageModel.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace kyx::report
{
namespace
{

constexpr quint32 kMagic = 0x4B595852; // "KYXR"
constexpr quint32 kVersion = 1;

QString Num(double mm)
{
    return QString::number(qRound(mm * 10) / 10.0, 'f', 1);
}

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

QDataStream& operator<<(QDataStream& out, const PageItem& item)
{
    out << int(item.kind) << item.rect << item.text << item.style << item.penMm << item.filled << item.smooth;
    return out << item.image;
}

QDataStream& operator>>(QDataStream& in, PageItem& item)
{
    int kind = 0;
    in >> kind >> item.rect >> item.text >> item.style >> item.penMm >> item.filled >> item.smooth >> item.image;
    item.kind = PageItem::Kind(kind);
    return in;
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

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

bool PreparedReport::Save(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, file.errorString());
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_0);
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
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion) {
        SetError(error, QStringLiteral("%1 is not a prepared report of this program (reports saved by the earlier "
                                       "Windows program cannot be read).")
                            .arg(fileName));
        return std::nullopt;
    }
    PreparedReport report;
    qint32 pageCount = 0;
    in >> report.title >> pageCount;
    for (qint32 p = 0; p < pageCount && in.status() == QDataStream::Ok; ++p) {
        PreparedPage page;
        qint32 itemCount = 0;
        in >> page.sizeMm >> itemCount;
        for (qint32 i = 0; i < itemCount && in.status() == QDataStream::Ok; ++i) {
            PageItem item;
            in >> item;
            page.items.append(item);
        }
        report.pages.append(page);
    }
    if (in.status() != QDataStream::Ok) {
        SetError(error, QStringLiteral("%1 is damaged or incomplete.").arg(fileName));
        return std::nullopt;
    }
    return report;
}

void RegisterFontSubstitutes()
{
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

QFont FontOf(const TextStyle& style)
{
    QFont font(style.family);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

} // namespace kyx::report
