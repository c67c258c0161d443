// The settlement run without a person: the host's batch road drives the same form, its
// company change, date check, selection and run, and exports the report to a file.
#include "UFasquel.h"
#include "UFasquelApoyo.h"

#include "DFasquel.h"
#include "UGnLibre.h"
#include "application.h"
#include "appserver.h"
#include "clientdataset.h"
#include "exceptions.h"
#include "frxreport.h"
#include "sdcomconnection.h"
#include "vxdbqbe.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>

using namespace ufasquel;

namespace {

// One condition of the batch road's selection: "<campo> <operador> <valor>", with "O " in
// front to join it by OR.
TQbeCondicion leerCondicion(const QString &texto)
{
    QString resto = texto.trimmed();
    TQbeCondicion c;
    if (resto.startsWith(QLatin1String("O "), Qt::CaseInsensitive)) {
        c.o = true;
        resto = resto.mid(2).trimmed();
    }
    const qsizetype blanco = resto.indexOf(QLatin1Char(' '));
    if (resto.isEmpty() || blanco < 0)
        throw EArgumentError(QStringLiteral("La condición «%1» no tiene la forma "
                                            "«campo operador valor».").arg(texto));
    c.campo = resto.left(blanco);
    resto = resto.mid(blanco + 1).trimmed();
    // The longest operator that opens the rest ("no es nulo" before "es nulo").
    QStringList operadores = TVXDBQbe::Operadores();
    std::sort(operadores.begin(), operadores.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &op : std::as_const(operadores)) {
        if (!resto.startsWith(op, Qt::CaseInsensitive))
            continue;
        const QString despues = resto.mid(op.size());
        if (!despues.isEmpty() && op.at(op.size() - 1).isLetter() && !despues.at(0).isSpace())
            continue;
        c.operador = op;
        c.valor = despues.trimmed();
        if (!TVXDBQbe::LlevaValor(op) && !c.valor.isEmpty())
            throw EArgumentError(QStringLiteral("La condición «%1» tiene texto que no es parte "
                                                "de ella: «%2» (el operador «%3» no lleva "
                                                "valor).").arg(texto, c.valor, op));
        return c;
    }
    throw EArgumentError(QStringLiteral("La condición «%1» no tiene un operador válido (%2).")
                             .arg(texto, TVXDBQbe::Operadores().join(QStringLiteral(", "))));
}

#ifdef Q_OS_UNIX
// The signal asked for, if any: a signal handler can reach nothing but static storage.
volatile std::sig_atomic_t gSenalRecibida = 0;

extern "C" void alRecibirSenal(int senal)
{
    gSenalRecibida = senal;
}

// While the report is written to its file: a stop the system asks for (Ctrl+C, a scheduler's
// time limit, a closed terminal) ends the export at the next page, the file as it was before
// and no temporary file left; a second one ends the process at once.
class TInterrupcion
{
public:
    TInterrupcion()
    {
        gSenalRecibida = 0;
        for (size_t i = 0; i < std::size(kSenales); ++i) {
            struct sigaction accion;
            std::memset(&accion, 0, sizeof accion);
            accion.sa_handler = alRecibirSenal;
            sigemptyset(&accion.sa_mask);
            accion.sa_flags = SA_RESETHAND;
            m_instalada[i] = sigaction(kSenales[i], &accion, &m_antes[i]) == 0;
        }
    }
    ~TInterrupcion()
    {
        for (size_t i = 0; i < std::size(kSenales); ++i)
            if (m_instalada[i])
                sigaction(kSenales[i], &m_antes[i], nullptr);
    }
    TInterrupcion(const TInterrupcion &) = delete;
    TInterrupcion &operator=(const TInterrupcion &) = delete;

    // EAbort once a stop was asked for.
    static void revisar(const QString &destino)
    {
        const int senal = gSenalRecibida;
        if (!senal)
            return;
        const QString causa = senal == SIGINT    ? QStringLiteral("Ctrl+C")
                              : senal == SIGHUP ? QStringLiteral("se cerró la terminal")
                                                : QStringLiteral("se pidió terminarla");
        throw EAbort(QStringLiteral("Corrida interrumpida (%1, señal %2): %3.")
                         .arg(causa)
                         .arg(senal)
                         .arg(destino.isEmpty()
                                  ? QStringLiteral("el reporte no se preparó")
                                  : QStringLiteral("el PDF no se escribió y «%1» quedó como "
                                                   "estaba").arg(destino)));
    }

private:
    static constexpr int kSenales[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_antes[std::size(kSenales)];
    bool m_instalada[std::size(kSenales)] = {};
};
#endif

// The report's progress asks, for the time of a step, whether the run is to stop.
class TRevisionDeParada
{
public:
    TRevisionDeParada(TfrxReport &reporte, const QString &destino)
        : m_reporte(reporte), m_antes(reporte.OnProgress)
    {
#ifdef Q_OS_UNIX
        reporte.OnProgress = [destino, antes = m_antes](TfrxProgressStep paso, int hechas,
                                                        int total) {
            TInterrupcion::revisar(destino);
            return !antes || antes(paso, hechas, total);
        };
#else
        Q_UNUSED(destino);
#endif
    }
    ~TRevisionDeParada() { m_reporte.OnProgress = m_antes; }
    TRevisionDeParada(const TRevisionDeParada &) = delete;
    TRevisionDeParada &operator=(const TRevisionDeParada &) = delete;

private:
    TfrxReport &m_reporte;
    std::function<bool(TfrxProgressStep, int, int)> m_antes;
#ifdef Q_OS_UNIX
    TInterrupcion m_interrupcion;
#endif
};

} // namespace

// ---- without a person -------------------------------------------------------------------

void TFrmFasquel::validarFecha()
{
    if (!dtmGnLibre().EsFecha(Variant(EdtFecCesan->text())))
        throw EConvertError(MensajeFechaInvalida() + QStringLiteral(": «")
                            + EdtFecCesan->text() + QStringLiteral("»"));
}

QVariantMap TFrmFasquel::EjecutarLote(const QVariantMap &opciones)
{
    QVariantMap resultado;
    QString resumen;
    int icono = 0;
    Application()->setMessageBoxHook([&](const QString &texto, const QString &, int flags) {
        resumen = texto;
        icono = flags & 0xF0;
        return IDOK;
    });
    const QString pdf = opciones.value(QStringLiteral("pdf")).toString();
    bool reporteHecho = false;
    int omitidos = 0;
    int preparaciones = 0;
    try {
        if (m_corriendo)
            throw Exception(QStringLiteral("Hay una liquidación en curso."));
        // Given at all, even blank, the company must be one.
        const QString empresa = opciones.value(QStringLiteral("empresa")).toString();
        if (!empresa.isEmpty()) {
            const int16_t codigo = TDtmFasquel::CodigoEmpresaDeTexto(empresa);
            const int indice = cmbEmpresa->findText(QString::number(codigo));
            if (indice < 0)
                throw EArgumentError(QStringLiteral("La empresa «%1» no está en la lista de "
                                                    "empresas.").arg(empresa.trimmed()));
            cmbEmpresa->setCurrentIndex(indice);
        }
        cmbEmpresaChange();

        const QString fecha = opciones.value(QStringLiteral("fecha")).toString().trimmed();
        if (!fecha.isEmpty())
            EdtFecCesan->setText(fecha);
        validarFecha();

        const QStringList textos = opciones.value(QStringLiteral("condiciones")).toStringList();
        QVector<TQbeCondicion> condiciones;
        for (const QString &t : textos)
            condiciones.append(leerCondicion(t));
        if (!condiciones.isEmpty() || opciones.value(QStringLiteral("todos")).toBool()) {
            VXDBQbe1Click();
            VXDBQbe1->Ejecutar(condiciones);
        }

        resumen.clear();
        m_lote = true;
        try {
            Procesar();
        } catch (...) {
            m_lote = false;
            throw;
        }
        m_lote = false;
        if (resumen.isEmpty())
            throw Exception(QStringLiteral("La corrida terminó sin resumen."));

        // No preview: the report goes straight to its file (or is only prepared).
        TfrxReport &r = reporte();
        const TReadBatch lecturas(DCOMCnction->GetServer());
        const TRevisionDeParada parada(r, pdf);
        omitidos = dtmFasquel().OmitirFallidos([&] {
            if (!pdf.isEmpty()) {
                r.ClearPreparedPages();   // pages of an earlier preview are not this run's
                r.ExportToPDF(pdf);
            } else {
                if (!r.PrepareReport())
                    throw EReportError(QStringLiteral("El reporte de liquidación no tiene una "
                                                      "definición cargada."));
                resultado.insert(QStringLiteral("paginas"), r.PreparedPages().count());
            }
        }, {}, &preparaciones);
        reporteHecho = true;
        if (!pdf.isEmpty())
            resultado.insert(QStringLiteral("pdf"), pdf);
    } catch (...) {
        resultado.insert(QStringLiteral("error"), mensajeActual());
    }
    Application()->setMessageBoxHook(nullptr);

    const bool conErrores = DtmGnLibre && DtmGnLibre->gBoIndErro && !resumen.isEmpty();
    if (!resumen.isEmpty()) {
        // The summary speaks for the whole run: its last line says how it ended.
        QStringList lineas = resumen.split(QLatin1Char('\r'));
        if (reporteHecho) {
            // The time of the whole run, the report and its file included; the listing's
            // own stays when the server does not answer.
            try {
                const TDateTime fin =
                    fromQDateTime(DCOMCnction->GetServer()->BuscarFechaServidor());
                lineas.first() = QStringLiteral("Tiempo Total de Liquidación: ")
                                 + TDtmGnLibre::TimeEllapsed(gDtHorInic, fin);
            } catch (...) {
            }
        }
        if (!reporteHecho)
            lineas.last() = (pdf.isEmpty() ? QStringLiteral("No se preparó el reporte: ")
                                           : QStringLiteral("No se generó el reporte: "))
                            + resultado.value(QStringLiteral("error")).toString().simplified();
        else if (conErrores)
            lineas.last() = QStringLiteral("Proceso Terminado con Errores. Ver Detalle.");
        resumen = lineas.join(QLatin1Char('\r'));
        if (!reporteHecho || conErrores)
            icono = MB_ICONERROR;
    }
    resultado.insert(QStringLiteral("resumen"), resumen);
    resultado.insert(QStringLiteral("icono"), icono);
    resultado.insert(QStringLiteral("conErrores"), conErrores);
    resultado.insert(QStringLiteral("omitidos"), omitidos);
    resultado.insert(QStringLiteral("preparaciones"), preparaciones);
    QStringList errores;
    if (DtmGnLibre && DtmGnLibre->CdsRptErrores && DtmGnLibre->CdsRptErrores->Active()) {
        TClientDataSet &lista = *DtmGnLibre->CdsRptErrores;
        for (lista.First(); !lista.Eof(); lista.Next())
            errores.append(lista.FieldByName(QStringLiteral("TXT_ERRO")).AsString());
    }
    resultado.insert(QStringLiteral("errores"), errores);
    return resultado;
}
