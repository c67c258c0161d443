#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

// The long steps of a report, as its progress callback names them.
enum class TfrxProgressStep { Preparing, Printing, Exporting };

// Paper and margins of the report's page design, in millimetres.
struct TfrxPageSettings
{
    QString name = QStringLiteral("Page1");
    int paperSize = 1;            // the platform's paper code: 1 letter
    double paperWidth = 215.9;    // portrait width
    double paperHeight = 279.4;
    bool landscape = false;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;

    static double mmToPx(double mm) { return mm * 96.0 / 25.4; }
    double widthMm() const { return landscape ? paperHeight : paperWidth; }
    double heightMm() const { return landscape ? paperWidth : paperHeight; }
    QSizeF sizePx() const { return {mmToPx(widthMm()), mmToPx(heightMm())}; }
};

struct TfrxPreviewSettings
{
    double zoom = 1.0;
    bool allowEdit = false;       // prepared pages are never edited here
    QStringList buttons;
    bool modal = true;            // ShowPreparedReport waits until the preview closes
};

struct TfrxPDFSettings
{
    QString name = QStringLiteral("frxPDFExport1");
    int imageQuality = 95;
    bool outline = false;
    bool background = false;
    bool htmlTags = true;
    bool showProgress = true;
    bool overwritePrompt = false;
    bool pdfA = false;
    QStringList permissions;
};

// A function the script may call, answered by the report's user-function event.
struct TfrxFunctionInfo
{
    QString name;
    QString declaration;
    QString category;
    QString description;
    QStringList parameters;
    QString resultType;           // empty for a procedure
};
