#pragma once

#include "dataset.h"
#include "variant.h"

#include <QPointer>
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
TVariantArray soloEmpresa();   // the company alone, as the company's queries take it
QString mensajeDe(const std::exception &error);
QString mensajeActual();      // only inside a catch block

// The employee list's row, put back when the scope ends however it ends: the run and the
// report's preparation walk the list, and the clerk finds the grid on the row he left.
class TFilaDeLista
{
public:
    explicit TFilaDeLista(TDataSet &lista)
        : m_lista(&lista), m_fila(lista.Active() ? lista.RecNo() : -1),
          m_registros(lista.Active() ? lista.RecordCount() : -1)
    {
    }
    ~TFilaDeLista()
    {
        // The same list still: the run changes no row of it.
        if (!m_lista || m_fila < 1 || !m_lista->Active()
            || m_lista->RecordCount() != m_registros || m_lista->RecNo() == m_fila)
            return;
        try {
            m_lista->setRecNo(m_fila);
        } catch (...) {
        }
    }
    TFilaDeLista(const TFilaDeLista &) = delete;
    TFilaDeLista &operator=(const TFilaDeLista &) = delete;

private:
    QPointer<TDataSet> m_lista;
    int m_fila;
    int m_registros;
};

} // namespace ufasquel
