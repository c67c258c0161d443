#pragma once

#include <QString>
#include <QVariantList>

class SClientDataSet;
class TCustomRemoteServer;
class TDataSet;

// What the report data module reads from and asks of the process form (and, through it, of
// the base form and the application object). The form implements it; the data module never
// includes a widget header.
class IFrmFasquel
{
public:
    virtual ~IFrmFasquel() = default;

    // --- call-backs of the process form -------------------------------------------------
    virtual QString Driver() const = 0;         // the host's dialect name
    virtual QString CodiUsua() const = 0;       // the host's user code
    virtual bool CheckBox1() const = 0;         // "Mostrar Base de Liquidación Mensual"
    // Reports one employee to the status display.
    virtual void RegistrarProc(double pDoCodEmpl, const QString &pStNomEmpl, int pInNumRgpr,
                               const QString &pStDesProc, int pInTotItem) = 0;
    // The quoted payroll-type list of the run ("'D'").
    virtual QString gStTipNomi() const = 0;
    // The run's settlement type ('D').
    virtual QChar gChTipCesa() const = 0;

    // --- base form ----------------------------------------------------------------------
    virtual int cmbEmpresaItemIndex() const = 0;            // -1 without a selection
    virtual QString cmbEmpresaItemText(int index) const = 0;
    virtual int VXDBQbe1Tag() const = 0;
    virtual SClientDataSet &QryGeneral() = 0;               // general-purpose query
    virtual void setRecordCountText(const QString &text) = 0;
    virtual TCustomRemoteServer *DCOMCnction() = 0;
    virtual TDataSet *CdsGnEmpre() = 0;                     // the report's company row
    // 0 on success; otherwise the caller takes zeros and ignores the message.
    virtual int ExecRemoteFunction(const QString &name, const QVariantList &params,
                                   QVariantList &results, QString &message) = 0;

    // --- application object -------------------------------------------------------------
    virtual int ApplicationTag() const = 0;                 // the selected company's code
    virtual QString ApplicationTitle() const = 0;
    virtual QString ParamStr(int index) const = 0;          // the host process's command line
};
