#pragma once

#include "frxreportsettings.h"

#include <QString>
#include <functional>

class TfrxPreparedPages;
class TfrxReport;
class QWidget;

// Writes a report to a PDF file at the layout's own resolution (96 per inch), fonts embedded,
// texts kept as text. The file is written safely (see TfrxPDFDocument): a failed or stopped
// export leaves the file that was there before. Shows a progress dialog when asked, no
// progress callback is given and a screen is there.
class TfrxPDFExport
{
public:
    explicit TfrxPDFExport(const TfrxPDFSettings &settings = TfrxPDFSettings());

    // Told after every page; returning false stops the export, which then raises EAbort.
    using Progress = std::function<bool(TfrxProgressStep step, int done, int total)>;
    // Asked once the file is complete, just before it takes the old one's place, from the
    // thread that writes it (see TfrxPDFDocument): false keeps the old file (EAbort).
    using BeforeReplace = std::function<bool()>;
    void setBeforeReplace(BeforeReplace beforeReplace)
    {
        m_beforeReplace = std::move(beforeReplace);
    }

    // Prepared pages. EReportError when the file cannot be written or there is nothing to
    // write.
    void exportTo(const TfrxPreparedPages &pages, const QString &path, const QString &title,
                  QWidget *parent = nullptr, const Progress &progress = Progress()) const;

    // Prepares the report and paints every page into the file as soon as it is laid out,
    // keeping none: memory does not grow with the number of pages. The pages are painted on
    // a thread of their own while the next are laid out (Exporting counts the pages handed
    // to it; a write that fails stops the preparation a few pages later). A report that prints its
    // page count is first prepared once to count its pages. The report's own progress
    // callback hears both the preparation (Preparing, per page) and the export (Exporting,
    // per page, total 0 while unknown). Returns the number of pages written.
    int exportStreaming(TfrxReport &report, const QString &path, QWidget *parent = nullptr) const;

private:
    TfrxPDFSettings m_settings;
    BeforeReplace m_beforeReplace;
};
