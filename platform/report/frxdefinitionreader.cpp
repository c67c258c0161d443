/*
 * Builds a TfrxReport from the JSON text of its definition, refusing keys it does not know. read()
 * fills the report-wide settings first, because bands and objects are checked against them: the
 * page gives the band width, and the declared datasets limit what a band or picture may name.
 * readBand() then creates each band and its objects through readObject(), which merges the styles
 * into the object's own keys before reading it. Links between bands are resolved by linkBands() in
 * a second pass, when all names are known. Errors leave through fail() as an exception, so a
 * report whose reading failed is only partly filled.
 */
#include "frxdefinitionreader.h"

#include "exceptions.h"
#include "frxband.h"
#include "frxlineview.h"
#include "frxmemoview.h"
#include "frxpictureview.h"
#include "frxreport.h"
#include "frxshapeview.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

// Keys accepted on objects of any type; each branch of readObject() adds its own to them. There is
// no "comment" here: that key is accepted at the root and on bands, not on objects.
const QStringList kGeometryKeys = {QStringLiteral("name"), QStringLiteral("type"),
                                   QStringLiteral("left"), QStringLiteral("top"),
                                   QStringLiteral("width"), QStringLiteral("height"),
                                   QStringLiteral("visible"), QStringLiteral("style"),
                                   QStringLiteral("stretch"), QStringLiteral("shift")};

// Memo keys. The flat ones such as "bold" or "fontSize" are shortcuts for the same settings inside
// "font", and readTextStyle() prefers them to it.
const QStringList kTextKeys = {QStringLiteral("text"), QStringLiteral("font"),
                               QStringLiteral("bold"), QStringLiteral("italic"),
                               QStringLiteral("underline"), QStringLiteral("fontSize"),
                               QStringLiteral("fontName"), QStringLiteral("fontColor"),
                               QStringLiteral("hAlign"), QStringLiteral("vAlign"),
                               QStringLiteral("frame"), QStringLiteral("frameWidth"),
                               QStringLiteral("frameColor"), QStringLiteral("fill"),
                               QStringLiteral("wordWrap"), QStringLiteral("html"),
                               QStringLiteral("gapX"), QStringLiteral("gapY"),
                               QStringLiteral("highlight")};

// Band and object names are held to plain ASCII identifiers: "Memo1" and "_x" match, while
// "1Memo", "Año" and the empty string do not. Rejecting the empty string also catches a missing
// "name".
bool isIdentifier(const QString &name)
{
    // Static, so the pattern is built on the first call and reused for each later name.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Lets long texts be written in JSON as a list of lines: ["a", "b"] gives "a\nb", and a plain
// string is returned as it is. A missing value gives an empty string; a list element that is not a
// string becomes an empty line.
QString joinedText(const QJsonValue &value)
{
    if (value.isArray()) {
        QStringList lines;
        for (const QJsonValue &v : value.toArray())
            lines << v.toString();
        return lines.join(QLatin1Char('\n'));
    }
    return value.toString();
}

} // namespace

// The origin is used just to tell the user, in the messages of fail(), which definition is wrong.
TfrxDefinitionReader::TfrxDefinitionReader(TfrxReport &report, const QString &origin)
    : m_report(report), m_origin(origin)
{
}

// Never returns. The callers rely on this and have no return after it: the code below a failed
// check assumes that the check held, for instance that a band pointer is not null.
void TfrxDefinitionReader::fail(const QString &detail) const
{
    // Both values go in one arg() call, so a "%2" that happens to be part of the origin is not
    // taken for a placeholder.
    throw EReportError(QStringLiteral("Definición de reporte \"%1\" no válida: %2")
                           .arg(m_origin, detail));
}

// Turns a misspelt key into an error; otherwise the value would silently fall back to its default.
// Key names are compared with their case. An empty object passes, which is what lets optional
// sections be left out. The owner is a phrase with its article, ready to follow "en" in the
// message.
void TfrxDefinitionReader::checkKeys(const QJsonObject &json, const QStringList &allowed,
                                     const QString &owner) const
{
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (!allowed.contains(it.key()))
            fail(QStringLiteral("propiedad desconocida \"%1\" en %2.").arg(it.key(), owner));
    }
}

// The statements below depend on their order: page, styles and datasets must be in place before
// the first readBand(), and the script before the check of the band procedures at the end.
void TfrxDefinitionReader::read(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        const int offset = error.offset;
        const int line = text.left(offset).count('\n') + 1;
        fail(QStringLiteral("error de sintaxis en la línea %1: %2.")
                 .arg(line).arg(error.errorString()));
    }
    // Valid JSON may also be an array at the top level, which parses without error but has no keys
    // to read.
    if (!doc.isObject())
        fail(QStringLiteral("el texto no es un objeto JSON."));
    const QJsonObject root = doc.object();
    checkKeys(root, {QStringLiteral("report"), QStringLiteral("page"), QStringLiteral("printer"),
                     QStringLiteral("preview"), QStringLiteral("pdfExport"),
                     QStringLiteral("font"), QStringLiteral("styles"),
                     QStringLiteral("dataSets"), QStringLiteral("variables"),
                     QStringLiteral("script"), QStringLiteral("bands"),
                     QStringLiteral("comment")},
              QStringLiteral("el reporte"));

    // Here and below, a missing key or a value of another type reads as the default, and
    // toObject() on a missing section gives an empty object, so that whole section takes its
    // defaults.
    m_report.m_name = root.value(QLatin1String("report")).toString();
    m_report.PrinterName = root.value(QLatin1String("printer")).toString();
    readPage(root.value(QLatin1String("page")).toObject());

    const QJsonObject preview = root.value(QLatin1String("preview")).toObject();
    checkKeys(preview, {QStringLiteral("zoom"), QStringLiteral("allowEdit"),
                        QStringLiteral("buttons")}, QStringLiteral("la vista previa"));
    // The default of 1.0 covers a missing zoom only; an explicit 0 or negative number reaches the
    // check and is refused.
    m_report.PreviewOptions.zoom = preview.value(QLatin1String("zoom")).toDouble(1.0);
    if (m_report.PreviewOptions.zoom <= 0)
        fail(QStringLiteral("el zoom de la vista previa debe ser mayor que cero."));
    m_report.PreviewOptions.allowEdit = preview.value(QLatin1String("allowEdit")).toBool(false);
    // Cleared first so that the list holds the definition's buttons alone, without those already
    // set on the report.
    m_report.PreviewOptions.buttons.clear();
    for (const QJsonValue &b : preview.value(QLatin1String("buttons")).toArray())
        m_report.PreviewOptions.buttons << b.toString();

    const QJsonObject pdf = root.value(QLatin1String("pdfExport")).toObject();
    checkKeys(pdf, {QStringLiteral("name"), QStringLiteral("imageQuality"),
                    QStringLiteral("outline"), QStringLiteral("background"),
                    QStringLiteral("htmlTags"), QStringLiteral("showProgress"),
                    QStringLiteral("overwritePrompt"), QStringLiteral("pdfA"),
                    QStringLiteral("permissions")}, QStringLiteral("la exportación PDF"));
    TfrxPDFSettings &p = m_report.PDFExport;
    // Each option has its default here, so a definition without "pdfExport" still sets every field
    // of the settings.
    p.name = pdf.value(QLatin1String("name")).toString(QStringLiteral("frxPDFExport1"));
    p.imageQuality = pdf.value(QLatin1String("imageQuality")).toInt(95);
    p.outline = pdf.value(QLatin1String("outline")).toBool(false);
    p.background = pdf.value(QLatin1String("background")).toBool(false);
    p.htmlTags = pdf.value(QLatin1String("htmlTags")).toBool(true);
    p.showProgress = pdf.value(QLatin1String("showProgress")).toBool(true);
    p.overwritePrompt = pdf.value(QLatin1String("overwritePrompt")).toBool(false);
    p.pdfA = pdf.value(QLatin1String("pdfA")).toBool(false);
    p.permissions.clear();
    for (const QJsonValue &v : pdf.value(QLatin1String("permissions")).toArray())
        p.permissions << v.toString();

    // Kept as raw JSON and applied per object by withStyles(). Their contents are therefore
    // checked when an object uses them, and an error in a style that no object names goes
    // unreported.
    m_defaultFont = root.value(QLatin1String("font")).toObject();
    m_styles = root.value(QLatin1String("styles")).toObject();

    // An entry may be a plain string or an object with a "name"; both forms give the same result.
    for (const QJsonValue &v : root.value(QLatin1String("dataSets")).toArray()) {
        const QString name = v.isObject() ? v.toObject().value(QLatin1String("name")).toString()
                                          : v.toString();
        if (name.isEmpty())
            fail(QStringLiteral("un conjunto de datos no tiene nombre."));
        // Compared without regard to case, like the lookups made later for bands and pictures:
        // after "Ventas", a second "ventas" is a duplicate.
        if (m_report.m_declaredDataSets.contains(name, Qt::CaseInsensitive))
            fail(QStringLiteral("el conjunto de datos \"%1\" está repetido.").arg(name));
        m_report.m_declaredDataSets << name;
    }

    m_report.Variables.clear();
    for (const QJsonValue &v : root.value(QLatin1String("variables")).toArray()) {
        const QJsonObject cat = v.toObject();
        checkKeys(cat, {QStringLiteral("category"), QStringLiteral("names")},
                  QStringLiteral("las variables"));
        const QString category = cat.value(QLatin1String("category")).toString();
        m_report.Variables.addCategory(category);
        for (const QJsonValue &n : cat.value(QLatin1String("names")).toArray()) {
            // As with the datasets, a variable is either a bare name or an object with a name and
            // a value.
            const QString name = n.isObject()
                                     ? n.toObject().value(QLatin1String("name")).toString()
                                     : n.toString();
            if (name.isEmpty())
                fail(QStringLiteral("una variable de la categoría \"%1\" no tiene nombre.")
                         .arg(category));
            // For a bare name n.toObject() is empty, so the value passed is an invalid QVariant:
            // the variable is declared without a value.
            m_report.Variables.add(name, category,
                                   n.toObject().value(QLatin1String("value")).toVariant());
        }
    }

    m_report.m_script = joinedText(root.value(QLatin1String("script")));

    const QJsonValue bands = root.value(QLatin1String("bands"));
    // A missing "bands" is not an array and fails the first test, so one message covers both the
    // missing and the empty list.
    if (!bands.isArray() || bands.toArray().isEmpty())
        fail(QStringLiteral("no hay bandas."));
    for (const QJsonValue &b : bands.toArray())
        readBand(b.toObject());
    // Must wait until all bands are created: a band may name another that comes later in the list.
    linkBands();

    // Every before-print procedure must exist in the script.
    for (TfrxBand *band : m_report.m_bands) {
        if (band->onBeforePrint.isEmpty())
            continue;
        // Searches the script's text for the word "function", the exact name and an opening
        // parenthesis. For a procedure "Antes", "function Antes(" matches but "function AntesDos("
        // does not, because only spaces may stand between name and parenthesis. The name is
        // escaped since it comes from the definition and was not checked as an identifier.
        const QRegularExpression re(QStringLiteral("\\bfunction\\s+%1\\s*\\(")
                                        .arg(QRegularExpression::escape(band->onBeforePrint)));
        if (!re.match(m_report.m_script).hasMatch())
            fail(QStringLiteral("el procedimiento \"%1\" de la banda \"%2\" no está en el guion.")
                     .arg(band->onBeforePrint, band->name()));
    }
}

// Fills a local copy and stores it in the report at the end, so a page that fails a check does not
// replace the previous settings. Sizes and margins are in millimetres; the default paper is 8.5 by
// 11 inches.
void TfrxDefinitionReader::readPage(const QJsonObject &page)
{
    checkKeys(page, {QStringLiteral("name"), QStringLiteral("paperSize"), QStringLiteral("width"),
                     QStringLiteral("height"), QStringLiteral("orientation"),
                     QStringLiteral("margins")}, QStringLiteral("la página"));
    TfrxPageSettings s;
    s.name = page.value(QLatin1String("name")).toString(QStringLiteral("Page1"));
    s.paperSize = page.value(QLatin1String("paperSize")).toInt(1);
    s.paperWidth = page.value(QLatin1String("width")).toDouble(215.9);
    s.paperHeight = page.value(QLatin1String("height")).toDouble(279.4);
    const QString orientation = page.value(QLatin1String("orientation")).toString(
        QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        fail(QStringLiteral("orientación de página desconocida \"%1\".").arg(orientation));
    s.landscape = orientation == QLatin1String("landscape");
    const QJsonObject m = page.value(QLatin1String("margins")).toObject();
    checkKeys(m, {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"),
                  QStringLiteral("bottom")}, QStringLiteral("los márgenes"));
    s.leftMargin = m.value(QLatin1String("left")).toDouble(10);
    s.topMargin = m.value(QLatin1String("top")).toDouble(10);
    s.rightMargin = m.value(QLatin1String("right")).toDouble(10);
    s.bottomMargin = m.value(QLatin1String("bottom")).toDouble(10);
    if (s.paperWidth <= 0 || s.paperHeight <= 0)
        fail(QStringLiteral("el tamaño del papel debe ser mayor que cero."));
    // The two margins of each direction must add up to less than the paper, not just as much: with
    // a width of 200, margins of 100 and 100 fail. This keeps the printable width that readBand()
    // gives to the bands above zero.
    if (s.leftMargin < 0 || s.topMargin < 0 || s.rightMargin < 0 || s.bottomMargin < 0
        || s.leftMargin + s.rightMargin >= s.widthMm()
        || s.topMargin + s.bottomMargin >= s.heightMm())
        fail(QStringLiteral("los márgenes no caben en el papel."));
    m_report.m_page = s;
}

// Creates one band with its own values and objects. The names of other bands in its JSON are left
// for linkBands().
void TfrxDefinitionReader::readBand(const QJsonObject &json)
{
    const QString name = json.value(QLatin1String("name")).toString();
    if (!isIdentifier(name))
        fail(QStringLiteral("nombre de banda no válido \"%1\".").arg(name));
    const QString owner = QStringLiteral("la banda \"%1\"").arg(name);
    checkKeys(json, {QStringLiteral("name"), QStringLiteral("kind"), QStringLiteral("height"),
                     QStringLiteral("visible"), QStringLiteral("onBeforePrint"),
                     QStringLiteral("stretched"), QStringLiteral("startNewPage"),
                     QStringLiteral("allowSplit"),
                     QStringLiteral("child"), QStringLiteral("printChildIfInvisible"),
                     QStringLiteral("dataSet"), QStringLiteral("master"),
                     QStringLiteral("header"), QStringLiteral("footer"),
                     QStringLiteral("printIfDetailEmpty"), QStringLiteral("printIfEmpty"),
                     QStringLiteral("condition"), QStringLiteral("dataBand"),
                     QStringLiteral("groupFooter"), QStringLiteral("objects"),
                     QStringLiteral("comment")}, owner);
    // Has no initial value; it is read only after kindFromName() has returned true.
    TfrxBandKind kind;
    const QString kindText = json.value(QLatin1String("kind")).toString();
    if (!TfrxBand::kindFromName(kindText, kind))
        fail(QStringLiteral("la banda \"%1\" tiene un tipo desconocido \"%2\".")
                 .arg(name, kindText));
    // Bands and objects share one set of names, so a band may not be called like an object of an
    // earlier band either.
    if (m_report.m_objects.contains(name))
        fail(QStringLiteral("el nombre \"%1\" está repetido.").arg(name));

    // The report is the QObject parent, so it also frees the band when a later check throws. The
    // order of m_bands is that of the definition, and linkBands() derives the order of details and
    // groups from it.
    auto *band = new TfrxBand(name, kind, &m_report);
    m_report.m_bands << band;
    m_report.m_objects.insert(name, band);
    // Keeps the band's JSON for the second pass, which reads the references from it.
    m_bandJson.insert(band, json);

    const double height = json.value(QLatin1String("height")).toDouble(0);
    if (height < 0)
        fail(QStringLiteral("la altura de la banda \"%1\" es negativa.").arg(name));
    // A band takes the whole printable width; the definition gives just its height, already in
    // pixels. With paper 215.9 mm wide and margins of 10 mm, 195.9 mm remain, about 740 pixels at
    // 96 per inch.
    band->setRect(QRectF(0, 0, TfrxPageSettings::mmToPx(
                                   m_report.m_page.widthMm() - m_report.m_page.leftMargin
                                   - m_report.m_page.rightMargin),
                         height));
    band->setVisible(json.value(QLatin1String("visible")).toBool(true));
    band->onBeforePrint = json.value(QLatin1String("onBeforePrint")).toString();
    band->stretched = json.value(QLatin1String("stretched")).toBool(false);
    band->startNewPage = json.value(QLatin1String("startNewPage")).toBool(false);
    band->allowSplit = json.value(QLatin1String("allowSplit")).toBool(false);
    band->printChildIfInvisible = json.value(QLatin1String("printChildIfInvisible")).toBool(false);
    // These two are on unless the definition turns them off, as in the initial values of TfrxBand;
    // the flags above them are off by default.
    band->printIfDetailEmpty = json.value(QLatin1String("printIfDetailEmpty")).toBool(true);
    band->printIfEmpty = json.value(QLatin1String("printIfEmpty")).toBool(true);
    band->dataSet = json.value(QLatin1String("dataSet")).toString();
    band->condition = json.value(QLatin1String("condition")).toString();

    // A data band is driven by the rows of its dataset, so the name must be given and be among
    // those declared in "dataSets".
    if (band->isDataBand()) {
        if (band->dataSet.isEmpty())
            fail(QStringLiteral("la banda de datos \"%1\" no indica su conjunto de datos.")
                     .arg(name));
        if (!m_report.m_declaredDataSets.contains(band->dataSet, Qt::CaseInsensitive))
            fail(QStringLiteral("el conjunto de datos \"%1\" de la banda \"%2\" no está "
                                "declarado.").arg(band->dataSet, name));
    }
    // A condition of blanks alone counts as missing.
    if (kind == TfrxBandKind::GroupHeader && band->condition.trimmed().isEmpty())
        fail(QStringLiteral("el encabezado de grupo \"%1\" no tiene condición.").arg(name));

    // Read in list order, which is the drawing order. An element that is not a JSON object arrives
    // as an empty one and is refused by readObject() for its name.
    for (const QJsonValue &o : json.value(QLatin1String("objects")).toArray())
        readObject(band, o.toObject());
}

// Null means that the key is absent or empty; a name that matches no band throws. Callers can thus
// treat null as "not given" and decide whether the link was required. Here the owner is the bare
// band name, not a phrase with article as in checkKeys().
TfrxBand *TfrxDefinitionReader::bandRef(const QJsonObject &json, const char *key,
                                        const QString &owner) const
{
    const QString ref = json.value(QLatin1String(key)).toString();
    if (ref.isEmpty())
        return nullptr;
    TfrxBand *band = m_report.FindBand(ref);
    if (!band)
        fail(QStringLiteral("la banda \"%1\" hace referencia a la banda inexistente \"%2\".")
                 .arg(owner, ref));
    return band;
}

// Turns the band names of the JSON into pointers, checking the kind at both ends of each link, and
// then checks the finished structure as a whole in the loops that follow.
void TfrxDefinitionReader::linkBands()
{
    QSet<TfrxBand *> attached;   // bands printed by another band
    // Records that a band is printed by another and refuses a second owner, in whatever role: a
    // band used as the header of one data band cannot also be the child of another. Links to a
    // master or to a data band do not pass through here, because several bands may share the same
    // one.
    auto attach = [&](TfrxBand *owner, TfrxBand *band, const char *role) {
        if (attached.contains(band))
            fail(QStringLiteral("la banda \"%1\" está unida a más de una banda (%2 de \"%3\").")
                     .arg(band->name(), QLatin1String(role), owner->name()));
        if (band == owner)
            fail(QStringLiteral("la banda \"%1\" se refiere a sí misma.").arg(owner->name()));
        attached.insert(band);
    };

    for (TfrxBand *band : m_report.m_bands) {
        const QJsonObject json = m_bandJson.value(band);
        const QString name = band->name();
        // Bands of any kind may have a child, but the child itself must be of kind Child.
        if (TfrxBand *child = bandRef(json, "child", name)) {
            if (child->kind() != TfrxBandKind::Child)
                fail(QStringLiteral("la banda hija \"%1\" de \"%2\" no es de tipo child.")
                         .arg(child->name(), name));
            attach(band, child, "hija");
            band->child = child;
        }
        TfrxBand *header = bandRef(json, "header", name);
        TfrxBand *footer = bandRef(json, "footer", name);
        TfrxBand *master = bandRef(json, "master", name);
        // The three references are resolved before this test, so a name that does not exist is
        // reported first. Empty references come back null and are tolerated on other kinds of
        // band.
        if ((header || footer || master) && !band->isDataBand())
            fail(QStringLiteral("solo una banda de datos tiene encabezado, pie o maestra "
                                "(\"%1\").").arg(name));
        if (header) {
            // A Child band may also serve as header, and below as footer; attach() then counts it
            // as taken.
            if (header->kind() != TfrxBandKind::Header && header->kind() != TfrxBandKind::Child)
                fail(QStringLiteral("el encabezado \"%1\" de \"%2\" debe ser de tipo header o "
                                    "child.").arg(header->name(), name));
            attach(band, header, "encabezado");
            band->header = header;
        }
        if (footer) {
            if (footer->kind() != TfrxBandKind::Footer && footer->kind() != TfrxBandKind::Child)
                fail(QStringLiteral("el pie \"%1\" de \"%2\" debe ser de tipo footer o child.")
                         .arg(footer->name(), name));
            attach(band, footer, "pie");
            band->footer = footer;
        }
        // The kind and the presence of a master must agree: detail bands need one and master bands
        // may not have one.
        if (band->kind() == TfrxBandKind::DetailData && !master)
            fail(QStringLiteral("la banda de detalle \"%1\" no indica su banda maestra.")
                     .arg(name));
        if (band->kind() == TfrxBandKind::MasterData && master)
            fail(QStringLiteral("la banda maestra \"%1\" no puede tener maestra; use "
                                "detailData.").arg(name));
        if (master) {
            if (!master->isDataBand())
                fail(QStringLiteral("la maestra \"%1\" de \"%2\" no es una banda de datos.")
                         .arg(master->name(), name));
            // Linked in both directions. Since the loop follows m_bands, the details of a master
            // end up, and print, in the order of the definition: D1 listed before D2 gives D1, D2.
            band->master = master;
            master->details << band;
        }
        if (band->kind() == TfrxBandKind::GroupHeader) {
            TfrxBand *data = bandRef(json, "dataBand", name);
            if (!data || !data->isDataBand())
                fail(QStringLiteral("el encabezado de grupo \"%1\" no indica su banda de datos.")
                         .arg(name));
            band->dataBand = data;
            // TfrxBand expects the group headers outermost first, and they are added here in
            // definition order. For a country group around a city group, the country header must
            // therefore come first in "bands".
            data->groups << band;
            // The group footer is optional; a group without one keeps a null pointer.
            if (TfrxBand *gf = bandRef(json, "groupFooter", name)) {
                if (gf->kind() != TfrxBandKind::GroupFooter)
                    fail(QStringLiteral("el pie de grupo \"%1\" de \"%2\" no es de tipo "
                                        "groupFooter.").arg(gf->name(), name));
                attach(band, gf, "pie de grupo");
                band->groupFooter = gf;
            }
        } else if (json.contains(QLatin1String("dataBand"))
                   || json.contains(QLatin1String("groupFooter"))) {
            // Tests for the key and not for its value, so even an empty "dataBand" is refused on
            // other kinds of band, unlike an empty "header" or "master".
            fail(QStringLiteral("solo un encabezado de grupo indica dataBand y groupFooter "
                                "(\"%1\").").arg(name));
        }
    }

    // Detail chains must end at a master band.
    for (TfrxBand *band : m_report.m_bands) {
        // Among n bands a chain without a loop has at most n - 1 masters, so more steps than bands
        // proves a cycle. With three bands where A and B are each other's master, the fourth step
        // fails. A band that names itself as master is also caught here, as that link skips
        // attach(). Without the count the walk would not end.
        int depth = 0;
        for (TfrxBand *b = band->master; b; b = b->master) {
            if (++depth > m_report.m_bands.size())
                fail(QStringLiteral("las bandas maestras de \"%1\" forman un ciclo.")
                         .arg(band->name()));
        }
    }
    // Every child, header, footer and group footer must be printed by some band.
    for (TfrxBand *band : m_report.m_bands) {
        const TfrxBandKind k = band->kind();
        const bool needsOwner = k == TfrxBandKind::Child || k == TfrxBandKind::Header
                                || k == TfrxBandKind::Footer || k == TfrxBandKind::GroupFooter;
        // These kinds print only through the band that refers to them, so one without an owner
        // would silently never appear.
        if (needsOwner && !attached.contains(band))
            fail(QStringLiteral("la banda \"%1\" no está unida a ninguna otra banda.")
                     .arg(band->name()));
    }
    int pageHeaders = 0, pageFooters = 0;
    for (TfrxBand *band : m_report.m_bands) {
        // A comparison adds 1 when true and 0 when false.
        pageHeaders += band->kind() == TfrxBandKind::PageHeader;
        pageFooters += band->kind() == TfrxBandKind::PageFooter;
    }
    if (pageHeaders > 1 || pageFooters > 1)
        fail(QStringLiteral("hay más de un encabezado o pie de página."));
}

// Returns the object's keys laid over those of its styles, from weakest to strongest: default
// font, styles in the order named, the object itself. Fonts are merged key by key, anything else
// is replaced whole. With a default font of Arial 9, a style font of size 12 and an object font
// with bold, the result is Arial 12 bold.
QJsonObject TfrxDefinitionReader::withStyles(const QJsonObject &json, const QString &owner) const
{
    QStringList names;
    const QJsonValue style = json.value(QLatin1String("style"));
    // "style" takes one name or a list of them; in a list, the later style wins over the earlier
    // ones.
    if (style.isArray()) {
        for (const QJsonValue &v : style.toArray())
            names << v.toString();
    } else if (style.isString()) {
        names << style.toString();
    }
    QJsonObject merged;
    QJsonObject font = m_defaultFont;
    auto mergeIn = [&](const QJsonObject &src) {
        for (auto it = src.constBegin(); it != src.constEnd(); ++it) {
            if (it.key() == QLatin1String("font")) {
                const QJsonObject f = it.value().toObject();
                for (auto fi = f.constBegin(); fi != f.constEnd(); ++fi)
                    font.insert(fi.key(), fi.value());
            } else if (it.key() != QLatin1String("style")) {
                // The "style" key itself is dropped, so a style that names another style does not
                // bring it in.
                merged.insert(it.key(), it.value());
            }
        }
    };
    for (const QString &n : names) {
        if (!m_styles.contains(n))
            fail(QStringLiteral("el estilo \"%1\" de %2 no existe.").arg(n, owner));
        mergeIn(m_styles.value(n).toObject());
    }
    // Last, so that the object's own keys win over every style.
    mergeIn(json);
    // Set even when empty, and on objects of any type. This is why the key lists of pictures,
    // lines and shapes in readObject() include "font".
    merged.insert(QStringLiteral("font"), font);
    return merged;
}

// Expects JSON already merged by withStyles(). Colours and sizes are checked here so that the
// message can name the object.
void TfrxDefinitionReader::readTextStyle(const QJsonObject &json, TfrxTextStyle &style,
                                         const QString &owner) const
{
    const QJsonObject font = json.value(QLatin1String("font")).toObject();
    checkKeys(font, {QStringLiteral("name"), QStringLiteral("size"), QStringLiteral("bold"),
                     QStringLiteral("italic"), QStringLiteral("underline"),
                     QStringLiteral("color")}, QStringLiteral("la fuente de ") + owner);
    // Each font setting is looked up in three steps: the flat key, the key inside "font", the
    // built-in default. The flat key wins wherever it came from: a style with "fontSize" 12 beats
    // an object whose "font" has size 8.
    style.font.name = json.value(QLatin1String("fontName"))
                          .toString(font.value(QLatin1String("name")).toString(
                              QStringLiteral("Arial")));
    // toInt() takes whole numbers only. A "fontSize" of 8.5 counts as not given and passes on to
    // the size inside "font", or to 9 without one.
    style.font.size = json.value(QLatin1String("fontSize"))
                          .toInt(font.value(QLatin1String("size")).toInt(9));
    if (style.font.size <= 0)
        fail(QStringLiteral("tamaño de fuente no válido en %1.").arg(owner));
    style.font.bold = json.value(QLatin1String("bold"))
                          .toBool(font.value(QLatin1String("bold")).toBool(false));
    style.font.italic = json.value(QLatin1String("italic"))
                            .toBool(font.value(QLatin1String("italic")).toBool(false));
    style.font.underline = json.value(QLatin1String("underline"))
                               .toBool(font.value(QLatin1String("underline")).toBool(false));
    const QString color = json.value(QLatin1String("fontColor"))
                              .toString(font.value(QLatin1String("color")).toString(
                                  QStringLiteral("#000000")));
    style.font.color = QColor(color);
    if (!style.font.color.isValid())
        fail(QStringLiteral("color de fuente no válido \"%1\" en %2.").arg(color, owner));

    Qt::Alignment h = Qt::AlignLeft;
    const QString ha = json.value(QLatin1String("hAlign")).toString(QStringLiteral("left"));
    if (ha == QLatin1String("center"))
        h = Qt::AlignHCenter;
    else if (ha == QLatin1String("right"))
        h = Qt::AlignRight;
    else if (ha == QLatin1String("justify"))
        h = Qt::AlignJustify;
    else if (ha != QLatin1String("left"))
        fail(QStringLiteral("alineación horizontal desconocida \"%1\" en %2.").arg(ha, owner));
    Qt::Alignment v = Qt::AlignTop;
    const QString va = json.value(QLatin1String("vAlign")).toString(QStringLiteral("top"));
    if (va == QLatin1String("center"))
        v = Qt::AlignVCenter;
    else if (va == QLatin1String("bottom"))
        v = Qt::AlignBottom;
    else if (va != QLatin1String("top"))
        fail(QStringLiteral("alineación vertical desconocida \"%1\" en %2.").arg(va, owner));
    // One horizontal and one vertical flag, each with a default, so both directions are always
    // set.
    style.align = h | v;

    const QString frame = json.value(QLatin1String("frame")).toString();
    style.frame.sides = fsNone;
    // Tested before the letters, since "all" read letter by letter would fail on its "a". It must
    // be in lower case, while the side letters may be in either.
    if (frame == QLatin1String("all")) {
        style.frame.sides = fsAll;
    } else {
        // Sides are combined as bits, so order and repetition do not matter: "LT", "tl" and "LTL"
        // all give left and top. An empty string leaves fsNone.
        for (const QChar c : frame) {
            switch (c.toUpper().unicode()) {
            case 'L': style.frame.sides |= fsLeft; break;
            case 'T': style.frame.sides |= fsTop; break;
            case 'R': style.frame.sides |= fsRight; break;
            case 'B': style.frame.sides |= fsBottom; break;
            default:
                fail(QStringLiteral("marco no válido \"%1\" en %2 (use L, T, R, B o all).")
                         .arg(frame, owner));
            }
        }
    }
    style.frame.width = json.value(QLatin1String("frameWidth")).toDouble(1.0);
    style.frame.color = QColor(json.value(QLatin1String("frameColor"))
                                   .toString(QStringLiteral("#000000")));
    const QString fill = json.value(QLatin1String("fill")).toString();
    // An invalid QColor stands for no fill. The check after it must therefore look at the text
    // too, to tell a colour left out from one that cannot be read.
    style.fill = fill.isEmpty() ? QColor() : QColor(fill);
    if (!fill.isEmpty() && !style.fill.isValid())
        fail(QStringLiteral("color de relleno no válido \"%1\" en %2.").arg(fill, owner));
    style.wordWrap = json.value(QLatin1String("wordWrap")).toBool(true);
    style.html = json.value(QLatin1String("html")).toBool(false);
    style.gapX = json.value(QLatin1String("gapX")).toDouble(2.0);
    style.gapY = json.value(QLatin1String("gapY")).toDouble(1.0);
    // Called last, with all the fields above already set.
    style.update();
}

// Reads one object and adds it to its band. Name and type are settled first, then the branch for
// the type creates the object, and the keys common to all types are applied at the end.
void TfrxDefinitionReader::readObject(TfrxBand *band, const QJsonObject &raw)
{
    const QString name = raw.value(QLatin1String("name")).toString();
    if (!isIdentifier(name))
        fail(QStringLiteral("nombre de objeto no válido \"%1\" en la banda \"%2\".")
                 .arg(name, band->name()));
    if (m_report.m_objects.contains(name))
        fail(QStringLiteral("el nombre \"%1\" está repetido.").arg(name));
    const QString owner = QStringLiteral("el objeto \"%1\"").arg(name);
    // The name was taken from the raw JSON, so a style cannot supply it; from here on, anything
    // else may come from a style, the type included.
    const QJsonObject json = withStyles(raw, owner);
    const QString type = json.value(QLatin1String("type")).toString(QStringLiteral("memo"));

    // Each branch below sets it or throws, so it is not null when the common part uses it.
    TfrxComponent *object = nullptr;
    if (type == QLatin1String("memo")) {
        checkKeys(json, kGeometryKeys + kTextKeys, owner);
        // The band is the parent, so an object whose reading fails halfway is freed with the band.
        // The same holds for the other types.
        auto *memo = new TfrxMemoView(name, band);
        TfrxTextStyle style;
        readTextStyle(json, style, owner);
        memo->setStyle(style);
        memo->setDesignText(joinedText(json.value(QLatin1String("text"))));
        const QJsonObject hl = json.value(QLatin1String("highlight")).toObject();
        checkKeys(hl, {QStringLiteral("condition"), QStringLiteral("fill"),
                       QStringLiteral("fontColor")}, QStringLiteral("el resaltado de ") + owner);
        memo->highlight.condition = hl.value(QLatin1String("condition")).toString();
        // Assigned only when the key is present, so that otherwise the memo keeps its own initial
        // colours.
        if (hl.contains(QLatin1String("fill")))
            memo->highlight.fill = QColor(hl.value(QLatin1String("fill")).toString());
        if (hl.contains(QLatin1String("fontColor")))
            memo->highlight.fontColor = QColor(hl.value(QLatin1String("fontColor")).toString());
        object = memo;
    } else if (type == QLatin1String("picture")) {
        checkKeys(json, kGeometryKeys + QStringList{QStringLiteral("dataSet"),
                                                    QStringLiteral("field"),
                                                    QStringLiteral("image"),
                                                    QStringLiteral("file"),
                                                    QStringLiteral("center"),
                                                    QStringLiteral("keepAspect"),
                                                    QStringLiteral("fit"),
                                                    QStringLiteral("font")}, owner);
        auto *pic = new TfrxPictureView(name, band);
        pic->dataSet = json.value(QLatin1String("dataSet")).toString();
        pic->field = json.value(QLatin1String("field")).toString();
        // True when just one of the two is given: a picture reads from a field of a dataset, or
        // has neither.
        if (pic->dataSet.isEmpty() != pic->field.isEmpty())
            fail(QStringLiteral("%1 indica dataSet y field juntos.").arg(owner));
        if (!pic->dataSet.isEmpty()
            && !m_report.m_declaredDataSets.contains(pic->dataSet, Qt::CaseInsensitive))
            fail(QStringLiteral("el conjunto de datos \"%1\" de %2 no está declarado.")
                     .arg(pic->dataSet, owner));
        // An embedded image takes precedence; "file" is looked at only without the "image" key.
        if (json.contains(QLatin1String("image"))) {
            const QByteArray bytes = QByteArray::fromBase64(
                json.value(QLatin1String("image")).toString().toLatin1());
            pic->picture = TfrxPictureView::imageFromBlob(bytes);
            if (pic->picture.isNull())
                fail(QStringLiteral("la imagen de %1 no se puede leer.").arg(owner));
        } else if (json.contains(QLatin1String("file"))) {
            const QString file = json.value(QLatin1String("file")).toString();
            // Only Qt resource paths are accepted, so a definition does not depend on files of the
            // machine it runs on.
            if (!file.startsWith(QLatin1String(":/")))
                fail(QStringLiteral("la imagen fija de %1 debe ser un recurso (\":/...\").")
                         .arg(owner));
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                fail(QStringLiteral("no se encuentra la imagen \"%1\" de %2.").arg(file, owner));
            pic->picture = TfrxPictureView::imageFromBlob(f.readAll());
        }
        pic->center = json.value(QLatin1String("center")).toBool(true);
        pic->keepAspect = json.value(QLatin1String("keepAspect")).toBool(true);
        // The JSON key is "fit" because "stretch" is already taken, on all objects, by the stretch
        // mode read further down.
        pic->stretch = json.value(QLatin1String("fit")).toBool(true);
        object = pic;
    } else if (type == QLatin1String("line")) {
        checkKeys(json, kGeometryKeys + QStringList{QStringLiteral("color"),
                                                    QStringLiteral("lineWidth"),
                                                    QStringLiteral("font")}, owner);
        auto *line = new TfrxLineView(name, band);
        line->color = QColor(json.value(QLatin1String("color")).toString(
            QStringLiteral("#000000")));
        line->lineWidth = json.value(QLatin1String("lineWidth")).toDouble(1.0);
        object = line;
    } else if (type == QLatin1String("shape")) {
        checkKeys(json, kGeometryKeys + QStringList{QStringLiteral("frameColor"),
                                                    QStringLiteral("lineWidth"),
                                                    QStringLiteral("fill"),
                                                    QStringLiteral("font")}, owner);
        auto *shape = new TfrxShapeView(name, band);
        shape->frameColor = QColor(json.value(QLatin1String("frameColor")).toString(
            QStringLiteral("#000000")));
        // The key is "lineWidth", as for lines, although the field is the frame's width.
        shape->frameWidth = json.value(QLatin1String("lineWidth")).toDouble(1.0);
        const QString fill = json.value(QLatin1String("fill")).toString();
        // As with memos, an invalid colour means no fill.
        shape->fill = fill.isEmpty() ? QColor() : QColor(fill);
        object = shape;
    } else {
        fail(QStringLiteral("%1 tiene un tipo desconocido \"%2\".").arg(owner, type));
    }

    const double w = json.value(QLatin1String("width")).toDouble(0);
    const double h = json.value(QLatin1String("height")).toDouble(0);
    if (w < 0 || h < 0)
        fail(QStringLiteral("%1 tiene un tamaño negativo.").arg(owner));
    // Position is relative to the band, in pixels, and may be negative; only the size is checked.
    // A missing size is 0.
    object->setRect(QRectF(json.value(QLatin1String("left")).toDouble(0),
                           json.value(QLatin1String("top")).toDouble(0), w, h));
    object->setVisible(json.value(QLatin1String("visible")).toBool(true));

    // The JSON words differ from the enum names: "actual" stands for ActualHeight and "max" for
    // MaxHeight.
    const QString stretch = json.value(QLatin1String("stretch")).toString(QStringLiteral("none"));
    if (stretch == QLatin1String("none"))
        object->stretchMode = TfrxStretchMode::None;
    else if (stretch == QLatin1String("grow"))
        object->stretchMode = TfrxStretchMode::Grow;
    else if (stretch == QLatin1String("actual"))
        object->stretchMode = TfrxStretchMode::ActualHeight;
    else if (stretch == QLatin1String("max"))
        object->stretchMode = TfrxStretchMode::MaxHeight;
    else
        fail(QStringLiteral("modo de estiramiento desconocido \"%1\" en %2.")
                 .arg(stretch, owner));
    const QString shift = json.value(QLatin1String("shift")).toString(QStringLiteral("always"));
    if (shift == QLatin1String("always"))
        object->shiftMode = TfrxShiftMode::Always;
    else if (shift == QLatin1String("overlap"))
        object->shiftMode = TfrxShiftMode::WhenOverlapped;
    else if (shift == QLatin1String("never"))
        object->shiftMode = TfrxShiftMode::Never;
    else
        fail(QStringLiteral("modo de desplazamiento desconocido \"%1\" en %2.")
                 .arg(shift, owner));

    // Added only after all checks have passed. Entering the name now makes the next object or band
    // with the same name fail as a duplicate.
    band->objects << object;
    m_report.m_objects.insert(name, object);
}
