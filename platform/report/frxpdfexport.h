#pragma once

#include "frxreportsettings.h"

#include <QString>

class TfrxPreparedPages;
class QWidget;

// Writes prepared pages to a PDF file at the layout's own resolution (96 per inch), fonts
// embedded, texts kept as text. Shows a progress dialog when asked and a screen is there.
class TfrxPDFExport
{
public:
    explicit TfrxPDFExport(const TfrxPDFSettings &settings = TfrxPDFSettings());

    // EReportError when the file cannot be written or there is nothing to write.
    void exportTo(const TfrxPreparedPages &pages, const QString &path, const QString &title,
                  QWidget *parent = nullptr) const;

private:
    TfrxPDFSettings m_settings;
};
