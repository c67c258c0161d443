// The list of employees to print: filled by the run, followed by the employee list.
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "UGnLibre.h"
#include "clientdataset.h"
#include "exceptions.h"
#include "sclientdataset.h"

namespace {

// An Exception gives its text through Message(), which is already a QString; other exceptions
// offer only the bytes of what(), decoded here as UTF-8 so that accented letters survive.
QString MensajeDe(const std::exception &pError)
{
    if (const auto *e = dynamic_cast<const Exception *>(&pError))
        return e->Message();
    return QString::fromUtf8(pError.what());
}

// Sets a flag for the lifetime of a scope, also when the scope is left by an exception.
class TBanderaActiva
{
public:
    explicit TBanderaActiva(bool &pBoBandera) : m_bandera(pBoBandera) { m_bandera = true; }
    // The destructor writes false, not the value found at construction, so two of these on one
    // flag must not be nested.
    ~TBanderaActiva() { m_bandera = false; }
    TBanderaActiva(const TBanderaActiva &) = delete;
    TBanderaActiva &operator=(const TBanderaActiva &) = delete;

private:
    // Held by reference, so the flag must outlive this object.
    bool &m_bandera;
};

} // namespace

void TDtmFasquel::CopiarEmpleadosTemporal()
{
    const TBanderaActiva copiando(m_copiandoEmpleados);
    try {
        if (!DtmGnLibre)
            throw Exception(QStringLiteral("La librería general no está cargada."));
        IFrmFasquel &frm = forma();
        VaciarTblLocal();
        // The contracts whose rows in the employee list do not read are not in it.
        for (const EFalloEmpleado &f : EmpleadosIlegibles())
            DtmGnLibre->GrabarLogCli(Variant(f.CodEmpl), f.Message());
        double rmtEmpl = 0;
        QryEmpleado->First();
        TField &codEmpl = QryEmpleado->FieldByName(QStringLiteral("cod_empl"));
        TField &nroCont = QryEmpleado->FieldByName(QStringLiteral("nro_cont"));
        TField &nomEmpl = QryEmpleado->FieldByName(QStringLiteral("nom_empl"));
        TField &apeEmpl = QryEmpleado->FieldByName(QStringLiteral("ape_empl"));
        while (!QryEmpleado->Eof()) {
            try {
                frm.RegistrarProc(codEmpl.AsFloat(), QString(), QryEmpleado->RecNo(),
                                  frm.ApplicationTitle(), 0);
                // Left out of the concept query: its concept rows do not read.
                if (const EFalloEmpleado *f =
                        ConceptosIlegibles(codEmpl.AsFloat(), nroCont.AsString()))
                    throw *f;
                QryPrenoIngYEgr->setFilter(QStringLiteral("((cod_empl = ")
                                           + TextoCodigo(codEmpl.AsFloat()) + QStringLiteral(")")
                                           + QStringLiteral(" AND (nro_cont = ")
                                           + TextoLiteral(nroCont.AsString())
                                           + QStringLiteral("))"));
                QryPrenoIngYEgr->setFiltered(true);
                if (!QryPrenoIngYEgr->IsEmpty()) {
                    TblLocal->Append();
                    TblLocal->FieldByName(QStringLiteral("RMT_EMPL")).setAsFloat(rmtEmpl);
                    TblLocal->FieldByName(QStringLiteral("COD_EMPL")).setValue(codEmpl.Value());
                    TblLocal->FieldByName(QStringLiteral("NRO_CONT")).setValue(nroCont.Value());
                    TblLocal->FieldByName(QStringLiteral("NOM_EMPL")).setValue(nomEmpl.Value());
                    TblLocal->FieldByName(QStringLiteral("APE_EMPL")).setValue(apeEmpl.Value());
                    TblLocal->Post();
                    rmtEmpl += 1;
                }
                ++gInNumEmpl;
            } catch (const EAbort &) {
                if (TblLocal->State() == dsInsert || TblLocal->State() == dsEdit)
                    TblLocal->Cancel();
                throw;   // a stop, not this employee's failure
            } catch (const std::exception &e) {
                // A half-made row must not be posted by the next employee's append.
                if (TblLocal->State() == dsInsert || TblLocal->State() == dsEdit)
                    TblLocal->Cancel();
                // No one employee's failure: every one after him would fail the same way.
                if (dynamic_cast<const EConnectionLost *>(&e))
                    throw;
                DtmGnLibre->GrabarLogCli(Variant(codEmpl.AsFloat()), MensajeDe(e));
            }
            QryEmpleado->Next();
        }
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Error al Inicializar Datos.\r") + MensajeDe(e));
    }
}

// An open table keeps its structure and loses its rows; a closed one is created first, which makes
// repeated runs possible.
void TDtmFasquel::VaciarTblLocal()
{
    if (TblLocal->Active())
        TblLocal->EmptyDataSet();
    else
        TblLocal->CreateDataSet();
}

// Keeps QryEmpleado on the employee and contract of the current TblLocal row. An empty list has no
// key to look for, so the query then stays where it is.
void TDtmFasquel::TblLocalAfterScroll(TDataSet &DataSet)
{
    // While the list is being filled the employee list stands on the row being tested.
    if (m_copiandoEmpleados || !QryEmpleado->Active() || DataSet.IsEmpty())
        return;
    QryEmpleado->Locate(QStringLiteral("COD_EMPL;NRO_CONT"),
                        TVariantArray{Variant(DataSet.FieldByName(QStringLiteral("COD_EMPL"))
                                                  .AsFloat()),
                                      Variant(DataSet.FieldByName(QStringLiteral("NRO_CONT"))
                                                  .AsString())});
}
