#pragma once

#include "DFasquel.h"
#include "DFasquelForma.h"
#include "UGnLibre.h"
#include "remoteserver.h"
#include "sclientdataset.h"
#include "scratchdatabase.h"

#include <QHash>
#include <gtest/gtest.h>
#include <QStringList>
#include <functional>
#include <memory>

// Counts the statements each provider runs and forwards them to the real server.
class ServidorContador : public TAppServer
{
public:
    explicit ServidorContador(TAppServer &real) : m_real(real) {}
    QHash<QString, int> aperturas;      // provider -> statements run
    QStringList textos;                 // every command text, in order

    TProviderResult openProvider(const QString &providerName, const QString &commandText,
                                 const QVector<TProviderParam> &params) override;
    int EjecutarSQL(QVariant &d, QVariant &a, QVariant &m) override
    {
        return m_real.EjecutarSQL(d, a, m);
    }
    int DiviPol(QVariant &d, QVariant &a, QVariant &m) override { return m_real.DiviPol(d, a, m); }
    QDateTime BuscarFechaServidor() override { return m_real.BuscarFechaServidor(); }
    int ExecRemoteFunction(const QString &n, const QVariantList &p, QVariantList &r,
                           QString &m) override
    {
        return m_real.ExecRemoteFunction(n, p, r, m);
    }
    QString dialect() const override { return m_real.dialect(); }

private:
    TAppServer &m_real;
};

// The process form as the report data module sees it, with what a test needs to steer it.
class FormaPrueba : public IFrmFasquel, public TCustomRemoteServer
{
public:
    explicit FormaPrueba(TAppServer *servidor);

    // --- steering ---
    QString driver = QStringLiteral("ORACLE");
    QStringList empresas = {QStringLiteral("1"), QStringLiteral("2")};
    int indiceEmpresa = 0;
    int tagQbe = 1;
    bool casilla = true;                    // "Mostrar Base de Liquidación Mensual"
    int empresa = 1;
    QString tipNomi = QStringLiteral("'D'");
    QStringList parametros;                 // ParamStr(1..)
    QString textoRegistros;
    struct Registro { double codigo; QString nombre; int numero; QString descripcion; int total; };
    QVector<Registro> registros;
    std::function<void(double codigo)> alRegistrar;   // may throw to make an employee fail

    // --- IFrmFasquel ---
    QString Driver() const override { return driver; }
    QString CodiUsua() const override { return QStringLiteral("PRUEBAS"); }
    bool CheckBox1() const override { return casilla; }
    void RegistrarProc(double pDoCodEmpl, const QString &pStNomEmpl, int pInNumRgpr,
                       const QString &pStDesProc, int pInTotItem) override;
    QString gStTipNomi() const override { return tipNomi; }
    QChar gChTipCesa() const override { return QLatin1Char('D'); }
    int cmbEmpresaItemIndex() const override { return indiceEmpresa; }
    QString cmbEmpresaItemText(int index) const override { return empresas.value(index); }
    int VXDBQbe1Tag() const override { return tagQbe; }
    SClientDataSet &QryGeneral() override { return m_qryGeneral; }
    void setRecordCountText(const QString &text) override { textoRegistros = text; }
    TCustomRemoteServer *DCOMCnction() override { return this; }
    TDataSet *CdsGnEmpre() override { return nullptr; }
    int ExecRemoteFunction(const QString &name, const QVariantList &params,
                           QVariantList &results, QString &message) override;
    int ApplicationTag() const override { return empresa; }
    QString ApplicationTitle() const override { return QStringLiteral("Vorbax Pruebas"); }
    QString ParamStr(int index) const override;

    // --- TCustomRemoteServer ---
    TAppServer *GetServer() override { return m_servidor; }

private:
    TAppServer *m_servidor;
    SClientDataSet m_qryGeneral;
};

// The options that generate the demo data.
vxdb::GeneratorOptions datosDemo();

// The demo database on one backend with the module loaded over it, as the host loads it:
// the general library, the report data module, then the form handed over.
class ModuloDemo
{
public:
    // Over the demo data, or over the data those options generate.
    explicit ModuloDemo(ScratchDatabase::Backend backend,
                        const vxdb::GeneratorOptions &datos = datosDemo());
    ~ModuloDemo();

    bool listo() const { return m_listo; }
    ScratchDatabase &base() { return *m_base; }
    ServidorContador &contador() { return *m_contador; }
    FormaPrueba &forma() { return *m_forma; }
    TDtmFasquel &dm() { return *m_dm; }
    TDtmGnLibre &gnLibre() { return *m_gnLibre; }

    // As the form's company change: restores the stored text and opens the list.
    void cambiarEmpresa();
    // As a query-by-example selection: the stored text plus the conditions, then opened.
    void seleccionar(const QString &condiciones);
    // The run's steps before the listing, for the settlement date given (yyyy-MM-dd).
    void prepararCorrida(const QString &fecha);
    int aperturas(const QString &proveedor) const
    {
        return m_contador->aperturas.value(proveedor);
    }
    // The texts of the run's error list, in order.
    QStringList errores();

private:
    std::unique_ptr<ScratchDatabase> m_base;
    std::unique_ptr<TSqlAppServer> m_servidor;
    std::unique_ptr<ServidorContador> m_contador;
    std::unique_ptr<FormaPrueba> m_forma;
    std::unique_ptr<TDtmGnLibre> m_gnLibre;
    std::unique_ptr<TDtmFasquel> m_dm;
    QString m_sqlEmpleado;
    bool m_listo = false;
};

// Backends for parameterised tests, with a readable name.
std::vector<ScratchDatabase::Backend> backendsPrueba();
std::string nombreBackend(const testing::TestParamInfo<ScratchDatabase::Backend> &info);
TDateTime fechaPrueba(const QString &isoDate);

#define VX_REQUIERE_BACKEND(modulo)                                                      \
    do {                                                                                 \
        if (!ScratchDatabase::backendAvailable(GetParam()))                              \
            GTEST_SKIP() << "PostgreSQL no disponible";                                  \
        ASSERT_TRUE((modulo).listo());                                                   \
    } while (0)
