// Company-wide reads that meet a stored value that does not read: the contracts whose rows
// hold one are left out of the read and failed in the run, named; everyone else is read with
// the query as it stands.
#include "DFasquel.h"

#include "appserver.h"
#include "exceptions.h"
#include "sclientdataset.h"

#include <QRegularExpression>

namespace {

const QString kFinLinea = QStringLiteral("\r\n");

// A value as an SQL literal: a code as its digits, anything else (a code that does not read
// itself) as a quoted text.
QString Literal(const QVariant &pVaValor)
{
    switch (pVaValor.typeId()) {
    case QMetaType::Double: case QMetaType::Int: case QMetaType::LongLong:
        return TextoCodigo(pVaValor.toDouble());
    default:
        return TextoLiteral(pVaValor.toString());
    }
}

QString Igual(const QString &pStColumna, const QVariant &pVaValor)
{
    if (pVaValor.isNull())
        return pStColumna + QStringLiteral(" IS NULL");
    return pStColumna + QStringLiteral(" = ") + Literal(pVaValor);
}

// The terms joined by OR as a balanced tree: a long chain would pass SQLite's expression
// depth when many contracts are left out.
QString Alguno(const QStringList &pLsTerminos, qsizetype pInDesde, qsizetype pInHasta)
{
    if (pInHasta - pInDesde == 1)
        return pLsTerminos.at(pInDesde);
    const qsizetype medio = (pInDesde + pInHasta) / 2;
    return QLatin1Char('(') + Alguno(pLsTerminos, pInDesde, medio) + QStringLiteral(" OR ")
           + Alguno(pLsTerminos, medio, pInHasta) + QLatin1Char(')');
}

// "NOT (<the contract is one of these>)" over the two key columns.
QString Ninguno(const TContratosIlegibles &pLsContratos, const QString &pStCodEmpl,
                const QString &pStNroCont)
{
    QStringList terminos;
    for (const auto &[codEmpl, nroCont] : pLsContratos.claves)
        terminos << QLatin1Char('(') + Igual(pStCodEmpl, codEmpl) + QStringLiteral(" AND ")
                        + Igual(pStNroCont, nroCont) + QLatin1Char(')');
    return QStringLiteral("NOT ") + Alguno(terminos, 0, terminos.size());
}

qsizetype Columna(const QVector<TProviderColumn> &pLsColumnas, const QString &pStNombre)
{
    for (qsizetype i = 0; i < pLsColumnas.size(); ++i)
        if (pLsColumnas.at(i).name.compare(pStNombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Adds the contracts of the rows that do not read, each once with the first of its failures;
// answers whether any was new.
bool AgregarContratos(const EUnreadableRows &pError, TContratosIlegibles &pLsContratos)
{
    const qsizetype cod = Columna(pError.columns, QStringLiteral("COD_EMPL"));
    const qsizetype nro = Columna(pError.columns, QStringLiteral("NRO_CONT"));
    if (cod < 0 || nro < 0)
        return false;
    bool nuevo = false;
    for (const EUnreadableRows::TRow &fila : pError.rows) {
        const QPair<QVariant, QVariant> clave{fila.values.value(cod), fila.values.value(nro)};
        if (pLsContratos.claves.contains(clave))
            continue;
        pLsContratos.claves << clave;
        pLsContratos.fallidos.push_back(EFalloEmpleado::DelContrato(
            clave.first.toDouble(), clave.second.toString(), fila.message));
        nuevo = true;
    }
    return nuevo;
}

// The parts of a statement written as lines with " UNION" on a line of its own: the index of
// the first line of each.
QVector<qsizetype> Partes(const QStringList &pLsLineas)
{
    QVector<qsizetype> partes{0};
    for (qsizetype i = 0; i < pLsLineas.size(); ++i)
        if (pLsLineas.at(i).trimmed().startsWith(QLatin1String("UNION"), Qt::CaseInsensitive))
            partes << i + 1;
    return partes;
}

qsizetype LineaQueEmpieza(const QStringList &pLsLineas, qsizetype pInDesde, qsizetype pInHasta,
                          const QString &pStInicio)
{
    for (qsizetype i = pInDesde; i < pInHasta; ++i)
        if (pLsLineas.at(i).trimmed().startsWith(pStInicio, Qt::CaseInsensitive))
            return i;
    return pInHasta;
}

// One part of the concept query, [desde, hasta) of its lines, before its GROUP BY.
struct TParte
{
    qsizetype desde;
    qsizetype from;       // its FROM line
    qsizetype grupo;      // its GROUP BY line (or its end)
    QString codEmpl;      // the key columns as the part's select list writes them
    QString nroCont;
    QStringList sumas;    // what it sums
};

QVector<TParte> PartesDeSumas(const QStringList &pLsLineas)
{
    static const QRegularExpression suma(QStringLiteral(R"(\bSUM\s*\(\s*([^()]+?)\s*\))"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clave(QStringLiteral(R"(\b(?:\w+\.)?(COD_EMPL|NRO_CONT)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QVector<TParte> partes;
    const QVector<qsizetype> inicios = Partes(pLsLineas);
    for (qsizetype p = 0; p < inicios.size(); ++p) {
        const qsizetype hasta = p + 1 < inicios.size() ? inicios.at(p + 1) - 1 : pLsLineas.size();
        TParte parte{inicios.at(p), 0, 0, {}, {}, {}};
        parte.from = LineaQueEmpieza(pLsLineas, parte.desde, hasta, QStringLiteral("FROM "));
        parte.grupo = LineaQueEmpieza(pLsLineas, parte.from, hasta, QStringLiteral("GROUP BY"));
        const QString lista = pLsLineas.mid(parte.desde, parte.from - parte.desde).join(u' ');
        for (auto m = suma.globalMatch(lista); m.hasNext();)
            parte.sumas << m.next().captured(1);
        for (auto m = clave.globalMatch(lista); m.hasNext();) {
            const QRegularExpressionMatch c = m.next();
            QString &destino = c.captured(1).toUpper() == QLatin1String("COD_EMPL")
                                   ? parte.codEmpl : parte.nroCont;
            if (destino.isEmpty())
                destino = c.captured(0);
        }
        if (parte.from >= hasta || parte.sumas.isEmpty() || parte.codEmpl.isEmpty()
            || parte.nroCont.isEmpty())
            return {};
        partes << parte;
    }
    return partes;
}

} // namespace

void TDtmFasquel::EnlazarLecturasIlegibles()
{
    const auto limpiar = [](SClientDataSet &pQryDatos, TContratosIlegibles &pLsLista) {
        const TDataSetNotifyEvent antes = pQryDatos.BeforeOpen;
        pQryDatos.BeforeOpen = [antes, &pLsLista](TDataSet &ds) {
            if (antes)
                antes(ds);
            pLsLista.clear();
        };
    };
    limpiar(*QryEmpleado, m_empleadosIlegibles);
    limpiar(*QryPrenoIngYEgr, m_conceptosIlegibles);
    QryEmpleado->OnReadError = [this](SClientDataSet &q, const EConvertError &e, QString &t) {
        return OmitirEmpleadosIlegibles(q, e, t);
    };
    QryPrenoIngYEgr->OnReadError = [this](SClientDataSet &q, const EConvertError &e,
                                          QString &t) {
        return OmitirConceptosIlegibles(q, e, t);
    };
}

// The list's rows are read as they come: the answer that failed names the rows itself. The
// list is read again as it stands with those contracts left out.
bool TDtmFasquel::OmitirEmpleadosIlegibles(SClientDataSet &pQryDatos, const EConvertError &pError,
                                           QString &pStTexto)
{
    const auto *filas = dynamic_cast<const EUnreadableRows *>(&pError);
    if (!filas || !AgregarContratos(*filas, m_empleadosIlegibles))
        return false;
    pStTexto = QStringLiteral("SELECT * FROM (") + kFinLinea + pQryDatos.CommandText()
               + QStringLiteral(") VX_LEIDOS") + kFinLinea + QStringLiteral("WHERE ")
               + Ninguno(m_empleadosIlegibles, QStringLiteral("COD_EMPL"),
                         QStringLiteral("NRO_CONT"))
               + kFinLinea;
    // The list's own order names the tables inside; outside, the same columns are the
    // list's own.
    static const QRegularExpression tabla(QStringLiteral(R"(\b\w+\.)"));
    if (!pQryDatos.OrderBy().isEmpty())
        pStTexto += QStringLiteral("ORDER BY ") + QString(pQryDatos.OrderBy()).remove(tabla)
                    + kFinLinea;
    return true;
}

// The concept query sums: a value that does not read fails the statement, whose rows then
// name nobody (or only the sum, on a backend that sums it). The rows it sums are read by
// themselves, unsummed, to find whose they are and where they are stored; each part of the
// query leaves those contracts out before it groups.
bool TDtmFasquel::OmitirConceptosIlegibles(SClientDataSet &pQryDatos, const EConvertError &pError,
                                           QString &pStTexto)
{
    const QStringList lineas = pQryDatos.SQL();
    const QVector<TParte> partes = PartesDeSumas(lineas);
    if (partes.isEmpty())
        return false;
    bool nuevo = false;
    // Part by part: the rows of a union would all be named after the first part's table.
    for (const TParte &p : partes) {
        const QStringList seguimiento =
            QStringList{QStringLiteral("SELECT %1, %2, %3")
                            .arg(p.codEmpl, p.nroCont, p.sumas.join(QStringLiteral(", ")))}
            + lineas.mid(p.from, p.grupo - p.from);
        try {
            pQryDatos.Query(seguimiento.join(kFinLinea) + kFinLinea);
        } catch (const EUnreadableRows &e) {
            nuevo = AgregarContratos(e, m_conceptosIlegibles) || nuevo;
        } catch (const Exception &) {
            break;   // what the query itself met says more
        }
    }
    if (const auto *filas = dynamic_cast<const EUnreadableRows *>(&pError); filas && !nuevo)
        nuevo = AgregarContratos(*filas, m_conceptosIlegibles);
    if (!nuevo)
        return false;
    QStringList texto = lineas;
    for (qsizetype p = partes.size() - 1; p >= 0; --p)
        texto.insert(partes.at(p).grupo, QStringLiteral("  AND ")
                                             + Ninguno(m_conceptosIlegibles,
                                                       partes.at(p).codEmpl,
                                                       partes.at(p).nroCont));
    pStTexto = texto.join(kFinLinea) + kFinLinea;
    return true;
}

const EFalloEmpleado *TDtmFasquel::ConceptosIlegibles(double pDoCodEmpl,
                                                      const QString &pStNroCont) const
{
    for (const EFalloEmpleado &f : m_conceptosIlegibles.fallidos)
        if (f.CodEmpl == pDoCodEmpl && f.NroCont == pStNroCont)
            return &f;
    return nullptr;
}
