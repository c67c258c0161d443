/*
 * Turns prepared pages into one block of bytes and back, and moves that block to and from disk. On
 * the way out, save() calls toBytes(), which puts a header in front of what payload() streams;
 * Tables gathers the shared styles and pictures while the pages are walked. On the way in, load()
 * looks at the header and hands the bytes to fromBytes(), which checks them and lets readPayload()
 * rebuild the pages. The stream carries no field names or tags, so the readers must take the
 * fields in the very order and types the writers give them.
 */
#include "frxpreparedfile.h"

#include "archivossesion.h"
#include "exceptions.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>

namespace {

const QByteArray kMagic("VXRPREP\x1A", 8);
// Magic, version, length and SHA-256 make 52 bytes. fromBytes() and load() read at the offsets
// this sum implies (8, 12 and 20), so a header field added here has to be added there too.
constexpr int kHeaderSize = 8 + 4 + 8 + 32;
// Set on the writing streams and on the reading one alike. Files already saved are read with it
// too, so it cannot change without a new kVersion.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// Smallest encoded size of each record: a count larger than the bytes left could hold is
// damage, never a reason to allocate.
constexpr qint64 kMinPicture = 4;
constexpr qint64 kMinStyle = 4 + 4 + 3 + 11 + 4 + 2 + 11 + 4 + 8 + 11 + 16;
constexpr qint64 kMinPage = 8 * 4 + 1 + 4;
constexpr qint64 kMinItem = 1 + 32 + 4 + 4 + 4 + 11 + 11 + 8 + 4 + 3;

constexpr double kMaxCoordinate = 1.0e6;   // pixels; far beyond any paper

// Thrown by check() and caught only in fromBytes(), which knows the file's name for the message;
// the readers need not pass it along.
class Damaged
{
};

void check(bool ok)
{
    if (!ok)
        throw Damaged();
}

// --- writing ---------------------------------------------------------------------------------

struct Tables
{
    // The position in this list is the index the items store. The pointers are borrowed from the
    // pages being written, which must outlive the tables.
    QVector<const TfrxTextStyle *> styles;
    QHash<const TfrxTextStyle *, qint32> styleIndex;
    QVector<QImage> images;
    QHash<qint64, qint32> imageByKey;          // QImage::cacheKey: shared copies
    QMultiHash<size_t, qint32> imageByHash;    // equal pictures that are not shared

    qint32 style(const TfrxTextStyle *st)
    {
        if (!st)
            return -1;
        // Looked up by address, not by content: two equal styles held in separate objects are
        // written twice.
        auto it = styleIndex.constFind(st);
        if (it != styleIndex.constEnd())
            return it.value();
        const qint32 index = qint32(styles.size());
        styles << st;
        styleIndex.insert(st, index);
        return index;
    }

    qint32 image(const QImage &img)
    {
        if (img.isNull())
            return -1;
        auto byKey = imageByKey.constFind(img.cacheKey());
        if (byKey != imageByKey.constEnd())
            return byKey.value();
        // Reached only by a picture whose key is new. The pixel hash narrows the search and the
        // comparison below decides, since different pictures may share a hash.
        const size_t h = qHash(QByteArrayView(img.constBits(), img.sizeInBytes()));
        for (auto it = imageByHash.constFind(h); it != imageByHash.constEnd() && it.key() == h;
             ++it) {
            if (images.at(it.value()) == img) {
                // Remembers this copy's key as well, so its next use is found without hashing the
                // pixels again.
                imageByKey.insert(img.cacheKey(), it.value());
                return it.value();
            }
        }
        const qint32 index = qint32(images.size());
        images << img;
        imageByKey.insert(img.cacheKey(), index);
        imageByHash.insert(h, index);
        return index;
    }
};

// Colours go as a validity byte and their ARGB value: Qt's own QColor reading trusts the
// colour model byte it is given, which a damaged file may not hold.
struct Colour
{
    QColor value;
};

QDataStream &operator<<(QDataStream &out, Colour c)
{
    // Five bytes in either case: readColour() reads the ARGB value even when the first byte is 0,
    // and then drops it.
    return out << quint8(c.value.isValid() ? 1 : 0) << quint32(c.value.rgba());
}

QByteArray png(const QImage &img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named, as a buffer has no file name to take it from.
    if (!img.save(&buffer, "PNG"))
        throw EReportError(QStringLiteral("No se pudo guardar una imagen del reporte."));
    return bytes;
}

void writeStyle(QDataStream &out, const TfrxTextStyle &st)
{
    out << st.font.name << qint32(st.font.size) << st.font.bold << st.font.italic
        << st.font.underline << Colour{st.font.color} << qint32(st.align) << st.wordWrap
        << st.html << Colour{st.fill} << qint32(st.frame.sides) << st.frame.width
        << Colour{st.frame.color} << st.gapX << st.gapY;
}

QByteArray payload(const TfrxPreparedPages &pages, const QString &reportName)
{
    // The pages are streamed first, to a buffer of their own, because only walking them fills the
    // tables, while the reader needs the tables before the pages that refer to them.
    Tables tables;
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << qint32(pages.count());
        for (int p = 0; p < pages.count(); ++p) {
            const TfrxPreparedPage &page = pages.page(p);
            out << page.size.width() << page.size.height() << page.widthMm << page.heightMm
                << page.landscape << qint32(page.items.size());
            for (const TfrxPrimitive &it : page.items) {
                // style() and image() return the index to store and add an entry on first sight:
                // items using styles A, B, A put 0, 1, 0 in the stream and two entries in the
                // table.
                out << quint8(it.kind) << it.rect.left() << it.rect.top() << it.rect.width()
                    << it.rect.height() << it.name << it.text << tables.style(it.style.get())
                    << Colour{it.color} << Colour{it.fill} << it.lineWidth
                    << tables.image(it.image) << it.center << it.keepAspect << it.stretch;
            }
        }
    }
    QByteArray all;
    QDataStream out(&all, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << reportName << qint32(tables.images.size());
    for (const QImage &img : tables.images)
        out << png(img);
    out << qint32(tables.styles.size());
    for (const TfrxTextStyle *st : tables.styles)
        writeStyle(out, *st);
    // Appended raw: streaming it would put its length in front, which readPayload() would take for
    // the page count.
    all += body;
    return all;
}

// --- reading ---------------------------------------------------------------------------------

qint32 readCount(QDataStream &in, qint64 minRecord)
{
    qint32 n = -1;
    in >> n;
    // The count itself is consumed by now, so the bytes left belong to what follows it. With 100
    // bytes left and kMinPage at 37, a count of 2 passes and 3 is refused. The reserve() calls
    // rely on this bound.
    check(in.status() == QDataStream::Ok && n >= 0
          && qint64(n) <= in.device()->bytesAvailable() / minRecord);
    return n;
}

double readNumber(QDataStream &in, double low, double high)
{
    double v = 0;
    in >> v;
    // Both ends of the range are allowed. NaN and the infinities, which eight bytes from a file
    // can well hold, are refused.
    check(in.status() == QDataStream::Ok && std::isfinite(v) && v >= low && v <= high);
    return v;
}

template <typename T>
T readValue(QDataStream &in)
{
    T v{};
    in >> v;
    // Reading past the end throws nothing and only sets the stream's status, so it is asked after
    // each value; otherwise a cut payload would go on as default values.
    check(in.status() == QDataStream::Ok);
    return v;
}

QColor readColour(QDataStream &in)
{
    const quint8 valid = readValue<quint8>(in);
    const quint32 argb = readValue<quint32>(in);
    check(valid <= 1);
    return valid ? QColor::fromRgba(argb) : QColor();
}

std::shared_ptr<const TfrxTextStyle> readStyle(QDataStream &in)
{
    auto st = std::make_shared<TfrxTextStyle>();
    st->font.name = readValue<QString>(in);
    const qint32 size = readValue<qint32>(in);
    check(size > 0 && size <= 1000);
    st->font.size = size;
    st->font.bold = readValue<bool>(in);
    st->font.italic = readValue<bool>(in);
    st->font.underline = readValue<bool>(in);
    st->font.color = readColour(in);
    st->align = Qt::Alignment(readValue<qint32>(in));
    st->wordWrap = readValue<bool>(in);
    st->html = readValue<bool>(in);
    st->fill = readColour(in);
    const qint32 sides = readValue<qint32>(in);
    check(sides >= fsNone && sides <= fsAll);
    st->frame.sides = sides;
    st->frame.width = readNumber(in, 0, 1000);
    st->frame.color = readColour(in);
    st->gapX = readNumber(in, -kMaxCoordinate, kMaxCoordinate);
    st->gapY = readNumber(in, -kMaxCoordinate, kMaxCoordinate);
    // Comes once every field above is set; from here on the style is const and shared by the items
    // that give its index.
    st->update();
    return st;
}

TfrxPrimitive readItem(QDataStream &in,
                       const QVector<std::shared_ptr<const TfrxTextStyle>> &styles,
                       const QVector<QImage> &images)
{
    TfrxPrimitive it;
    const quint8 kind = readValue<quint8>(in);
    check(kind <= TfrxPrimitive::Picture);
    it.kind = TfrxPrimitive::Kind(kind);
    // One statement per number: as arguments of a single call they could be read in any order, and
    // the stream gives them only in the written one.
    const double left = readNumber(in, -kMaxCoordinate, kMaxCoordinate);
    const double top = readNumber(in, -kMaxCoordinate, kMaxCoordinate);
    // Width and height may be negative, as in a line that runs left or up from its start.
    const double width = readNumber(in, -kMaxCoordinate, kMaxCoordinate);
    const double height = readNumber(in, -kMaxCoordinate, kMaxCoordinate);
    it.rect = QRectF(left, top, width, height);
    it.name = readValue<QString>(in);
    it.text = readValue<QString>(in);
    const qint32 style = readValue<qint32>(in);
    // -1 means none and leaves the pointer null. With 3 styles, -1 to 2 pass and 3 is damage.
    check(style >= -1 && style < styles.size());
    // Texts are drawn with their style: a text without one is no text of ours.
    check(it.kind != TfrxPrimitive::Text || style >= 0);
    if (style >= 0)
        it.style = styles.at(style);
    it.color = readColour(in);
    it.fill = readColour(in);
    it.lineWidth = readNumber(in, 0, 1000);
    const qint32 image = readValue<qint32>(in);
    check(image >= -1 && image < images.size());
    if (image >= 0)
        it.image = images.at(image);
    it.center = readValue<bool>(in);
    it.keepAspect = readValue<bool>(in);
    it.stretch = readValue<bool>(in);
    return it;
}

TfrxPreparedFile::Contents readPayload(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    TfrxPreparedFile::Contents c;
    c.reportName = readValue<QString>(in);

    QVector<QImage> images;
    const qint32 imageCount = readCount(in, kMinPicture);
    images.reserve(imageCount);
    for (qint32 i = 0; i < imageCount; ++i) {
        const QByteArray data = readValue<QByteArray>(in);
        QImage img;
        // Null pictures are written as index -1 and never stored, so an entry that does not decode
        // is damage.
        check(img.loadFromData(data, "PNG"));
        images << img;
    }

    QVector<std::shared_ptr<const TfrxTextStyle>> styles;
    const qint32 styleCount = readCount(in, kMinStyle);
    styles.reserve(styleCount);
    for (qint32 i = 0; i < styleCount; ++i)
        styles << readStyle(in);

    const qint32 pageCount = readCount(in, kMinPage);
    for (qint32 p = 0; p < pageCount; ++p) {
        TfrxPreparedPage page;
        const double w = readNumber(in, 1, kMaxCoordinate);
        const double h = readNumber(in, 1, kMaxCoordinate);
        page.size = QSizeF(w, h);
        page.widthMm = readNumber(in, 1, kMaxCoordinate);
        page.heightMm = readNumber(in, 1, kMaxCoordinate);
        page.landscape = readValue<bool>(in);
        const qint32 itemCount = readCount(in, kMinItem);
        page.items.reserve(itemCount);
        for (qint32 i = 0; i < itemCount; ++i)
            page.items << readItem(in, styles, images);
        c.pages.addPage(page);
    }
    // Bytes left over mean the fields were not read as they were written, even if each one passed
    // its own check.
    check(in.atEnd());
    return c;
}

QString damagedMessage(const QString &origin)
{
    return QStringLiteral("El archivo \"%1\" está dañado: no se puede leer el reporte "
                          "preparado que guarda.").arg(origin);
}

} // namespace

QString TfrxPreparedFile::fileFilter()
{
    return QStringLiteral("Reportes preparados (*.%1)").arg(extension());
}

QByteArray TfrxPreparedFile::toBytes(const TfrxPreparedPages &pages, const QString &reportName)
{
    const QByteArray body = payload(pages, reportName);
    QByteArray out = kMagic;
    char number[8];
    // The buffer serves both numbers: the version fills its first 4 bytes, the length then all 8.
    qToBigEndian<quint32>(kVersion, number);
    out.append(number, 4);
    qToBigEndian<quint64>(quint64(body.size()), number);
    out.append(number, 8);
    // The raw 32-byte digest, not its hex text; it covers the payload and not the header.
    out += QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    out += body;
    return out;
}

TfrxPreparedFile::Contents TfrxPreparedFile::fromBytes(const QByteArray &bytes,
                                                       const QString &origin)
{
    // Magic first, full size after: a file cut to 20 bytes that still begins with the magic is
    // reported as damaged, not as foreign.
    if (bytes.size() < kMagic.size() || !bytes.startsWith(kMagic))
        throw EReportError(QStringLiteral("El archivo \"%1\" no es un reporte preparado "
                                          "guardado por este programa.").arg(origin));
    if (bytes.size() < kHeaderSize)
        throw EReportError(damagedMessage(origin));
    const quint32 version = qFromBigEndian<quint32>(bytes.constData() + 8);
    if (version == 0)
        throw EReportError(damagedMessage(origin));
    // Comes before the length and the checksum, which a later format may lay out otherwise: its
    // files are to be reported as newer, not as damaged.
    if (version > kVersion)
        throw EReportError(QStringLiteral("El archivo \"%1\" fue guardado por una versión más "
                                          "nueva del programa (formato %2); esta versión lee "
                                          "hasta el formato %3.")
                               .arg(origin).arg(version).arg(kVersion));
    const quint64 length = qFromBigEndian<quint64>(bytes.constData() + 12);
    const QByteArray body = bytes.mid(kHeaderSize);
    if (length != quint64(body.size())
        || QCryptographicHash::hash(body, QCryptographicHash::Sha256)
               != bytes.mid(20, 32))
        throw EReportError(damagedMessage(origin));
    try {
        return readPayload(body);
    } catch (const Damaged &) {
        // Reached with a matching checksum when the content itself breaks a rule, such as a style
        // index out of range.
        throw EReportError(damagedMessage(origin));
    }
}

void TfrxPreparedFile::save(const QString &path, const TfrxPreparedPages &pages,
                            const QString &reportName)
{
    // The same files are refused as for the PDF export: a saved report must not take the
    // place of the session's database, its settings or something that is no file.
    const QString refused = vxarchivos::MotivoDeRechazo(path);
    if (!refused.isEmpty())
        throw EReportError(QStringLiteral("No se guarda el reporte en «%1»: %2. Elija otro "
                                          "archivo.").arg(QDir::toNativeSeparators(path),
                                                          refused));
    // Encoded before the file is opened, so a picture that cannot be encoded raises with nothing
    // on disk touched.
    const QByteArray bytes = toBytes(pages, reportName);
    QSaveFile file(path);
    // The bytes go to a temporary file that takes the target's place only in commit(); without it,
    // the QSaveFile discards them when destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.commit())
        throw EReportError(QStringLiteral("No se pudo guardar el reporte en \"%1\": %2")
                               .arg(path, file.errorString()));
}

TfrxPreparedFile::Contents TfrxPreparedFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("No se puede abrir el archivo \"%1\": %2")
                               .arg(path, file.errorString()));
    const QString origin = QFileInfo(path).fileName();
    // A foreign file is told by its first bytes, and a damaged one by the length its header
    // gives, before anything of its size is read.
    const QByteArray header = file.read(kHeaderSize);
    // If 900 bytes are on disk and the header gives 1000, the 848 after the header do not match,
    // and only 52 were read. fromBytes() then raises in every case: even a header giving length 0
    // fails, as an empty payload has no report name to read.
    if (header.size() < kHeaderSize || !header.startsWith(kMagic)
        || qFromBigEndian<quint64>(header.constData() + 12)
               != quint64(file.size() - kHeaderSize))
        return fromBytes(header, origin);   // says which of the two it is
    // Reading goes on where the header ended. fromBytes() checks the length again on the whole, so
    // a file that grew or shrank meanwhile is refused.
    return fromBytes(header + file.readAll(), origin);
}
