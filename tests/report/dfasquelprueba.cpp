#include "dfasquelprueba.h"

#include "clientdataset.h"
#include "generator.h"
#include "schema.h"

#include <QDate>

TProviderResult ServidorContador::openProvider(const QString &providerName,
                                               const QString &commandText,
                                               const QVector<TProviderParam> &params)
{
    // Noted before the call is forwarded, so an opening that fails counts too.
    ++aperturas[providerName];
    textos.append(commandText);
    return m_real.openProvider(providerName, commandText, params);
}

FormaPrueba::FormaPrueba(TAppServer *servidor) : m_servidor(servidor)
{
    m_qryGeneral.setName(QStringLiteral("QryGeneral"));
    m_qryGeneral.setProviderName(QStringLiteral("DtsPGeneral"));
    m_qryGeneral.setRemoteServer(this);
}

void FormaPrueba::RegistrarProc(double pDoCodEmpl, const QString &pStNomEmpl, int pInNumRgpr,
                                const QString &pStDesProc, int pInTotItem)
{
    // The hook runs before the row is added: it sees the list without the current employee.
    if (alRegistrar)
        alRegistrar(pDoCodEmpl);
    registros.append({pDoCodEmpl, pStNomEmpl, pInNumRgpr, pStDesProc, pInTotItem});
}

int FormaPrueba::ExecRemoteFunction(const QString &name, const QVariantList &params,
                                    QVariantList &results, QString &message)
{
    return m_servidor->ExecRemoteFunction(name, params, results, message);
}

QString FormaPrueba::ParamStr(int index) const
{
    if (index == 0)
        return QStringLiteral("vorbax-host");
    // Index 1 is the first entry of parametros; an index past the end gives an empty string.
    return parametros.value(index - 1);
}

vxdb::GeneratorOptions datosDemo()
{
    vxdb::GeneratorOptions datos;
    datos.demo = true;
    return datos;
}

ModuloDemo::ModuloDemo(ScratchDatabase::Backend backend, const vxdb::GeneratorOptions &datos)
{
    // An early return leaves m_listo unset, as it is set only once everything below has succeeded.
    if (!ScratchDatabase::backendAvailable(backend))
        return;
    m_base = std::make_unique<ScratchDatabase>(backend);
    if (!m_base->load(datos))
        return;
    m_servidor = m_base->server();
    m_contador = std::make_unique<ServidorContador>(*m_servidor);
    m_forma = std::make_unique<FormaPrueba>(m_contador.get());

    m_gnLibre = std::make_unique<TDtmGnLibre>();
    DtmGnLibre = m_gnLibre.get();
    m_dm = std::make_unique<TDtmFasquel>();
    DtmFasquel = m_dm.get();
    m_dm->DoCreate();
    m_dm->setForma(m_forma.get());
    // Kept as the clean query text, to which later selections return.
    m_sqlEmpleado = m_dm->QryEmpleado->CommandText();
    gBoSqlParam = false;
    gDtFecCesan = gDtFecInic = gDtFecFina = 0;
    m_listo = true;
}

ModuloDemo::~ModuloDemo()
{
    // Reverse order of creation: the data module goes before the shared one it was created after.
    m_dm.reset();
    m_gnLibre.reset();
    gBoSqlParam = false;
}

void ModuloDemo::cambiarEmpresa()
{
    m_dm->QryEmpleado->Close();
    m_dm->QryEmpleado->setCommandText(m_sqlEmpleado);
    m_dm->pAbrirQuery();
}

void ModuloDemo::seleccionar(const QString &condiciones)
{
    m_dm->QryEmpleado->Close();
    // Starting from the saved text keeps conditions from piling up: after two calls only the
    // second one's filter applies.
    m_dm->QryEmpleado->setCommandText(m_sqlEmpleado);
    m_dm->QryEmpleado->addSQL(condiciones);
    m_dm->QryEmpleado->Open();
}

void ModuloDemo::prepararCorrida(const QString &fecha)
{
    gDtFecCesan = fechaPrueba(fecha);
    const TVariantArray empresa = {Variant(int32_t(m_forma->empresa))};
    m_gnLibre->ReConsultar(*m_dm->QryDiaNoTrab, empresa);
    m_gnLibre->ReConsultar(*m_dm->QryEmpresa, empresa);
    // Reads cod_pare from the current employee row, so QryEmpleado must already be open.
    m_dm->CalcularFechasPeriodo(
        int16_t(m_dm->QryEmpleado->FieldByName(QStringLiteral("cod_pare")).AsInteger()),
        gDtFecInic, gDtFecFina);
    m_dm->ReConsultarQryPreno();
    m_gnLibre->InicLog();
    m_dm->gInNumEmpl = 0;
}

std::vector<ScratchDatabase::Backend> backendsPrueba()
{
    return {ScratchDatabase::Sqlite, ScratchDatabase::Postgres};
}

std::string nombreBackend(const testing::TestParamInfo<ScratchDatabase::Backend> &info)
{
    return ScratchDatabase::backendName(info.param);
}

TDateTime fechaPrueba(const QString &isoDate)
{
    // Takes text such as 2026-12-26, not the day-first form.
    return fromQDate(QDate::fromString(isoDate, Qt::ISODate));
}

QStringList ModuloDemo::errores()
{
    QStringList out;
    // Walks the dataset itself, leaving its cursor at the end.
    TClientDataSet &e = *m_gnLibre->CdsRptErrores;
    for (e.First(); !e.Eof(); e.Next())
        out << e.FieldByName(QStringLiteral("TXT_ERRO")).AsString();
    return out;
}
