/*
 * Writes a PDF through a chain: the painter draws on the QPdfWriter, which sends its bytes to
 * TfrxPdfSink, which passes them to a QSaveFile. The constructor vets the path and opens the file,
 * addPage() paints one page after another, and commit() ends the painting, examines what arrived
 * and replaces the target. m_open marks the time between, and addPage() and commit() throw outside
 * it. Write failures go through fail(), which discards the file before it throws.
 */
#include "frxpdfdocument.h"

#include "archivossesion.h"
#include "exceptions.h"
#include "frxpagerenderer.h"
#include "frxpreparedpages.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

// Passes the writer's bytes on to the file and keeps what is needed to judge the result: the
// first failed write (the writer itself does not look) and the last bytes of the file.
class TfrxPdfSink : public QIODevice
{
public:
    explicit TfrxPdfSink(QSaveFile &file) : m_file(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool failed() const { return m_failed; }
    int systemError() const { return m_errno; }   // of the write that failed, 0 if unknown
    const QByteArray &tail() const { return m_tail; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Once a write has failed, every later one is refused, so m_errno keeps the first cause. A
    // short write is continued from where it stopped.
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_failed)
            return -1;
        for (qint64 done = 0; done < len;) {
            // Cleared first, or a failure that sets no errno would report a stale one; 0 makes
            // reasonOf() fall back to the file's own text.
            errno = 0;
            const qint64 n = m_file.write(data + done, len - done);
            if (n <= 0 || m_file.error() != QFileDevice::NoError) {
                m_errno = errno;
                m_failed = true;
                return -1;
            }
            done += n;
        }
        // Keeps the last kTail bytes across writes of any size: with 32 held and 10 arriving, the
        // tail grows to 42 and loses its first 10. A write of 500 contributes just its last 32.
        const qint64 keep = qMin<qint64>(len, kTail);
        m_tail.append(data + len - keep, keep);
        if (m_tail.size() > kTail)
            m_tail.remove(0, m_tail.size() - kTail);
        return len;
    }

private:
    static constexpr qint64 kTail = 32;
    QSaveFile &m_file;
    QByteArray m_tail;
    bool m_failed = false;
    int m_errno = 0;
};

namespace {

// A landscape page of 297 x 210 mm gives a size of 210 x 297, which the Landscape orientation set
// in addPage() turns back. Without the swap it would come out upright.
QPageSize pageSizeOf(const TfrxPreparedPage &page)
{
    // Portrait dimensions; the orientation is set apart.
    const double w = page.landscape ? page.heightMm : page.widthMm;
    const double h = page.landscape ? page.widthMm : page.heightMm;
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The reason of a failed write in the user's words; the system's text otherwise.
QString reasonOf(int error, const QString &systemText)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("se agotó la cuota de disco del usuario");
#endif
    case EFBIG: return QStringLiteral("el archivo supera el tamaño que el sistema permite");
    case EIO: return QStringLiteral("error de entrada o salida del disco");
    case EACCES:
    case EPERM: return QStringLiteral("permiso denegado");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    case EISDIR: return QStringLiteral("es una carpeta");
    default: break;
    }
    return systemText.isEmpty() ? QStringLiteral("error desconocido del sistema") : systemText;
}

// Asks the system to put the file's bytes on the disk; false with the reason when it cannot.
bool syncToDisk(QSaveFile &file, QString &reason)
{
    errno = 0;
    // The buffered bytes must reach the system first, since the sync below covers only what the
    // system already has.
    if (!file.flush()) {
        reason = reasonOf(errno, file.errorString());
        return false;
    }
    const int fd = file.handle();
    if (fd < 0)
        return true;
#ifdef Q_OS_WIN
    if (_commit(fd) == 0)
        return true;
#else
    if (::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP)
        return true;   // a file system without sync keeps no bytes back
#endif
    reason = reasonOf(errno, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace

#ifdef Q_OS_UNIX
// With SIGXFSZ ignored, an oversized write returns EFBIG, which the sink can record. The handler
// belongs to the whole process, so the former one is kept to be put back. Being a member, this
// runs before the constructor's body opens the file, and is undone even when that body throws.
TfrxPDFDocument::SizeLimitSignal::SizeLimitSignal() : before(std::signal(SIGXFSZ, SIG_IGN))
{
}

TfrxPDFDocument::SizeLimitSignal::~SizeLimitSignal()
{
    // SIG_ERR means the handler was not changed, so there is nothing to put back.
    if (before != SIG_ERR)
        std::signal(SIGXFSZ, before);
}
#endif

TfrxPDFDocument::TfrxPDFDocument(const QString &path, const QString &title,
                                 BeforeReplace beforeReplace)
    : m_path(path), m_beforeReplace(std::move(beforeReplace))
{
    if (path.trimmed().isEmpty())
        throw EReportError(QStringLiteral("No se indicó el nombre del archivo PDF."));
    const QString refused = vxarchivos::MotivoDeRechazo(path);
    if (!refused.isEmpty())
        throw EReportError(QStringLiteral("No se exporta el reporte a «%1»: %2. Elija otro "
                                          "archivo.").arg(QDir::toNativeSeparators(path),
                                                          refused));
    m_file = std::make_unique<QSaveFile>(path);
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly)) {
        // Saved at once, because the folder check below makes system calls that may overwrite
        // errno.
        const int error = errno;
        const QFileInfo folder(QFileInfo(path).absolutePath());
        const QString reason = !folder.isDir() ? QStringLiteral("la carpeta no existe")
                                               : reasonOf(error, m_file->errorString());
        throw EReportError(QStringLiteral("No se pudo crear el archivo PDF «%1»: %2")
                               .arg(QDir::toNativeSeparators(path), reason));
    }
    m_sink = std::make_unique<TfrxPdfSink>(*m_file);
    m_writer = std::make_unique<QPdfWriter>(m_sink.get());
    // At 96 dots per inch a painter unit is 1/96 inch, so a width of 210 mm is about 794 units.
    // The renderer's coordinates are used without scaling.
    m_writer->setResolution(96);
    m_writer->setCreator(QStringLiteral("Vorbax"));
    m_writer->setTitle(title);
    m_painter = std::make_unique<QPainter>();
    m_open = true;
}

TfrxPDFDocument::~TfrxPDFDocument()
{
    discard();
    // The painter and the writer before the device they write to, the device before its file.
    m_painter.reset();
    m_writer.reset();
    m_sink.reset();
    m_file.reset();
}

void TfrxPDFDocument::discard() noexcept
{
    if (!m_open)
        return;
    // Cleared before the work, so a further call, such as the destructor's, returns at once.
    m_open = false;
    if (m_painter->isActive())
        m_painter->end();
    // A commit after the cancel removes the temporary file and keeps the target; a commit
    // that failed has removed it already.
    if (m_file->isOpen()) {
        m_file->cancelWriting();
        m_file->commit();
    }
}

void TfrxPDFDocument::fail(const QString &reason)
{
    discard();
    throw EReportError(QStringLiteral("No se pudo escribir el archivo PDF «%1»: %2")
                           .arg(QDir::toNativeSeparators(m_path), reason));
}

// The sink is asked first because it holds the errno of the failed write. An error known only to
// the file is passed with 0, which selects the file's own text.
void TfrxPDFDocument::checkDevice()
{
    if (m_sink->failed())
        fail(reasonOf(m_sink->systemError(), m_file->errorString()));
    if (m_file->error() != QFileDevice::NoError)
        fail(reasonOf(0, m_file->errorString()));
}

void TfrxPDFDocument::addPage(const TfrxPreparedPage &page, TfrxPaintCache *cache)
{
    if (!m_open)
        throw EReportError(QStringLiteral("El archivo PDF «%1» ya está cerrado.")
                               .arg(QDir::toNativeSeparators(m_path)));
    // Size, orientation and margins are set before the page is started, by begin() for the first
    // and newPage() for the rest, because they apply to the page that starts next.
    m_writer->setPageSize(pageSizeOf(page));
    m_writer->setPageOrientation(page.landscape ? QPageLayout::Landscape
                                                : QPageLayout::Portrait);
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (m_pages == 0) {
        if (!m_painter->begin(m_writer.get()))
            fail(QStringLiteral("no se pudo iniciar el dibujo del documento"));
    } else {
        m_writer->newPage();   // writes out the page before
    }
    TfrxPageRenderer::paint(*m_painter, page, -1, cache);
    ++m_pages;
    checkDevice();
}

void TfrxPDFDocument::commit()
{
    if (!m_open)
        throw EReportError(QStringLiteral("El archivo PDF «%1» ya está cerrado.")
                               .arg(QDir::toNativeSeparators(m_path)));
    if (m_pages == 0)
        fail(QStringLiteral("no hay páginas que escribir"));
    // Ending the painter makes the writer emit the closing part of the document, so the checks
    // that follow have to come after it.
    if (!m_painter->end())
        fail(QStringLiteral("el documento no se pudo terminar"));
    checkDevice();
    // The marker that closes a PDF may be followed by a line end, so it is looked for within the
    // kept tail and not at the very last byte.
    if (!m_sink->tail().contains("%%EOF"))
        fail(QStringLiteral("el documento quedó incompleto"));
    QString reason;
    // Synced before the replacement, while a failure can still leave the target as it was.
    if (!syncToDisk(*m_file, reason))
        fail(reason);
    // The last moment the old file can still be kept.
    if (m_beforeReplace && !m_beforeReplace()) {
        discard();
        throw EAbort(QStringLiteral("Exportación a PDF cancelada."));
    }
    errno = 0;
    if (!m_file->commit()) {
        const QString why = reasonOf(errno, m_file->errorString());
        fail(why);
    }
    m_open = false;
}
