#pragma once

#include "frxpreparedpages.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

class TfrxPDFDocument;

// Paints pages into a PDF document on a thread of its own while the engine lays out the next
// ones, so an export costs about what its painting costs. The pages are painted in the order
// given, by one painter, so the file is the one painting them in line would write. A few pages
// wait at most: memory does not grow with the report.
//
// The document is the thread's to paint: the fonts it embeds are the thread's, so the thread
// also finishes it (commit) or gives it up (discard). A failure of the document (a full disk)
// is raised again by the next add() or by commit(). Destroying the painter without commit()
// stops it at once, the waiting pages unpainted, and gives the document up.
//
// Every page stays with the caller's thread, which made it: the painting thread paints it
// where it waits and the caller lets it go once painted, so what it shares with the
// preparation (styles with that thread's fonts, pictures) is released where it was made. The
// stop signals (SIGINT, SIGTERM, SIGHUP) are blocked in the painting thread: the thread that
// prepares, which acts on them, receives them.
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

    void run() noexcept;
    void paintUntilDone();
    void join();
    // Waits for the thread, which gives the document up once it failed, and raises.
    [[noreturn]] void raiseFailure(std::exception_ptr failure);
    // Lets go of the pages painted so far, in the caller's thread.
    void releasePainted();

    TfrxPDFDocument &m_document;
    // One condition for both directions. The caller waits for room (fewer than kPagesAhead
    // pages unpainted) or a failure; the thread waits for a page to paint, m_closing or
    // m_abandoned.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // The pages handed over: the first m_painted are painted and wait for the caller to let
    // them go, the rest wait to be painted. The thread paints the first unpainted one where
    // it is: the caller only adds at the back and removes painted ones from the front.
    std::deque<TfrxPreparedPage> m_pages;
    size_t m_painted = 0;
    bool m_closing = false;      // commit(): no more pages come; paint those left, then commit
    bool m_abandoned = false;    // destroyed first: paint no more, give the document up
    std::exception_ptr m_failure;
    std::thread m_thread;
};
