#pragma once

#include "frxband.h"
#include "frxcomponent.h"
#include "frxdataset.h"
#include "frxmemoview.h"
#include "frxpreparedpages.h"
#include "frxreportsettings.h"
#include "frxvariables.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVector>
#include <functional>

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
    QString dumpPreparedPages() const { return m_prepared.dump(); }
    // The date and time printed by [Date] and [Time]; invalid: the moment of preparation.
    void setPrintDateTime(const QDateTime &when) { m_printTime = when; }
    QDateTime printDateTime() const { return m_printTime; }

    // The preview window of the prepared pages (prepared first when there are none).
    TfrxPreviewForm *createPreview(QWidget *parent = nullptr);
    void ShowPreparedReport(QWidget *parent = nullptr);
    // Prints on the given printer, or on the default one; EReportError when there is none.
    bool Print(QPrinter *printer = nullptr);
    void ExportToPDF(const QString &path);

private:
    friend class TfrxDefinitionReader;
    void clearDefinition();
    void ensurePrepared();

    QString m_name;
    QString m_origin;
    TfrxPageSettings m_page;
    QList<TfrxBand *> m_bands;
    QHash<QString, TfrxComponent *> m_objects;     // lower-case name
    QStringList m_declaredDataSets;
    QHash<QString, TfrxDataSet *> m_dataSets;      // lower-case name
    QString m_script;
    QVector<TfrxFunctionInfo> m_functions;
    TfrxPreparedPages m_prepared;
    QDateTime m_printTime;
};
