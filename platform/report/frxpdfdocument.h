#pragma once

#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPdfWriter;
class QSaveFile;
class TfrxPaintCache;
struct TfrxPreparedPage;

// One PDF file being written, page by page. The pages go to a temporary file beside the
// target; commit() checks that every byte reached the disk and only then puts the file in
// place of the target in one step. Until then, and whenever writing fails or is given up,
// the target keeps what it held before: the temporary file is removed.
//
// The painting thread may paint, commit and discard it; the thread that made it destroys it,
// and with it the Qt objects it made (the file, the writer, the painter).
class TfrxPDFDocument
{
public:
    // Asked once, just before the finished file takes the target's place, from the thread
    // that commits: false keeps the target as it was, and commit() raises EAbort.
    using BeforeReplace = std::function<bool()>;

    // EReportError when the target must not be replaced (a file of the session, something
    // that is no regular file; see vxarchivos) or the temporary file cannot be created.
    TfrxPDFDocument(const QString &path, const QString &title,
                    BeforeReplace beforeReplace = BeforeReplace());
    ~TfrxPDFDocument();   // gives up an uncommitted file

    TfrxPDFDocument(const TfrxPDFDocument &) = delete;
    TfrxPDFDocument &operator=(const TfrxPDFDocument &) = delete;

    // Paints one page; EReportError as soon as the file stops taking bytes. cache: the
    // painting thread's own, when that is not the thread that prepares the pages.
    void addPage(const TfrxPreparedPage &page, TfrxPaintCache *cache = nullptr);
    int pageCount() const { return m_pages; }
    // Finishes the file and puts it in place; EReportError (the target untouched) otherwise.
    void commit();
    // Ends the painting and removes the temporary file; nothing once committed.
    void discard() noexcept;

private:
    [[noreturn]] void fail(const QString &reason);
    void checkDevice();

    QString m_path;
    BeforeReplace m_beforeReplace;
    std::unique_ptr<class TfrxPdfSink> m_sink;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    bool m_open = false;      // neither committed nor given up
    int m_pages = 0;
#ifdef Q_OS_UNIX
    // While the file is written, a write past the file-size limit fails (with its message)
    // instead of the system ending the process.
    struct SizeLimitSignal
    {
        SizeLimitSignal();
        ~SizeLimitSignal();
        void (*before)(int) = nullptr;
    } m_sizeLimitSignal;
#endif
};
