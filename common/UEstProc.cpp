/*
 * Drives a progress display (bar, labels, elapsed time) from a single row that describes the
 * employee being processed. IniciarEstado comes first: it creates the shared gEstTimer, binds the
 * widgets and chooses the mode. In local mode RegistrarProceso writes the row to an in-memory
 * dataset and calls ActualizarEstado, which refreshes at once. In remote mode RegistrarProceso
 * does nothing, and ActualizarEstado starts a timer whose ticks query the server for the row. Both
 * modes end in ActEstado, which paints what the row says.
 */
#include "UEstProc.h"

#include "UGnLibre.h"
#include "UGnLibreTexto.h"
#include "appserver.h"
#include "clientdataset.h"
#include "exceptions.h"
#include "gaugeinterface.h"
#include "remoteserver.h"
#include "sclientdataset.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QtDebug>

// Created by the first IniciarEstado and reused by later runs. Null means that no run has started,
// and the functions below test for that.
TEstTimer *gEstTimer = nullptr;

namespace {

constexpr int kIntervaloRemoto = 19980;   // ms between refreshes of the remote row
constexpr int kPausaRemota = 666;         // ms, twice per remote refresh

// Cuts off the fraction and keeps the result within the 0 to 255 that QColor accepts: 127.5 gives
// 127.
int componente(double valor)
{
    return qBound(0, int(valor), 255);
}

void pintar(TEstTimer &e)
{
    e.FBarra->setForeColor(QColor(componente(e.FColorRojo), componente(e.FColorVerde), 0));
}

} // namespace

TEstTimer::TEstTimer()
{
    // The parent is the application object, so the timer can be deleted before this object is;
    // ActualizarEstado tests FTimer before using it for that reason.
    FTimer = new QTimer(QCoreApplication::instance());
    FTimer->setInterval(kIntervaloRemoto);
    QObject::connect(FTimer, &QTimer::timeout, FTimer, [this]() { TimerActualizar(); });
}

TEstTimer::~TEstTimer()
{
    // Deleting the timer also ends its connection, so no tick can call into this object
    // afterwards.
    delete FTimer.data();
    delete FCdsGnRgpro;
    delete FVdsGnRgpro;
}

void TEstTimer::TimerActualizar()
{
    // Nothing may escape into the event loop; the next tick tries again.
    try {
        ActEstado();
    } catch (const Exception &e) {
        qWarning().noquote() << "Estado del proceso:" << e.Message();
    } catch (const std::exception &e) {
        qWarning() << "Estado del proceso:" << e.what();
    }
}

void TEstTimer::ActEstado()
{
    TDataSet *fila = nullptr;
    if (FBoLocal) {
        if (!FVdsGnRgpro || !FVdsGnRgpro->FindField(QStringLiteral("COD_EMPL")))
            return;   // nothing registered in this run yet
        fila = FVdsGnRgpro;
    } else {
        if (!FCdsGnRgpro)
            return;
        // Closed first so that the Open below runs the query again and brings the current row, not
        // the one from the last refresh.
        FCdsGnRgpro->Close();
        FCdsGnRgpro->setRemoteServer(FDComCnction);
        FCdsGnRgpro->setProviderName(QStringLiteral("DtsPGnRgpro"));
        TParams &params = FCdsGnRgpro->Params();
        // The dataset lives on between ticks, so its parameters are created only on the first
        // refresh; creating them again would add duplicates.
        if (params.Count() == 0) {
            params.CreateParam(ftSmallint, QStringLiteral("PSM_COD_EMPR"), ptInput);
            params.CreateParam(ftInteger, QStringLiteral("PIN_RMT_IPRO"), ptInput);
            params.CreateParam(ftString, QStringLiteral("PST_COD_PROG"), ptInput);
            params.CreateParam(ftString, QStringLiteral("PST_COD_USUA"), ptInput);
        }
        params.ParamByName(QStringLiteral("PSM_COD_EMPR")).setAsSmallInt(FCodEmpr);
        params.ParamByName(QStringLiteral("PIN_RMT_IPRO")).setAsInteger(FInSessionID);
        FCdsGnRgpro->Open();
        fila = FCdsGnRgpro;
    }

    const TField *codEmpl = fila->FindField(QStringLiteral("COD_EMPL"));
    // A missing field is treated like code 0: no employee to show, so the display keeps what it
    // had.
    const double codigo = codEmpl ? codEmpl->AsFloat() : 0;
    if (codigo != 0) {
        FLblInfo->setText(codEmpl->AsString() + QLatin1Char(' ')
                          + gnlibre::TrimBlancos(fila->FieldByName(QStringLiteral("NOM_EMPL"))
                                                     .AsString()));

        TAppServer *servidor = FDComCnction ? FDComCnction->GetServer() : nullptr;
        // On a timer tick this exception is logged by TimerActualizar. In local mode it travels up
        // to the caller of RegistrarProceso, whose own try block does not cover the refresh.
        if (!servidor)
            throw EServerError(QStringLiteral("Estado del proceso: no hay conexión con el "
                                              "servidor de aplicaciones"));
        // The elapsed time ends at the server's clock, not this machine's, so a start time taken
        // from a different clock would distort it.
        const TDateTime ahora = fromQDateTime(servidor->BuscarFechaServidor());
        FLblTiempo->setText(TDtmGnLibre::TimeEllapsed(FDtHorInic, ahora));

        const int32_t total = fila->FieldByName(QStringLiteral("NUM_RGPR")).AsInteger();
        // A total of zero leaves the count from IniciarEstado in force, and the bar's maximum is
        // touched only when the total changes.
        if (total > 0 && total != FCantRegis) {
            FCantRegis = total;
            FBarra->setMaxValue(total);
        }
        // The description label is optional, and an empty description leaves the last text
        // standing.
        if (FLblDesProc) {
            const QString descripcion = gnlibre::TrimBlancos(
                fila->FieldByName(QStringLiteral("DES_RGPR")).AsString());
            if (!descripcion.isEmpty())
                FLblDesProc->setText(descripcion);
        }
        const int32_t hechos = fila->FieldByName(QStringLiteral("NRO_REGI")).AsInteger();
        FBarra->setProgress(hechos);
        FLblItemActual->setText(QStringLiteral("%1 de %2").arg(hechos).arg(FCantRegis));

        // Green to yellow over the first half, yellow to red over the second.
        const int maximo = FBarra->MaxValue();
        // Each refresh moves the colour one step, whatever number of items went by. With 100 items
        // the step is 255 / 50 = 5.1: red reaches 255 at item 50, where the ratio is 0.5 and not
        // yet above it, and from item 51 green falls until it is 0 at item 100. The test on maximo
        // avoids a division by zero.
        const double avance = maximo > 0 ? double(FBarra->Progress()) / maximo : 0;
        if (avance > 0.5)
            FColorVerde = qMax(0.0, FColorVerde - FPasosDeColor);
        else
            FColorRojo = qMin(255.0, FColorRojo + FPasosDeColor);
        pintar(*this);
        FBarra->Repaint();

        // The run keeps the main thread busy, so without this call the labels would not be
        // redrawn. It delivers other pending events as well, which means their handlers can run in
        // the middle of a walk.
        QCoreApplication::processEvents();
        FCodEmpl = codigo;
    }
    // The two pauses block the calling thread for 1,332 ms in total, and no events are handled
    // during that time. They also happen when the row had no employee to show.
    if (!FBoLocal) {
        QThread::msleep(kPausaRemota);
        QThread::msleep(kPausaRemota);
    }
}

void IniciarEstado(IGauge *pGgeBarra, int32_t pInCantRegis, QLabel *pLblInfo,
                   QLabel *pLblTiempo, QLabel *pLblItemActual, QLabel *pLblDesProc,
                   bool pBoLocal)
{
    // Checked before any state changes, so a refused call leaves a former run as it was. The
    // description label is not tested because it may be null.
    if (!pGgeBarra || !pLblInfo || !pLblTiempo || !pLblItemActual)
        throw EArgumentError(QStringLiteral("Estado del proceso: faltan la barra de progreso o "
                                            "las etiquetas de la información"));
    if (!gEstTimer)
        gEstTimer = new TEstTimer;
    TEstTimer &e = *gEstTimer;
    e.FBoLocal = pBoLocal;

    // Exactly one of the two datasets exists after this, the one for the chosen mode. A new local
    // dataset has no fields yet, which is how ActEstado knows that nothing has been registered in
    // this run.
    delete e.FVdsGnRgpro;
    e.FVdsGnRgpro = nullptr;
    delete e.FCdsGnRgpro;
    e.FCdsGnRgpro = nullptr;
    if (pBoLocal) {
        e.FVdsGnRgpro = new TClientDataSet;
        e.FVdsGnRgpro->setName(QStringLiteral("VdsGnRgpro"));
    } else {
        e.FCdsGnRgpro = new SClientDataSet;
        e.FCdsGnRgpro->setName(QStringLiteral("CdsGnRgpro"));
    }

    e.FCantRegis = pInCantRegis;
    // The gauge and the labels are borrowed. Later refreshes write to them, so they must stay
    // alive as long as the display is in use.
    e.FBarra = pGgeBarra;
    e.FLblInfo = pLblInfo;
    e.FLblTiempo = pLblTiempo;
    e.FLblItemActual = pLblItemActual;
    if (pLblDesProc)
        e.FLblDesProc = pLblDesProc;

    e.FLblInfo->clear();
    e.FLblTiempo->setText(QStringLiteral("0D:0H:0M:0S"));
    e.FLblItemActual->setText(QStringLiteral("0 de %1").arg(pInCantRegis));
    if (pLblDesProc)
        pLblDesProc->setText(QStringLiteral("Procesando..."));

    e.FCodEmpl = 0;
    e.FBarra->setMaxValue(pInCantRegis);
    e.FBarra->setProgress(0);
    // The bar starts pure green. The step computed below spends the whole 255 over half of the
    // items: 200 items give 2.55.
    e.FColorRojo = 0;
    e.FColorVerde = 255;
    pintar(e);
    // A run of no items never registers one: it needs no colour step.
    e.FPasosDeColor = pInCantRegis != 0 ? 255.0 / (pInCantRegis / 2.0) : 0;
}

void RegistrarProceso(const QString &pStCodUsua, const QString &pStCodProg, int32_t pInRmtIpro,
                      int16_t pSmCodEmpr, double pDoCodEmpl, const QString &pStNomEmpl,
                      int32_t pInNroRegi, const QString &pStResRgpr, const QString &pStDesRgpr,
                      TDateTime pDtFecRgpr, int32_t pInNumRgpr)
{
    // Before the first run there is nothing to show, as in the remote mode.
    if (!gEstTimer || !gEstTimer->FBoLocal || !gEstTimer->FVdsGnRgpro)
        return;
    TEstTimer &e = *gEstTimer;
    // Zero means that the caller gives no total, so the count passed to IniciarEstado is used.
    const int32_t total = pInNumRgpr != 0 ? pInNumRgpr : e.FCantRegis;
    TClientDataSet &fila = *e.FVdsGnRgpro;
    try {
        // IniciarEstado makes a new dataset, so the definitions are added once per run. They must
        // be in place before CreateDataSet, which builds the fields from them.
        if (fila.FieldDefs().isEmpty()) {
            QVector<TFieldDef> &defs = fila.FieldDefs();
            defs.push_back({QStringLiteral("RMT_IPRO"), ftInteger, 0, false});
            defs.push_back({QStringLiteral("COD_EMPR"), ftSmallint, 0, false});
            defs.push_back({QStringLiteral("COD_EMPL"), ftFloat, 0, false});
            defs.push_back({QStringLiteral("NOM_EMPL"), ftString, 128, false});
            defs.push_back({QStringLiteral("NRO_REGI"), ftInteger, 0, false});
            defs.push_back({QStringLiteral("COD_USUA"), ftString, 8, false});
            defs.push_back({QStringLiteral("COD_PROG"), ftString, 8, false});
            defs.push_back({QStringLiteral("RES_RGPR"), ftString, 1, false});
            defs.push_back({QStringLiteral("DES_RGPR"), ftString, 255, false});
            defs.push_back({QStringLiteral("FEC_RGPR"), ftDateTime, 0, false});
            defs.push_back({QStringLiteral("NUM_RGPR"), ftFloat, 0, false});
        }
        if (!fila.Active())
            fila.CreateDataSet();
        // Each call replaces the row of the one before. The dataset never holds more than one, so
        // the cost of a call does not grow with the employees already processed.
        fila.EmptyDataSet();
        fila.Insert();
        try {
            fila.FieldByName(QStringLiteral("NRO_REGI")).setAsInteger(pInNroRegi);
            fila.FieldByName(QStringLiteral("COD_EMPL")).setAsFloat(pDoCodEmpl);
            fila.FieldByName(QStringLiteral("NOM_EMPL")).setAsString(pStNomEmpl);
            fila.FieldByName(QStringLiteral("RES_RGPR")).setAsString(pStResRgpr);
            fila.FieldByName(QStringLiteral("DES_RGPR")).setAsString(pStDesRgpr);
            fila.FieldByName(QStringLiteral("FEC_RGPR")).setAsDateTime(pDtFecRgpr);
            fila.FieldByName(QStringLiteral("NUM_RGPR")).setAsFloat(total);
            fila.FieldByName(QStringLiteral("COD_EMPR")).setValue(Variant(pSmCodEmpr));
            fila.FieldByName(QStringLiteral("RMT_IPRO")).setAsInteger(pInRmtIpro);
            fila.FieldByName(QStringLiteral("COD_PROG")).setAsString(pStCodProg);
            fila.FieldByName(QStringLiteral("COD_USUA")).setAsString(pStCodUsua);
            fila.Post();
        } catch (...) {
            // Drops the half-filled row, so the dataset is not left in insert mode for the next
            // call. The error then goes on to the outer handler.
            fila.Cancel();
            throw;
        }
    } catch (const Exception &ex) {
        // The prefix tells which step failed. The new error is a plain Exception, so a caller can
        // no longer catch it by its original subclass.
        throw Exception(QStringLiteral("Iniciar Registro del Proceso: ") + ex.Message());
    }
    // Apart from the company and the session number, the values already stored are passed back, so
    // the widgets, the connection and the start time stay the same.
    ActualizarEstado(e.FDComCnction, pSmCodEmpr, pInRmtIpro, e.FBarra, e.FLblInfo,
                     e.FLblTiempo, e.FLblItemActual, e.FDtHorInic, e.FLblDesProc);
}

void ActualizarEstado(TCustomRemoteServer *pDComCnction, int16_t pSmCodEmpr,
                      int32_t pInSessionID, IGauge *pGgeBarra, QLabel *pLblInfo,
                      QLabel *pLblTiempo, QLabel *pLblItemActual, TDateTime pDtHorInic,
                      QLabel *pLblDesProc)
{
    if (!gEstTimer)
        return;   // no run was ever started: nothing to show
    TEstTimer &e = *gEstTimer;
    // The connection, company, session number and start time are overwritten on each call, even by
    // null or zero. For the widgets below, null means keep the current one.
    e.FDComCnction = pDComCnction;
    e.FCodEmpr = pSmCodEmpr;
    e.FInSessionID = pInSessionID;
    if (pGgeBarra)
        e.FBarra = pGgeBarra;
    if (pLblInfo)
        e.FLblInfo = pLblInfo;
    if (pLblTiempo)
        e.FLblTiempo = pLblTiempo;
    if (pLblItemActual)
        e.FLblItemActual = pLblItemActual;
    if (pLblDesProc)
        e.FLblDesProc = pLblDesProc;
    e.FDtHorInic = pDtHorInic;

    // Stopped during the refresh, because ActEstado processes events and a tick arriving then
    // would enter it a second time.
    if (e.FTimer)
        e.FTimer->stop();
    e.ActEstado();
    // Only the remote mode needs ticks; in local mode each RegistrarProceso brings its own
    // refresh. Starting again here gives a full interval before the next query.
    if (e.FTimer && !e.FBoLocal)
        e.FTimer->start();
}
