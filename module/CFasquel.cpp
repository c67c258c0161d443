#include "CFasquel.h"

#include "DFasquel.h"
#include "UFasquel.h"
#include "UGnLibre.h"
#include "Ugnproce.h"
#include "application.h"
#include "archivossesion.h"
#include "exceptions.h"
#include "frmformaprocesos.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <dlfcn.h>
#include <string>

// A view of the form, not its owner: the form is released through FrmFasquel or the registered
// liberar().
TFrmFormaProcesos *gFrmProceso = nullptr;

namespace {

// An empty function here means that the module's own object is used for that step.
struct TRegistro
{
    TObjetoModulo moduloReporte;
    TObjetoModulo formaProceso;
    std::function<TFrmFormaProcesos *()> forma;
};

TRegistro &registro()
{
    // Built on first use, so a registration made from another file's static initialiser works
    // whatever the order of initialisation.
    static TRegistro r;
    return r;
}

// ---- server identifiers -------------------------------------------------------------------

const QString kServerName = QStringLiteral("VFasquel.VFasquelDmr");
const QString kServerNameNet = QStringLiteral("VFasquelBD.VFasquel");
const QString kDefaultGuid = QStringLiteral("{5D1B6A3E-8C47-4F2B-9E61-3A7C0D2F9B84}");
const QString kDefaultGuidNet = QStringLiteral("{A3F09C12-6B5E-4D87-B1C4-72E8D5F3A690}");
const QString kDefaultToken = QStringLiteral("3c7e9a1f5b2d8046");

struct TIdentificadores
{
    QString guid, guidNet, token;
    // The texts the W exports hand out, kept for as long as the module is loaded.
    std::u16string guidNetW, nameNetW, tokenW;
};

// Where the module's settings may be: beside the module, then the suite's settings folder.
QStringList settingsFiles()
{
    QStringList files;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&VOpLoadDllW), &info) && info.dli_fname) {
        const QFileInfo module(QString::fromLocal8Bit(info.dli_fname));
        files << module.absoluteDir().filePath(QStringLiteral("CFasquel.ini"));
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    files << QDir(config).filePath(QStringLiteral("vorbax/CFasquel.ini"));
    return files;
}

QString settingsFile()
{
    const QStringList files = settingsFiles();
    return files.size() > 1 && QFileInfo::exists(files.first()) ? files.first() : files.last();
}

// Case is settled before the match because the patterns accept one case only: a token written
// ABCDEF0123456789 becomes abcdef0123456789 and passes. An absent or blank value falls back
// silently, while a malformed one also leaves a warning.
QString setting(QSettings &ini, const QString &key, const QString &fallback,
                const QRegularExpression &form, bool upper)
{
    QString value = ini.value(key).toString().trimmed();
    value = upper ? value.toUpper() : value.toLower();
    if (value.isEmpty())
        return fallback;
    if (!form.match(value).hasMatch()) {
        qWarning("CFasquel: el valor de %s en la configuración no es válido; se usa el de "
                 "fábrica.", qPrintable(key));
        return fallback;
    }
    return value;
}

std::u16string utf16(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

// Read once per process image: the identifiers are the module's constants.
const TIdentificadores &identificadores()
{
    static const TIdentificadores ids = [] {
        static const QRegularExpression guidForm(
            QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        static const QRegularExpression tokenForm(QStringLiteral("^[0-9a-f]{16}$"));
        QSettings ini(settingsFile(), QSettings::IniFormat);
        TIdentificadores r;
        r.guid = setting(ini, QStringLiteral("Servidor/GUID"), kDefaultGuid, guidForm, true);
        r.guidNet = setting(ini, QStringLiteral("Servidor/GUIDNet"), kDefaultGuidNet, guidForm,
                            true);
        // Both values are already in upper case, so a difference of case does not hide a match.
        // Both are reset, since one alone may not be enough: if GUID was set to the built-in
        // GUIDNet, resetting only GUIDNet would leave them equal.
        if (r.guidNet == r.guid) {
            qWarning("CFasquel: GUIDNet no puede ser igual a GUID; se usan los de fábrica.");
            r.guid = kDefaultGuid;
            r.guidNet = kDefaultGuidNet;
        }
        r.token = setting(ini, QStringLiteral("Servidor/PublicKeyToken"), kDefaultToken,
                          tokenForm, false);
        // The wide copies are made last, once the values are final; the W exports hand out
        // pointers into them, so they must not change afterwards.
        r.guidNetW = utf16(r.guidNet);
        r.nameNetW = utf16(kServerNameNet);
        r.tokenW = utf16(r.token);
        return r;
    }();
    return ids;
}

// Whatever the caller's variable holds is freed first, so it must be null or a valid BSTR, never
// uninitialised.
void storeBSTR(BSTR *target, const QString &text)
{
    if (!target)
        return;
    SysFreeString(*target);
    *target = toBSTR(text);
}

void storeW(const char16_t **target, const std::u16string &text)
{
    if (target)
        *target = text.c_str();
}

// ---- load ---------------------------------------------------------------------------------

bool esBlanco(QChar c)
{
    // Control characters such as tab and newline count as blanks along with the space; a
    // non-breaking space (160) does not.
    return c.unicode() <= 32;
}

QString trimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && esBlanco(s.at(i)))
        ++i;
    return s.mid(i);
}

QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && esBlanco(s.at(n - 1)))
        --n;
    return s.left(n);
}

QString trim(const QString &s)
{
    return trimRight(trimLeft(s));
}

VxWindowHandle cargar(const QString &protocolo, const QString &alias, const QString &servidor,
                      const QString &usuario, const QString &clave, const QString &empresa,
                      const QString &parametros, const QString &versionFecha)
{
    TApplication::instance();
    readHostSession();

    gStParSrv = servidor;
    gStParUsu = usuario;
    gStParPas = clave;
    gStParEmp = empresa;
    gStParHpv = parametros;
    gStAliasCnx = alias;
    if (!trim(gStParHpv).isEmpty())
        CargarParametros();
    gStProtocolo = protocolo;

    const TIdentificadores &ids = identificadores();
    gStServerGUID = ids.guid;
    gStServerName = kServerName;
    gStServerGUIDNet = ids.guidNet;
    gStServerNameNet = kServerNameNet;
    gStPublicKeyToken = ids.token;

    // Without a semicolon the whole text is the version and the date is empty.
    const QStringList partes = versionFecha.split(QLatin1Char(';'));
    gStVersionCliente = partes.value(0);
    gStFechaCliente = partes.value(1);

    // What the session reads and writes: no file the module writes may take its place.
    if (trim(protocolo).compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0)
        vxarchivos::ProtegerBaseDeDatos(trim(alias));
    for (const QString &file : settingsFiles())
        vxarchivos::ProtegerConfiguracion(file);
    vxarchivos::ProtegerConfiguracion(TDtmGnLibre::RutaTextosIniPredeterminada(),
                                      Qt::CaseInsensitive);

    CrearFormas();
    return static_cast<QWidget *>(gFrmProceso);
}

} // namespace

// ---- registration -------------------------------------------------------------------------

bool RegistrarModuloReporte(TObjetoModulo objeto)
{
    registro().moduloReporte = std::move(objeto);
    return true;
}

bool RegistrarFormaProceso(TObjetoModulo objeto, std::function<TFrmFormaProcesos *()> forma)
{
    registro().formaProceso = std::move(objeto);
    registro().forma = std::move(forma);
    return true;
}

// ---- parameter string ---------------------------------------------------------------------

QStringList PartirParametros(const QString &texto, QString &condicion)
{
    QStringList items;
    QString resto = trimLeft(texto);
    while (!trim(resto).isEmpty()) {
        resto = trim(resto);
        QString item;
        if (resto.startsWith(QLatin1Char('"'))) {
            // A phrase; without its closing quote it runs to the end of the string.
            const qsizetype cierre = resto.indexOf(QLatin1Char('"'), 1);
            if (cierre < 0) {
                item = trim(resto.mid(1));
                resto.clear();
            } else {
                item = trim(resto.mid(1, cierre - 1));
                resto = trim(resto.mid(cierre + 1));
            }
        } else {
            // A quote inside an item is part of it: only the blank separates items.
            const qsizetype blanco = resto.indexOf(QLatin1Char(' '));
            if (blanco < 0) {
                item = trim(resto);
                resto.clear();
            } else {
                item = trim(resto.left(blanco));
                resto = trim(resto.mid(blanco + 1));
            }
        }
        items.append(item);
    }

    condicion.clear();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (items.at(i).toUpper().startsWith(QLatin1String("AND"))) {
            condicion = items.at(i);
            items.removeAt(i);
        }
    }
    return items;
}

void CargarParametros()
{
    QString condicion;
    gSlParams = std::make_unique<QStringList>(PartirParametros(gStParHpv, condicion));
    gStParHpv = condicion;
}

// ---- objects ------------------------------------------------------------------------------

void CrearFormas()
{
    // Each reference is set before its object's start-up runs: the report data module
    // reaches the general library, the form the report data module.
    TApplication &app = *TApplication::instance();
    app.CreateForm(DtmGnLibre);
    if (registro().moduloReporte.crear)
        registro().moduloReporte.crear();
    else
        app.CreateForm(DtmFasquel);
    if (registro().formaProceso.crear) {
        registro().formaProceso.crear();
        // Asked only after crear() has run. A null answer means that no form was made, and the
        // load then returns a null handle.
        gFrmProceso = registro().forma ? registro().forma() : nullptr;
    } else {
        app.CreateForm(FrmFasquel);
        gFrmProceso = FrmFasquel;
    }
}

int32_t StrToInt(const QString &text)
{
    // Only leading blanks are dropped: " 42" gives 42, but "42 " raises.
    const QString t = trimLeft(text);
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = form.match(t).hasMatch();
    // Read in 64 bits so that the range can be checked afterwards: 2147483648 converts here and is
    // refused below. A number too long even for 64 bits clears ok.
    const qlonglong value = ok ? t.toLongLong(&ok, 10) : 0;
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(text));
    return int32_t(value);
}

// ---- exports ------------------------------------------------------------------------------

extern "C" {

VxWindowHandle VOpLoadDll(BSTR, BSTR pStProtocolo, BSTR pStAliasCnx, BSTR pStParSrv,
                          BSTR pStParUsu, BSTR pStParPas, BSTR pStParEmp, BSTR pStParHpv,
                          BSTR pStVersionFecha)
{
    return cargar(fromBSTR(pStProtocolo), fromBSTR(pStAliasCnx), fromBSTR(pStParSrv),
                  fromBSTR(pStParUsu), fromBSTR(pStParPas), fromBSTR(pStParEmp),
                  fromBSTR(pStParHpv), fromBSTR(pStVersionFecha));
}

VxWindowHandle VOpLoadDllW(const char16_t *, const char16_t *pStProtocolo,
                           const char16_t *pStAliasCnx, const char16_t *pStParSrv,
                           const char16_t *pStParUsu, const char16_t *pStParPas,
                           const char16_t *pStParEmp, const char16_t *pStParHpv,
                           const char16_t *pStVersionFecha)
{
    return cargar(fromWideZ(pStProtocolo), fromWideZ(pStAliasCnx), fromWideZ(pStParSrv),
                  fromWideZ(pStParUsu), fromWideZ(pStParPas), fromWideZ(pStParEmp),
                  fromWideZ(pStParHpv), fromWideZ(pStVersionFecha));
}

void VOpUnLoadDll()
{
    // Each reference is cleared once its object is gone, so a second unload (or a resize
    // after this one) finds nothing.
    gFrmProceso = nullptr;
    if (registro().formaProceso.liberar) {
        if (registro().forma && registro().forma())
            registro().formaProceso.liberar();
    } else if (FrmFasquel) {
        TFrmFasquel *forma = FrmFasquel;
        // The form gets its close handling before it is deleted. gFrmProceso is already null, so a
        // size request arriving meanwhile is ignored, while FrmFasquel stays set until the object
        // is gone.
        forma->close();
        delete forma;
        FrmFasquel = nullptr;
    }
    if (registro().moduloReporte.liberar) {
        registro().moduloReporte.liberar();
    } else if (DtmFasquel) {
        delete DtmFasquel;
        DtmFasquel = nullptr;
    }
    if (DtmGnLibre) {
        // Released last because the objects above reach it. The reference is cleared before the
        // delete, so code run by the destructor sees null.
        TDtmGnLibre *libre = DtmGnLibre;
        DtmGnLibre = nullptr;
        delete libre;
    }
}

void getServerGuidNet(BSTR *pStResultado)
{
    // Works before any load: the first call for an identifier reads the settings.
    storeBSTR(pStResultado, identificadores().guidNet);
}

void getServerNameNet(BSTR *pStResultado)
{
    storeBSTR(pStResultado, kServerNameNet);
}

void getServerPublicT(BSTR *pStResultado)
{
    storeBSTR(pStResultado, identificadores().token);
}

void getServerGuidNetW(const char16_t **pStResultado)
{
    // Points into the static that identificadores() builds, so repeated calls give the same
    // address.
    storeW(pStResultado, identificadores().guidNetW);
}

void getServerNameNetW(const char16_t **pStResultado)
{
    storeW(pStResultado, identificadores().nameNetW);
}

void getServerPublicTW(const char16_t **pStResultado)
{
    storeW(pStResultado, identificadores().tokenW);
}

void CambiarTamano(int32_t pInAncho, int32_t pInAlto)
{
    if (gFrmProceso)
        gFrmProceso->CambiarTamano(pInAncho, pInAlto);
}

void CambiarTamanoW(const char16_t *pStAncho, const char16_t *pStAlto)
{
    // The texts are converted whether or not there is a form, so a bad one raises even when there
    // is nothing to resize.
    const int32_t ancho = StrToInt(fromUnicodeString(pStAncho));
    const int32_t alto = StrToInt(fromUnicodeString(pStAlto));
    CambiarTamano(ancho, alto);
}

void CambiarAltura(int32_t pInAlto)
{
    if (gFrmProceso)
        gFrmProceso->CambiarAltura(pInAlto);
}

} // extern "C"
