#include "frxpdfpainterthread.h"

#include "exceptions.h"
#include "frxpdfdocument.h"
#include "frxtextlayout.h"

#include <iterator>
#include <system_error>
#include <vector>
#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The stop signals blocked in the calling thread while it lives: a thread started meanwhile
// is born with them blocked. One that comes meanwhile waits and reaches the caller after.
class StopSignalsBlocked
{
public:
    StopSignalsBlocked()
    {
        sigset_t stops;
        sigemptyset(&stops);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stops, signal);
        m_blocked = pthread_sigmask(SIG_BLOCK, &stops, &m_before) == 0;
    }
    ~StopSignalsBlocked()
    {
        if (m_blocked)
            pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    StopSignalsBlocked(const StopSignalsBlocked &) = delete;
    StopSignalsBlocked &operator=(const StopSignalsBlocked &) = delete;

private:
    sigset_t m_before;
    bool m_blocked = false;
};
#endif

} // namespace

TfrxPdfPainterThread::TfrxPdfPainterThread(TfrxPDFDocument &document) : m_document(document)
{
    try {
#ifdef Q_OS_UNIX
        const StopSignalsBlocked blocked;
#endif
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &e) {
        throw EReportError(QStringLiteral("No se pudo iniciar la exportación a PDF: el sistema "
                                          "no dio un hilo para pintar las páginas (%1).")
                               .arg(QString::fromLocal8Bit(e.what())));
    }
}

TfrxPdfPainterThread::~TfrxPdfPainterThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_abandoned = true;
    }
    join();
    m_pages.clear();
}

void TfrxPdfPainterThread::add(const TfrxPreparedPage &page)
{
    releasePainted();
    std::unique_lock<std::mutex> lock(m_mutex);
    // One page being painted and kPagesAhead waiting at most.
    m_changed.wait(lock, [this] {
        return m_failure || m_pages.size() - m_painted <= kPagesAhead;
    });
    if (m_failure) {
        const std::exception_ptr failure = m_failure;
        lock.unlock();
        raiseFailure(failure);
    }
    m_pages.push_back(page);
    lock.unlock();
    m_changed.notify_all();
}

void TfrxPdfPainterThread::commit()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    join();
    m_pages.clear();   // the thread has ended: every page is the caller's again
    m_painted = 0;
    if (m_failure)
        raiseFailure(m_failure);
}

void TfrxPdfPainterThread::join()
{
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TfrxPdfPainterThread::raiseFailure(std::exception_ptr failure)
{
    join();
    std::rethrow_exception(failure);
}

void TfrxPdfPainterThread::releasePainted()
{
    std::vector<TfrxPreparedPage> painted;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_painted == 0)
            return;
        const auto end = m_pages.begin() + std::ptrdiff_t(m_painted);
        painted.assign(std::make_move_iterator(m_pages.begin()), std::make_move_iterator(end));
        m_pages.erase(m_pages.begin(), end);   // the one being painted stays where it is
        m_painted = 0;
    }
}   // released here, outside the lock

void TfrxPdfPainterThread::run() noexcept
{
    // Whatever fails here, a memory shortage too, is the export's failure, raised in the
    // caller's thread; nothing leaves the thread.
    std::exception_ptr failure;
    try {
        paintUntilDone();
    } catch (...) {
        failure = std::current_exception();
    }
    m_document.discard();   // nothing when committed
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = failure;
    }
    m_changed.notify_all();
}

void TfrxPdfPainterThread::paintUntilDone()
{
    TfrxPaintCache cache;   // this thread's own fonts and layouts, gone with it
    for (;;) {
        const TfrxPreparedPage *page = nullptr;
        bool last = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] {
                return m_abandoned || m_closing || m_pages.size() > m_painted;
            });
            if (m_abandoned)
                return;
            // Last: no more pages come and every page handed over is painted.
            last = m_pages.size() == m_painted;
            if (!last)
                page = &m_pages[m_painted];   // stays put: see m_pages
        }
        if (last) {
            m_document.commit();
            return;
        }
        m_document.addPage(*page, &cache);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_painted;
        }
        m_changed.notify_all();
    }
}
