#pragma once

#include "datetime.h"

#include <QPointer>
#include <QString>
#include <cstdint>

class IGauge;
class QLabel;
class QTimer;
class SClientDataSet;
class TClientDataSet;
class TCustomRemoteServer;

// The process-status display: a gauge and labels that follow one process-registry row (the
// columns of GN_RGPRO). In the local mode the row lives in memory and each registration
// refreshes at once; in the remote mode it is read from the provider "DtsPGnRgpro" and a
// timer refreshes it.
class TEstTimer
{
public:
    TEstTimer();
    ~TEstTimer();
    TEstTimer(const TEstTimer &) = delete;
    TEstTimer &operator=(const TEstTimer &) = delete;

    // One refresh from the current row.
    void ActEstado();
    // The timer's handler.
    void TimerActualizar();

    // Callers set the start time and the connection directly.
    TCustomRemoteServer *FDComCnction = nullptr;
    QPointer<QTimer> FTimer;
    int16_t FCodEmpr = 0;
    int32_t FCantRegis = 0;       // gauge maximum and the counter's total
    int32_t FInSessionID = 0;     // process id of the remote row
    IGauge *FBarra = nullptr;
    QLabel *FLblDesProc = nullptr;    // may be absent
    QLabel *FLblInfo = nullptr;
    QLabel *FLblTiempo = nullptr;
    QLabel *FLblItemActual = nullptr;
    SClientDataSet *FCdsGnRgpro = nullptr;
    TClientDataSet *FVdsGnRgpro = nullptr;
    TDateTime FDtHorInic = 0;
    double FCodEmpl = 0;
    double FColorRojo = 0;
    double FColorVerde = 255;
    double FPasosDeColor = 0;
    bool FBoLocal = false;
};

// The single status object, created by the first IniciarEstado.
extern TEstTimer *gEstTimer;

// Starts a run of pInCantRegis items: captions, gauge and colour reset, a new row dataset.
void IniciarEstado(IGauge *pGgeBarra, int32_t pInCantRegis, QLabel *pLblInfo,
                   QLabel *pLblTiempo, QLabel *pLblItemActual, QLabel *pLblDesProc,
                   bool pBoLocal);

// Records the row of the local mode and refreshes; pInNumRgpr 0 keeps the current total.
// Does nothing in the remote mode.
void RegistrarProceso(const QString &pStCodUsua, const QString &pStCodProg, int32_t pInRmtIpro,
                      int16_t pSmCodEmpr, double pDoCodEmpl, const QString &pStNomEmpl,
                      int32_t pInNroRegi, const QString &pStResRgpr, const QString &pStDesRgpr,
                      TDateTime pDtFecRgpr, int32_t pInNumRgpr);

// Points the display at these controls and refreshes.
void ActualizarEstado(TCustomRemoteServer *pDComCnction, int16_t pSmCodEmpr,
                      int32_t pInSessionID, IGauge *pGgeBarra, QLabel *pLblInfo,
                      QLabel *pLblTiempo, QLabel *pLblItemActual, TDateTime pDtHorInic,
                      QLabel *pLblDesProc);
