#pragma once

#include "widestring.h"

#include <QtCore/qcontainerfwd.h>

#include <cstdint>
#include <functional>

// The module's entry points: the host loads the module with the user's session, receives the
// process form's window, asks for the server identifiers, passes size requests and unloads
// it. These twelve names, with C linkage, are all the library exports. The platform has one
// calling convention and no export ordinals, so neither is part of the interface.
//
// The window handle is the address of the process form's QWidget. The host shares the Qt
// libraries with the module, so it may reparent, show and resize that widget; it must not
// delete it (the unload does).
//
// Failures (an object that cannot be created, a size text that is not a number) leave the
// function as C++ exceptions derived from std::exception, whose what() is the message in
// UTF-8.

#define VX_MODULE_EXPORT __attribute__((visibility("default")))

using VxWindowHandle = void *;

extern "C" {

// Load arguments, in order: an ignored value, protocol, alias, server, user, password,
// company, the host's parameter string, and "version;date" of the calling client.
// The plain form takes COM wide strings and copies them; a null BSTR is empty.
VX_MODULE_EXPORT VxWindowHandle VOpLoadDll(BSTR pIgnorado, BSTR pStProtocolo, BSTR pStAliasCnx,
                                           BSTR pStParSrv, BSTR pStParUsu, BSTR pStParPas,
                                           BSTR pStParEmp, BSTR pStParHpv,
                                           BSTR pStVersionFecha);
// The same with null-terminated UTF-16 strings; a null pointer is empty.
VX_MODULE_EXPORT VxWindowHandle VOpLoadDllW(const char16_t *pIgnorado,
                                            const char16_t *pStProtocolo,
                                            const char16_t *pStAliasCnx,
                                            const char16_t *pStParSrv,
                                            const char16_t *pStParUsu,
                                            const char16_t *pStParPas,
                                            const char16_t *pStParEmp,
                                            const char16_t *pStParHpv,
                                            const char16_t *pStVersionFecha);
// Closes and releases the process form, then the report data module, then the general
// library; each reference is null afterwards. Without a load it does nothing.
VX_MODULE_EXPORT void VOpUnLoadDll();

// The server identifiers. The plain forms free the BSTR the variable holds and store a new
// copy that the caller owns; the W forms store the address of a constant string of the
// module, valid while the module is loaded. A null variable address is ignored.
VX_MODULE_EXPORT void getServerGuidNet(BSTR *pStResultado);
VX_MODULE_EXPORT void getServerNameNet(BSTR *pStResultado);
VX_MODULE_EXPORT void getServerPublicT(BSTR *pStResultado);
VX_MODULE_EXPORT void getServerGuidNetW(const char16_t **pStResultado);
VX_MODULE_EXPORT void getServerNameNetW(const char16_t **pStResultado);
VX_MODULE_EXPORT void getServerPublicTW(const char16_t **pStResultado);

// Size requests for the process form: width and height in pixels. The W form takes the host
// run-time's counted strings holding decimal integers; a text that is not one raises
// EConvertError (the first text is read first) and nothing is resized. Without a form they
// do nothing.
VX_MODULE_EXPORT void CambiarTamano(int32_t pInAncho, int32_t pInAlto);
VX_MODULE_EXPORT void CambiarTamanoW(const char16_t *pStAncho, const char16_t *pStAlto);
VX_MODULE_EXPORT void CambiarAltura(int32_t pInAlto);

} // extern "C"

// Signatures for a host that resolves the exports at run time.
using TVOpLoadDll = decltype(&VOpLoadDll);
using TVOpLoadDllW = decltype(&VOpLoadDllW);
using TVOpUnLoadDll = decltype(&VOpUnLoadDll);
using TGetServerText = decltype(&getServerGuidNet);
using TGetServerTextW = decltype(&getServerGuidNetW);
using TCambiarTamano = decltype(&CambiarTamano);
using TCambiarTamanoW = decltype(&CambiarTamanoW);
using TCambiarAltura = decltype(&CambiarAltura);

// ---- inside the module -------------------------------------------------------------------

class TFrmFormaProcesos;

// The process form as the exports see it.
extern TFrmFormaProcesos *gFrmProceso;

// Splits gStParHpv into gSlParams (blank-separated items, double-quoted phrases) and keeps
// the first item that begins with "AND" in gStParHpv.
void CargarParametros();
// The split itself: the items of the text, without those that begin with "AND"; the first of
// these goes to `condicion` (empty without one).
QStringList PartirParametros(const QString &texto, QString &condicion);
// Creates, owned by the application object and in this order, the general library, the
// report data module and the process form, and sets gFrmProceso.
void CrearFormas();

// The run-time's decimal integer conversion: optional leading blanks and sign, digits, in
// 32 bits. Raises EConvertError "'<text>' no es un valor entero válido".
int32_t StrToInt(const QString &text);

// Stand-ins for the report data module and the process form (tests that load the module
// without them). Creation runs through the application object (TApplication::CreateForm)
// so that the reference is set before the object's start-up; release deletes the object
// and sets its reference to null. Without a stand-in the module's own objects are created.
struct TObjetoModulo
{
    std::function<void()> crear;
    std::function<void()> liberar;
};
// Step 2: the report data module.
bool RegistrarModuloReporte(TObjetoModulo objeto);
// Step 3: the process form; forma() answers it once created (null when it failed).
bool RegistrarFormaProceso(TObjetoModulo objeto, std::function<TFrmFormaProcesos *()> forma);
