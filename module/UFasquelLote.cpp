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
#include <atomic>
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
// The stop asked for, if any: set by the handler on whichever thread the system picks, read
// by the run on its own. A handler can reach nothing but static storage and may take no
// lock, hence an atomic that needs none.
std::atomic<int> gSenalRecibida{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void alRecibirSenal(int senal)
{
    gSenalRecibida.store(senal);
}
#endif

// From the start of a run to its end: a stop the system asks for (Ctrl+C, a scheduler's time
// limit, a closed terminal) ends the run at its next step, the old PDF kept and no temporary
// file left; a second one ends the process at once. Once the guard is gone the stops are
// the system's again; the one it caught is acted on by the caller (senal()).
class TInterrupcion
{
public:
    TInterrupcion()
    {
#ifdef Q_OS_UNIX
        gSenalRecibida = 0;
        for (size_t i = 0; i < std::size(kSenales); ++i) {
            struct sigaction accion;
            std::memset(&accion, 0, sizeof accion);
            accion.sa_handler = alRecibirSenal;
            sigemptyset(&accion.sa_mask);
            accion.sa_flags = SA_RESETHAND;
            m_instalada[i] = sigaction(kSenales[i], &accion, &m_antes[i]) == 0;
        }
#endif
    }
    ~TInterrupcion()
    {
#ifdef Q_OS_UNIX
        for (size_t i = 0; i < std::size(kSenales); ++i)
            if (m_instalada[i])
                sigaction(kSenales[i], &m_antes[i], nullptr);
#endif
    }
    TInterrupcion(const TInterrupcion &) = delete;
    TInterrupcion &operator=(const TInterrupcion &) = delete;

    // The signal of the stop asked for during the last run; 0 for none.
    static int senal()
    {
#ifdef Q_OS_UNIX
        return gSenalRecibida.load();
#else
        return 0;
#endif
    }

    // What stopped the run, for its message: "Corrida interrumpida (Ctrl+C, señal 2)".
    static QString corridaInterrumpida(int senal)
    {
        const QString causa = senal == SIGINT ? QStringLiteral("Ctrl+C")
#ifdef SIGHUP
                              : senal == SIGHUP ? QStringLiteral("se cerró la terminal")
#endif
                                                : QStringLiteral("se pidió terminarla");
        return QStringLiteral("Corrida interrumpida (%1, señal %2)").arg(causa).arg(senal);
    }

    // EAbort once a stop was asked for; destino: the PDF, empty when there is none.
    static void revisar(const QString &destino)
    {
        const int s = senal();
        if (!s)
            return;
        throw EAbort(corridaInterrumpida(s) + QStringLiteral(": ")
                     + (destino.isEmpty() ? QStringLiteral("el reporte no se preparó.")
                                          : QStringLiteral("el PDF no se escribió y «%1» quedó "
                                                           "como estaba.").arg(destino)));
    }

private:
#ifdef Q_OS_UNIX
    static constexpr int kSenales[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_antes[std::size(kSenales)];
    bool m_instalada[std::size(kSenales)] = {};
#endif
};

// The report's progress asks, for the time of a step, whether the run is to stop; the
// export asks once more just before the new file takes the old one's place.
class TRevisionDeParada
{
public:
    TRevisionDeParada(TfrxReport &reporte, const QString &destino)
        : m_reporte(reporte), m_antes(reporte.OnProgress)
    {
        reporte.OnProgress = [destino, antes = m_antes](TfrxProgressStep paso, int hechas,
                                                        int total) {
            TInterrupcion::revisar(destino);
            return !antes || antes(paso, hechas, total);
        };
        // From the painting thread: it reads the atomic alone.
        reporte.OnBeforeReplace = [] { return TInterrupcion::senal() == 0; };
    }
    ~TRevisionDeParada()
    {
        m_reporte.OnProgress = m_antes;
        m_reporte.OnBeforeReplace = nullptr;
    }
    TRevisionDeParada(const TRevisionDeParada &) = delete;
    TRevisionDeParada &operator=(const TRevisionDeParada &) = delete;

private:
    TfrxReport &m_reporte;
    std::function<bool(TfrxProgressStep, int, int)> m_antes;
};

} // namespace

// ---- without a person -------------------------------------------------------------------

void TFrmFasquel::validarFecha()
{
    if (!dtmGnLibre().EsFecha(Variant(EdtFecCesan->text())))
        throw EConvertError(MensajeFechaInvalida() + QStringLiteral(": «")
                            + EdtFecCesan->text() + QStringLiteral("»"));
}

void TFrmFasquel::correrLote(const QVariantMap &opciones, QString &resumen,
                             QVariantMap &resultado, int &omitidos)
{
    const QString pdf = opciones.value(QStringLiteral("pdf")).toString();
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
    TInterrupcion::revisar(pdf);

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
    TInterrupcion::revisar(pdf);

    // No preview: the report goes straight to its file (or is only prepared).
    TfrxReport &r = reporte();
    const TReadBatch lecturas(DCOMCnction->GetServer());
    const TRevisionDeParada parada(r, pdf);
    int preparaciones = 0;
    try {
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
        resultado.insert(QStringLiteral("preparaciones"), preparaciones);
    } catch (const EAbort &) {
        TInterrupcion::revisar(pdf);   // the stop's own words, when it was one
        throw;
    }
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
    {
        const TInterrupcion interrupcion;   // from the start of the run to its end
        // The listing looks at it once per employee.
        m_revisarParada = [&pdf] { TInterrupcion::revisar(pdf); };
        try {
            correrLote(opciones, resumen, resultado, omitidos);
            reporteHecho = true;
            if (!pdf.isEmpty())
                resultado.insert(QStringLiteral("pdf"), pdf);
        } catch (...) {
            resultado.insert(QStringLiteral("error"), mensajeActual());
        }
        m_revisarParada = nullptr;
    }
    Application()->setMessageBoxHook(nullptr);
    // The stops are the system's again. One the guard caught after the run's last look came
    // once the report was made: the PDF is complete and in place.
    const int senal = TInterrupcion::senal();
    const bool interrumpidaAlFinal = reporteHecho && senal;
    if (interrumpidaAlFinal)
        resultado.insert(QStringLiteral("error"),
                         TInterrupcion::corridaInterrumpida(senal)
                             + (pdf.isEmpty() ? QStringLiteral(" con el reporte ya preparado.")
                                              : QStringLiteral(" con el PDF ya escrito: «%1» "
                                                               "tiene el reporte completo.")
                                                    .arg(pdf)));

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
        else if (interrumpidaAlFinal)
            lineas.last() = resultado.value(QStringLiteral("error")).toString();
        else if (conErrores)
            lineas.last() = QStringLiteral("Proceso Terminado con Errores. Ver Detalle.");
        resumen = lineas.join(QLatin1Char('\r'));
        if (!reporteHecho || interrumpidaAlFinal || conErrores)
            icono = MB_ICONERROR;
    }
    resultado.insert(QStringLiteral("resumen"), resumen);
    resultado.insert(QStringLiteral("icono"), icono);
    resultado.insert(QStringLiteral("conErrores"), conErrores);
    resultado.insert(QStringLiteral("omitidos"), omitidos);
    QStringList errores;
    if (DtmGnLibre && DtmGnLibre->CdsRptErrores && DtmGnLibre->CdsRptErrores->Active()) {
        TClientDataSet &lista = *DtmGnLibre->CdsRptErrores;
        for (lista.First(); !lista.Eof(); lista.Next())
            errores.append(lista.FieldByName(QStringLiteral("TXT_ERRO")).AsString());
    }
    resultado.insert(QStringLiteral("errores"), errores);
    return resultado;
}
