#pragma once

#include <QString>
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
class TfrxPDFDocument
{
public:
    // EReportError when the temporary file cannot be created.
    TfrxPDFDocument(const QString &path, const QString &title);
    ~TfrxPDFDocument();   // gives up an uncommitted file

    TfrxPDFDocument(const TfrxPDFDocument &) = delete;
    TfrxPDFDocument &operator=(const TfrxPDFDocument &) = delete;

    // Paints one page; EReportError as soon as the file stops taking bytes. cache: the
    // painting thread's own, when that is not the thread that prepares the pages.
    void addPage(const TfrxPreparedPage &page, TfrxPaintCache *cache = nullptr);
    int pageCount() const { return m_pages; }
    // Finishes the file and puts it in place; EReportError (the target untouched) otherwise.
    void commit();
    void discard();

private:
    [[noreturn]] void fail(const QString &reason);
    void checkDevice();

    QString m_path;
    std::unique_ptr<class TfrxPdfSink> m_sink;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};
