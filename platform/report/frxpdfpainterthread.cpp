#include "frxpdfpainterthread.h"

#include "exceptions.h"
#include "frxpdfdocument.h"
#include "frxtextlayout.h"

#include <system_error>

TfrxPdfPainterThread::TfrxPdfPainterThread(TfrxPDFDocument &document) : m_document(document)
{
    try {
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
    m_waiting.clear();
    releasePainted();
}

void TfrxPdfPainterThread::add(const TfrxPreparedPage &page)
{
    releasePainted();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_failure || m_waiting.size() < kPagesAhead; });
    if (m_failure) {
        lock.unlock();
        raiseFailure();
    }
    m_waiting.push_back(page);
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
    releasePainted();
    raiseFailure();
}

void TfrxPdfPainterThread::join()
{
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TfrxPdfPainterThread::raiseFailure()
{
    std::exception_ptr failure;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        failure = m_failure;
    }
    if (!failure)
        return;
    join();   // the thread has given the document up and ends
    std::rethrow_exception(failure);
}

void TfrxPdfPainterThread::releasePainted()
{
    std::vector<TfrxPreparedPage> pages;
    std::vector<std::shared_ptr<const TfrxTextStyle>> styles;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        pages.swap(m_painted);
        styles.swap(m_releasedStyles);
    }
}   // released here, in the caller's thread

void TfrxPdfPainterThread::run()
{
    TfrxPaintCache cache;   // this thread's own fonts and layouts
    const auto handBack = [&] {
        m_releasedStyles.insert(m_releasedStyles.end(),
                                std::make_move_iterator(cache.released.begin()),
                                std::make_move_iterator(cache.released.end()));
        cache.released.clear();
    };
    std::exception_ptr failure;
    for (;;) {
        TfrxPreparedPage page;
        bool last = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_abandoned || m_closing || !m_waiting.empty(); });
            if (m_abandoned)
                break;
            last = m_waiting.empty();
            if (!last) {
                page = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
        }
        m_changed.notify_all();
        try {
            if (last)
                m_document.commit();
            else
                m_document.addPage(page, &cache);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_painted.push_back(std::move(page));
        handBack();
        if (failure || last)
            break;
    }
    m_document.discard();   // nothing when committed
    cache.releaseStyles();
    const std::lock_guard<std::mutex> lock(m_mutex);
    handBack();
    m_failure = failure;
    m_changed.notify_all();
}
