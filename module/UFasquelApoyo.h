#pragma once

#include <QString>
#include <cstdint>
#include <exception>

class TDtmFasquel;
class TDtmGnLibre;

// What the process form's units share: the module's data modules, and the message of the
// failure being handled.
namespace ufasquel {

TDtmFasquel &dtmFasquel();   // raises when the report data module is not created
TDtmGnLibre &dtmGnLibre();   // raises when the general library is not loaded
int16_t codigoEmpresa();
QString mensajeDe(const std::exception &error);
QString mensajeActual();      // only inside a catch block

} // namespace ufasquel
