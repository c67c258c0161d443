#pragma once

#include "frxpreparedpages.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TfrxPDFDocument;

// Paints pages into a PDF document on a thread of its own while the engine lays out the next
// ones, so an export costs about what its painting costs. The pages are painted in the order
// given, by one painter, so the file is the one painting them in line would write. A few pages
// wait at most: memory does not grow with the report.
//
// The document is the thread's for good: the fonts it embeds are the thread's, so the thread
// also finishes it (commit) or gives it up (discard). A failure of the document (a full disk)
// is raised again by the next add() or by commit(). Destroying the painter without commit()
// stops it at once, the waiting pages unpainted, and gives the document up. What the pages
// share with the preparation (styles, pictures) is released in the caller's thread.
class TfrxPdfPainterThread
{
public:
    explicit TfrxPdfPainterThread(TfrxPDFDocument &document);
    ~TfrxPdfPainterThread();

    TfrxPdfPainterThread(const TfrxPdfPainterThread &) = delete;
    TfrxPdfPainterThread &operator=(const TfrxPdfPainterThread &) = delete;

    // Hands a page over; waits while the thread is that many pages behind.
    void add(const TfrxPreparedPage &page);
    // Paints every page handed over and commits the document; raises what failed.
    void commit();

private:
    static constexpr size_t kPagesAhead = 8;

    void run();
    void join();
    void raiseFailure();
    void releasePainted();

    TfrxPDFDocument &m_document;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TfrxPreparedPage> m_waiting;
    std::vector<TfrxPreparedPage> m_painted;   // to be released by the caller's thread
    std::vector<std::shared_ptr<const TfrxTextStyle>> m_releasedStyles;
    bool m_closing = false;      // no more pages come
    bool m_abandoned = false;    // paint no more
    std::exception_ptr m_failure;
    std::thread m_thread;
};
