// The company-wide reads of a run on the demo database when a contract's stored values do not
// read (a text where SQLite keeps any, NaN where PostgreSQL takes it): that contract is left
// out and named, everyone else is read as always.
#include "dfasquelprueba.h"

#include "clientdataset.h"
#include "exceptions.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

const QString kEmpresa = QStringLiteral(" AND a.cod_empr = 1");

class IlegiblesDFasquel : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    ModuloDemo modulo{GetParam()};

    // The run's steps up to the listing, over the whole company.
    void correr()
    {
        modulo.seleccionar(kEmpresa);
        modulo.prepararCorrida(QStringLiteral("2026-12-26"));
        modulo.gnLibre().InicLog();
        modulo.gnLibre().gBoIndErro = false;
        modulo.dm().CopiarEmpleadosTemporal();
    }
    QStringList contratos(TDataSet &ds)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << TextoCodigo(ds.FieldByName(QStringLiteral("COD_EMPL")).AsFloat()) + u'/'
                       + ds.FieldByName(QStringLiteral("NRO_CONT")).AsString();
        return out;
    }
    // Concept rows per contract, and the figures of each.
    QMap<QString, QStringList> conceptos()
    {
        SClientDataSet &q = *modulo.dm().QryPrenoIngYEgr;
        q.setFiltered(false);
        QMap<QString, QStringList> out;
        for (q.First(); !q.Eof(); q.Next())
            out[TextoCodigo(q.FieldByName(QStringLiteral("COD_EMPL")).AsFloat()) + u'/'
                + q.FieldByName(QStringLiteral("NRO_CONT")).AsString()]
                << QStringLiteral("%1 %2 %3")
                       .arg(q.FieldByName(QStringLiteral("COD_CONC")).AsInteger())
                       .arg(double(q.FieldByName(QStringLiteral("VAL_ACUM")).AsFloat()))
                       .arg(double(q.FieldByName(QStringLiteral("CAN_ACUM")).AsFloat()));
        for (QStringList &filas : out)
            filas.sort();
        return out;
    }
    QStringList errores() { return modulo.errores(); }
    void dejarIlegible(const QString &tabla, const QString &columnas, const QString &contrato)
    {
        QStringList asignaciones;
        for (const QString &c : columnas.split(u','))
            asignaciones << c + QStringLiteral(" = 'NaN'");
        modulo.base().exec(
            QStringLiteral("UPDATE %1 SET %2 WHERE COD_EMPL = %3 AND NRO_CONT = '%4'")
                .arg(tabla, asignaciones.join(u','), contrato.section(u'/', 0, 0),
                     contrato.section(u'/', 1)));
    }
    // "<b>code</b>  Contrato number: El valor «NaN» de la columna C de la tabla T no es un
    // número." (the value as the backend writes NaN). PostgreSQL's driver does not tell the
    // table a column comes from.
    bool nombra(const QString &error, const QString &contrato, const QString &columna,
                const QString &tabla) const
    {
        const QString donde = GetParam() == ScratchDatabase::Sqlite
                                  ? QStringLiteral("» de la columna %1 de la tabla %2 ")
                                        .arg(columna, tabla)
                                  : QStringLiteral("» de la columna %1 ").arg(columna);
        return error.startsWith(QStringLiteral("<b>%1</b>  Contrato %2: El valor «")
                                    .arg(contrato.section(u'/', 0, 0), contrato.section(u'/', 1)))
               && error.endsWith(donde + QStringLiteral("no es un número."));
    }
};

} // namespace

TEST_P(IlegiblesDFasquel, ContractsWhoseListRowsDoNotReadAreLeftOutNamedAndTheRestListed)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    correr();
    const QStringList todos = contratos(*dm.QryEmpleado);
    const QStringList listados = contratos(*dm.TblLocal);
    const QStringList sql = dm.QryEmpleado->SQL();

    const QString salario = QStringLiteral("31567890/CT-000102");
    const QString fijo = QStringLiteral("1107045678/CT-000103");
    dejarIlegible(QStringLiteral("NM_CONTR"), QStringLiteral("SUE_BASI"), salario);
    dejarIlegible(QStringLiteral("NM_CONTR"), QStringLiteral("CON_FIJ1,SUE_ANTE"), fijo);
    // Asked twice: each opening finds them anew, and each run names them once.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        correr();
        QStringList esperados = todos;
        esperados.removeAll(salario);
        esperados.removeAll(fijo);
        EXPECT_EQ(contratos(*dm.QryEmpleado), esperados);
        esperados = listados;
        esperados.removeAll(salario);
        esperados.removeAll(fijo);
        EXPECT_EQ(contratos(*dm.TblLocal), esperados);
        EXPECT_EQ(dm.gInNumEmpl, todos.size() - 2);
        // The stored query stays as it is.
        EXPECT_EQ(dm.QryEmpleado->SQL(), sql);
        const QStringList e = errores();
        ASSERT_EQ(e.size(), 2) << e.join(u'\n').toStdString();
        EXPECT_TRUE(nombra(e.at(0), salario, QStringLiteral("SUE_BASI"),
                           QStringLiteral("NM_CONTR")))
            << e.at(0).toStdString();
        EXPECT_TRUE(nombra(e.at(1), fijo, QStringLiteral("SUE_ANTE"), QStringLiteral("NM_CONTR"))
                    || nombra(e.at(1), fijo, QStringLiteral("CON_FIJ1"),
                              QStringLiteral("NM_CONTR")))
            << e.at(1).toStdString();
        EXPECT_TRUE(modulo.gnLibre().gBoIndErro);
    }
}

TEST_P(IlegiblesDFasquel, ContractsWhoseSummedRowsDoNotReadAreLeftOutOfTheConceptQuery)
{
    VX_REQUIERE_BACKEND(modulo);
    TDtmFasquel &dm = modulo.dm();
    correr();
    const QMap<QString, QStringList> antes = conceptos();
    const QStringList listados = contratos(*dm.TblLocal);
    const QStringList sql = dm.QryPrenoIngYEgr->SQL();

    // One in the accumulated payroll, one in the pre-payroll: each part of the query.
    const QString acumulado = QStringLiteral("16789012/CT-000108");
    const QString prenomina = QStringLiteral("1143987654/CT-000115");
    dejarIlegible(QStringLiteral("NM_ACUMU"), QStringLiteral("VAL_ACUM,CAN_ACUM"), acumulado);
    dejarIlegible(QStringLiteral("NM_PRENO"), QStringLiteral("VAL_TOTA"), prenomina);
    ASSERT_TRUE(antes.contains(acumulado) && antes.contains(prenomina));
    correr();

    QMap<QString, QStringList> esperados = antes;
    esperados.remove(acumulado);
    esperados.remove(prenomina);
    EXPECT_EQ(conceptos(), esperados);
    EXPECT_EQ(dm.QryPrenoIngYEgr->SQL(), sql);
    QStringList sinEllos = listados;
    sinEllos.removeAll(acumulado);
    sinEllos.removeAll(prenomina);
    EXPECT_EQ(contratos(*dm.TblLocal), sinEllos);
    EXPECT_EQ(dm.gInNumEmpl, contratos(*dm.QryEmpleado).size() - 2);
    QStringList e = errores();
    e.sort();
    ASSERT_EQ(e.size(), 2) << e.join(u'\n').toStdString();
    EXPECT_TRUE(nombra(e.at(0), prenomina, QStringLiteral("VAL_TOTA"), QStringLiteral("NM_PRENO")))
        << e.at(0).toStdString();
    EXPECT_TRUE(nombra(e.at(1), acumulado, QStringLiteral("VAL_ACUM"), QStringLiteral("NM_ACUMU")))
        << e.at(1).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Demo, IlegiblesDFasquel, testing::ValuesIn(backendsPrueba()),
                         nombreBackend);
