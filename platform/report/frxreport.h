#pragma once

#include "frxband.h"
#include "frxcomponent.h"
#include "frxdataset.h"
#include "frxmemoview.h"
#include "frxpreparedpages.h"
#include "frxreportsettings.h"
#include "frxvariables.h"
#include "namekey.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPageLayout>
#include <QVariant>
#include <QVector>
#include <functional>
#include <utility>

class QPrinter;
class QWidget;
class TfrxPreviewForm;

// A banded report: a definition (page, bands, objects, datasets, variables, script) loaded
// from a text file, prepared over the registered datasets into pages that the preview, the
// printer and the PDF export draw. Failures raise EReportError with a Spanish message; an
// exception from a user function reaches the caller of PrepareReport unchanged.
class TfrxReport : public QObject
{
    Q_OBJECT

public:
    explicit TfrxReport(QObject *parent = nullptr);
    ~TfrxReport() override;

    // --- definition -------------------------------------------------------------------------
    void LoadFromFile(const QString &path);
    void LoadFromResource(const QString &path);  // ":/..." path of a compiled-in definition
    void LoadFromText(const QString &text, const QString &origin = QString());
    QString name() const { return m_name; }
    TfrxPageSettings &PageSettings() { return m_page; }
    TfrxPreviewSettings PreviewOptions;
    TfrxPDFSettings PDFExport;
    QString PrinterName;
    // The file name (no folder, no extension) the preview proposes when it saves or exports
    // the prepared report; empty: the report's name.
    QString ProposedFileName;
    QString ScriptText() const { return m_script; }
    QStringList declaredDataSets() const { return m_declaredDataSets; }

    // --- what the module plugs in -----------------------------------------------------------
    // Registers a script function by its declaration ("function RptBfDetail : Boolean;").
    void AddFunction(const QString &declaration, const QString &category = QString(),
                     const QString &description = QString());
    const QVector<TfrxFunctionInfo> &functions() const { return m_functions; }
    const TfrxFunctionInfo *findFunction(const QString &name) const;   // any letter case
    // Called with the function's name as the script spells it and the call's arguments.
    std::function<QVariant(const QString &name, const QVariantList &args)> OnUserFunction;
    // Asked for every variable the report reads; an invalid QVariant leaves it unanswered.
    std::function<QVariant(const QString &varName)> OnGetValue;
    TfrxVariables Variables;
    // Told after every page of a long step: the step, pages done and pages in all (0 while
    // unknown). Returning false stops the step: preparation keeps no pages, printing and
    // export stop, and the step raises EAbort.
    std::function<bool(TfrxProgressStep step, int done, int total)> OnProgress;
    // Asked once an exported file is complete, just before it takes the old one's place,
    // from whichever thread writes it (so it may only read what is safe to read from any
    // thread): false keeps the old file, and the export raises EAbort.
    std::function<bool()> OnBeforeReplace;

    // Objects and bands by name, any letter case; null when there is none.
    TfrxComponent *FindObject(const QString &name) const;
    TfrxMemoView *FindMemo(const QString &name) const;
    TfrxBand *FindBand(const QString &name) const;
    const QList<TfrxBand *> &bands() const { return m_bands; }

    // Datasets by the name the definition uses; the report does not own them.
    void setDataSet(const QString &name, TfrxDataSet *dataSet);
    TfrxDataSet *dataSet(const QString &name) const;

    // --- preparation and output -------------------------------------------------------------
    // Prepares the pages anew from the first row. False when there is nothing to prepare
    // (no definition loaded).
    bool PrepareReport();
    const TfrxPreparedPages &PreparedPages() const { return m_prepared; }
    // Replaces the prepared pages (a prepared report read back from a file).
    void setPreparedPages(TfrxPreparedPages pages) { m_prepared = std::move(pages); }
    // Lets go of the prepared pages, so that the next export prepares anew.
    void ClearPreparedPages() { m_prepared.clear(); }
    QString dumpPreparedPages() const { return m_prepared.dump(); }
    // The date and time printed by [Date] and [Time]; invalid: the moment of preparation.
    void setPrintDateTime(const QDateTime &when) { m_printTime = when; }
    QDateTime printDateTime() const { return m_printTime; }

    // The preview window of the prepared pages (prepared first when there are none).
    TfrxPreviewForm *createPreview(QWidget *parent = nullptr);
    void ShowPreparedReport(QWidget *parent = nullptr);
    // The paper the report prints on: that of the first prepared page (the page design's
    // before any preparation), its orientation and the design's margins.
    QPageLayout PageLayout() const;
    // Prints on the given printer with the paper and orientation it has (what the person
    // chose in the print dialog): a page of another size is scaled to fit and centred. With
    // no printer, on the default one with the report's paper; EReportError when there is none.
    bool Print(QPrinter *printer = nullptr);
    // Writes the prepared pages to a PDF file; with none prepared, prepares the report and
    // paints each page into the file as soon as it is laid out, keeping none (memory stays
    // flat however many pages there are; nothing is left prepared afterwards). The file is
    // replaced only when complete: on any failure or a stop the old file stays as it was and
    // EReportError (EAbort for a stop) is raised. Returns the number of pages written.
    int ExportToPDF(const QString &path);

private:
    friend class TfrxDefinitionReader;
    void clearDefinition();
    void ensurePrepared();

    QString m_name;
    QString m_origin;
    TfrxPageSettings m_page;
    QList<TfrxBand *> m_bands;
    QHash<TNameKey, TfrxComponent *> m_objects;
    QStringList m_declaredDataSets;
    QHash<TNameKey, TfrxDataSet *> m_dataSets;
    QString m_script;
    QVector<TfrxFunctionInfo> m_functions;
    TfrxPreparedPages m_prepared;
    QDateTime m_printTime;
};
