// The employee list: opening it for the company, its calculated and coded columns.
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "UGnLibre.h"
#include "UGnLibreTexto.h"
#include "datasource.h"
#include "exceptions.h"
#include "sclientdataset.h"

#include <limits>

namespace {

// Looks the library module up at each call and turns a null pointer into a readable exception.
TDtmGnLibre &GnLibre()
{
    if (!DtmGnLibre)
        throw Exception(QStringLiteral("La librería general no está cargada."));
    return *DtmGnLibre;
}

// Name of a look-up, trimmed; empty when the look-up found nothing.
QString NombreConsultado(SClientDataSet &pQryDatos, const QString &pStCampo)
{
    // A closed or empty look-up has no row to read, so this comes before the field is touched.
    if (!pQryDatos.Active() || pQryDatos.IsEmpty())
        return QString();
    const TField &campo = pQryDatos.FieldByName(pStCampo);
    return campo.IsNull() ? QString() : gnlibre::TrimBlancos(campo.AsString());
}

} // namespace

// What is not a company code never reaches SQL.
int16_t TDtmFasquel::CodigoEmpresaDeTexto(const QString &pStTexto)
{
    // Blank text fails toInt, and 40000 parses but exceeds 16 bits, so both throw; 12 with blanks
    // around it gives 12. pAbrirQuery builds its SQL from the returned number, not from the text.
    bool ok = false;
    const int codigo = pStTexto.trimmed().toInt(&ok);
    if (!ok || codigo < std::numeric_limits<int16_t>::min()
        || codigo > std::numeric_limits<int16_t>::max())
        throw EConvertError(QStringLiteral(
            "El código de empresa '%1' no es válido: debe ser un número entero entre "
            "-32768 y 32767.").arg(pStTexto));
    return int16_t(codigo);
}

void TDtmFasquel::pAbrirQuery()
{
    if (gBoSqlParam) {
        // Cleared before anything can fail, so the fragment is tried once and later calls go by
        // the form.
        gBoSqlParam = false;
        QString fragmento = forma().ParamStr(4);
        if (fragmento.contains(QLatin1String("SQL")))
            fragmento.remove(0, 3);
        QryEmpleado->Close();
        QryEmpleado->addSQL(fragmento);
        QryEmpleado->Open();
        return;
    }
    const int indice = forma().cmbEmpresaItemIndex();
    if (indice != -1) {
        QString codigo;
        try {
            codigo = QString::number(CodigoEmpresaDeTexto(forma().cmbEmpresaItemText(indice)));
        } catch (...) {
            // A bad code closes the list, so no rows of an earlier company stay in it; the bare
            // throw passes the same exception on.
            QryEmpleado->Close();
            throw;
        }
        // The tag decides whether the company condition continues a WHERE or starts one. With tag
        // 0 and company 5 the two additions read WHERE a.cod_empr = 5 AND a.cod_empl = -1.
        if (forma().VXDBQbe1Tag() != 0)
            QryEmpleado->addSQL(QStringLiteral(" AND a.cod_empr = ") + codigo);
        else
            QryEmpleado->addSQL(QStringLiteral(" WHERE a.cod_empr = ") + codigo);
        QryEmpleado->addSQL(QStringLiteral(" AND a.cod_empl = -1 "));
    }
    QryEmpleado->Open();
}

// Each row costs up to two look-ups, one per code that is not null. Both names are blanked first,
// so a null code or a look-up without a match leaves an empty name.
void TDtmFasquel::QryEmpleadoCalcFields(TDataSet &DataSet)
{
    const Variant empresa{int32_t(codigoEmpresa())};

    TField &cargo = DataSet.FieldByName(QStringLiteral("DtfNombCargo"));
    cargo.setAsString(QString());
    const TField &codCarg = DataSet.FieldByName(QStringLiteral("cod_carg"));
    if (!codCarg.IsNull()) {
        GnLibre().ReConsultar(*QryBiCargo, {empresa, Variant(codCarg.AsString())});
        cargo.setAsString(NombreConsultado(*QryBiCargo, QStringLiteral("NOM_CARG")));
    }

    TField &motivo = DataSet.FieldByName(QStringLiteral("DtfNombMdeja"));
    motivo.setAsString(QString());
    const TField &codMdej = DataSet.FieldByName(QStringLiteral("cod_mdej"));
    if (!codMdej.IsNull()) {
        GnLibre().ReConsultar(*QryNmMdeja, {empresa, Variant(codMdej.AsString())});
        motivo.setAsString(NombreConsultado(*QryNmMdeja, QStringLiteral("NOM_MDEJ")));
    }
}

// Only the first letter decides, and only in upper case: F gives Fijo. An unknown letter leaves
// the text empty. The empty test protects at(0), which needs a character.
void TDtmFasquel::QryEmpleadotip_contGetText(TField &Sender, QString &Text, bool)
{
    Text.clear();
    if (!QryEmpleado->Active() || Sender.IsNull())
        return;
    const QString valor = Sender.AsString();
    if (valor.isEmpty())
        return;
    switch (valor.at(0).unicode()) {
    case 'F': Text = QStringLiteral("Fijo"); break;
    case 'I': Text = QStringLiteral("Indefinido"); break;
    case 'S': Text = QStringLiteral("SENA"); break;
    default: break;
    }
}

// Here the whole stored value must match a key: C gives C.C., while a null or unlisted value gives
// an empty text.
void TDtmFasquel::QryEmpleadotip_docuGetText(TField &Sender, QString &Text, bool)
{
    static const QHash<QString, QString> textos = {
        {QStringLiteral("C"), QStringLiteral("C.C.")},
        {QStringLiteral("E"), QStringLiteral("C.E.")},
        {QStringLiteral("N"), QStringLiteral("NIT")},
        {QStringLiteral("T"), QStringLiteral("T.I.")},
    };
    Text = Sender.IsNull() ? QString() : textos.value(Sender.AsString());
}

// Goes by the first letter, as the contract type does, but tests QryRegLiqu for being open.
void TDtmFasquel::QryRegLiqutip_cesaGetText(TField &Sender, QString &Text, bool)
{
    Text.clear();
    if (!QryRegLiqu->Active() || Sender.IsNull())
        return;
    const QString valor = Sender.AsString();
    if (valor.isEmpty())
        return;
    switch (valor.at(0).unicode()) {
    case 'D': Text = QStringLiteral("Definitiva"); break;
    case 'F': Text = QStringLiteral("Fin de año"); break;
    case 'P': Text = QStringLiteral("Parcial"); break;
    default: break;
    }
}

// The module is created before the form, so without one the count is skipped instead of raising
// the exception of forma().
void TDtmFasquel::DtsEmpleadoDataChange(TDataSource &, TField *)
{
    if (m_forma)
        m_forma->setRecordCountText(QString::number(QryEmpleado->RecordCount()));
}
