// The benefits and vacations table of the settlement report: service bonus and vacations,
// the bonus and indemnity rows, the severance rows with the settlement record and the
// advances already paid.
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "DFasquelTextos.h"
#include "UGnLibre.h"
#include "definitionloader.h"
#include "exceptions.h"
#include "formatsettings.h"
#include "formatting.h"
#include "frxband.h"
#include "frxreport.h"
#include "sclientdataset.h"

namespace {

// A rot_turn equal to this value switches several cells of the table to figures taken from the
// vacation and bonus records or derived from quantities, instead of the calendar-day counts and
// summed bases used for other contracts.
const QString kSabatinos = QStringLiteral("S");
// Compared with tip_sala of the employee row. It shares its letter with kDevengado, but the two
// belong to different columns and must stay separate constants.
const QString kIntegral = QStringLiteral("I");
// Compared with TIP_CONC of the base rows; SumaBases adds the rows that carry it and subtracts the
// rest.
const QString kDevengado = QStringLiteral("I");
// The counting mode passed to DiasEntre for each period of the table, so that the day columns of
// the different rows stay comparable.
const QString kCalendario = QStringLiteral("C");

// Every text object of the table, in the order of its rows: checked before anything is
// written, so that a definition without one of them changes nothing.
const char *const kObjetosTabla[] = {
    "QRLblFec_DesdP", "QRLblFec_HastaP", "QRLblLiceP", "QRLblNumDiaP", "QRLblAcumsum_prim",
    "QRLblCanPrim", "QrlBasePrimas", "QRLblValval_prim",
    "QRLblFec_DesdV", "QRLblFec_HastV", "QRLblLiceV", "QRLblNumDiaV", "QRLblAcumsum_vaca",
    "QRLblCanVaca", "QrlBaseVacaciones", "QRLblValval_vaca",
    "QRLblFec_DesdPX", "QRLblFec_HastaPX", "QRLblLicePX", "QRLblNumDiaPX", "QRLblAcumsum_primx",
    "QRLblCanPrimX", "QrlBasePrimasX", "QRLblValval_primX",
    "QRLblFec_DesdVX", "QRLblFec_HastVX", "QRLblLiceVX", "QRLblNumDiaVX", "QRLblAcumsum_vacaX",
    "QRLblCanVacaX", "QrlBaseVacacionesX", "QRLblValval_vacaX",
    "QRLblFec_DesdInde", "QRLblFec_HastaInde", "QRLblLiceInde", "QRLblNumDiaInde",
    "QRLblAcumsum_inde", "QRLblCanInde", "QrlBaseInde", "QRLblValInde",
    "QRLblFec_DesdBoxi", "QRLblFec_HastaBoxi", "QRLblLiceBoxi", "QRLblNumDiaBoxi",
    "QRLblAcumsum_Boxi", "QRLblCanBoxi", "QrlBaseBoxi", "QRLblValBoxi",
    "QRLblFec_DesdBoni", "QRLblFec_HastaBoni", "QRLblLiceBoni", "QRLblNumDiaBoni",
    "QRLblAcumsum_Boni", "QRLblCanBoni", "QrlBaseBoni", "QRLblValBoni",
    "QRLblFec_Desde", "QRLblFec_Hasta", "QRLblLiceC", "QRLblNumDiaC", "QRLblAcumsum_pces",
    "QRLblCanCes", "QRLblValbas_liqu", "QRLblValval_pces",
    "QRLblFec_Desdei", "QRLblFec_Hastai", "QRLblLiceI", "QRLblNumDiaI", "QRLblAcumsum_pint",
    "QRLblCanInt", "QRLblValbas_liqui", "QRLblValval_pint",
};

// The working values of one contract; every call starts from zero.
struct TSumas
{
    // End date of the last vacation row read. It is also the search key for the vacation bases,
    // the vacation records and the severance records, so it must be filled before steps 4, 6 and
    // 9. It stays 0 when the run has no vacation concept.
    TDateTime fechaVacaciones = 0;
    // diasVacaciones starts as the sum of NUM_DIAS and is replaced in step 6 by the calendar days
    // of the period when vacation records exist.
    long double valorVacaciones = 0, cantidadVacaciones = 0, diasVacaciones = 0;
    // End date of the last service bonus row read, used as the key for the bonus bases and bonus
    // records. It stays 0 for an integral salary, because step 3 skips the bonus codes then.
    TDateTime fechaPrima = 0;
    long double valorPrima = 0, cantidadPrima = 0, diasPrima = 0;
    // diasCesantias is replaced in step 9 by the calendar days of the severance period when there
    // are severance records; otherwise the summed NUM_DIAS is printed.
    long double cantidadCesantias = 0, diasCesantias = 0;
    // Unlike the severance days, diasIntereses is never recomputed from dates: the interest row
    // prints the sum of the concept rows.
    long double cantidadIntereses = 0, diasIntereses = 0;
};

// A concept code of the company's parameters; an unset code reads 0.
int32_t Codigo(const SClientDataSet &pQry, const char *pStCampo)
{
    return pQry.FieldByName(QLatin1String(pStCampo)).AsInteger();
}

// The signed sum of settlement bases: earnings add, every other concept type subtracts.
long double SumaBases(SClientDataSet &pQry)
{
    // With a base of 1500000 of type "I" and one of 200000 of another type, the result is 1300000.
    // An empty dataset gives 0, and a result below zero is returned as it is.
    long double suma = 0;
    // Rewinding first makes the sum independent of where the cursor was; the loop leaves the
    // dataset at its end, so a caller that needs a row must move it again.
    pQry.First();
    while (!pQry.Eof()) {
        const long double base = pQry.FieldByName(QStringLiteral("VAL_BASE")).AsFloat();
        if (pQry.FieldByName(QStringLiteral("TIP_CONC")).AsString() == kDevengado)
            suma += base;
        else
            suma -= base;
        pQry.Next();
    }
    return suma;
}

// The text of a looked-up concept value: empty for null, the date text for a date, the
// number text for a number.
QString TextoValor(const Variant &pValor)
{
    // Null has to be caught first so that the cell stays blank; Importe, by contrast, turns the
    // same null into a printed zero.
    if (pValor.isEmptyOrNull())
        return QString();
    // The date test comes before the numeric one, so a value that passed both would still print as
    // a date and not as a serial number.
    if (pValor.isDate())
        return DateTimeToStr(pValor.toDateTime());
    if (pValor.isNumeric())
        return TextoNumero(pValor.toDouble());
    return pValor.toString();
}

// A looked-up amount; null (a concept without it) counts 0.
long double Importe(const Variant &pValor)
{
    // Used where the result goes through a currency or number format, which needs a figure even
    // when the concept row or its column has no value.
    return pValor.isEmptyOrNull() ? 0 : pValor.toDouble();
}

// The currency symbol and " 0.00", whatever the decimal separator.
QString TextoCeroMoneda()
{
    return FormatSettings().CurrencyString + QStringLiteral(" 0.00");
}

} // namespace

// Fills the dataset pointers that RptBfDetail dereferences without testing them. DataModuleCreate
// calls it before the report functions are registered, and it has to stay ahead of any report run.
void TDtmFasquel::EnlazarConsultasPrestaciones()
{
    // The search returns a reference and its address is kept, so the members point to the module's
    // own datasets, not to copies: parameters, filters and cursor moves made through them are seen
    // by whoever else uses the dataset.
    auto cds = [this](const char *nombre) {
        return &findDataSetAs<SClientDataSet>(this, QString::fromLatin1(nombre));
    };
    QryBasSuel = cds("QryBasSuel");
    QryVaOtCo = cds("QryVaOtCo");
    QryValCesan = cds("QryValCesan");
    QryGnNivel = cds("QryGnNivel");
    QryFondos = cds("QryFondos");
    QryNmFopev = cds("QryNmFopev");
    QryBanco = cds("QryBanco");
    QryNmBasesVacaciones = cds("QryNmBasesVacaciones");
    QryNmBasesPrimas = cds("QryNmBasesPrimas");
    QryBasePrim = cds("QryBasePrim");
    QryLVacac = cds("QryLVacac");
    QryLPrima = cds("QryLPrima");
    QryNmExvac = cds("QryNmExvac");
    QryLCesan = cds("QryLCesan");
    QrySumCesan = cds("QrySumCesan");
    QryPrimaBases = cds("QryPrimaBases");
    qrynmprenomaxfecha = cds("qrynmprenomaxfecha");
    qrynmacumumaxfecha = cds("qrynmacumumaxfecha");
    QRymaxfechabases = cds("QRymaxfechabases");
    qrynmacumm = cds("qrynmacumm");
}

// Called by the report engine through frxRptFasquelUserFunction for the current row of
// QryEmpleado. It narrows the run's concept rows to the contract, adds them up by concept, and
// uses the dates found there as keys for the base, vacation, bonus and severance queries. Some
// cells are written twice, a later step replacing the earlier text, so the steps cannot be
// reordered freely. It returns true, or throws when the definition lacks an object or the band.
bool TDtmFasquel::RptBfDetail()
{
    // 1. Every object the function writes.
    for (const char *nombre : kObjetosTabla) {
        // An object that exists but cannot hold text is refused like a missing one, since
        // EscribirTexto would throw on it halfway through the table.
        TfrxComponent *objeto = frxRptFasquel->FindObject(QLatin1String(nombre));
        if (!objeto || !objeto->hasText())
            throw EReportError(QStringLiteral("El reporte no tiene el objeto de texto \"%1\".")
                                   .arg(QLatin1String(nombre)));
    }
    // The band is also looked up before any text is written, although it is not used until the
    // last step; a definition without it therefore leaves the table untouched.
    TfrxBand *child3 = frxRptFasquel->FindBand(QStringLiteral("Child3"));
    if (!child3)
        throw EReportError(QStringLiteral("El reporte no tiene la banda \"Child3\"."));
    // The last text written to an object is the one printed. Steps 6 and 7 rely on this to replace
    // the bases of steps 4 and 5, and step 11 to blank the dates of step 9.
    auto escribir = [this](const char *objeto, const QString &texto) {
        EscribirTexto(QLatin1String(objeto), texto);
    };

    const int16_t empresa = int16_t(codigoEmpresa());
    const double codEmpl = QryEmpleado->FieldByName(QStringLiteral("cod_empl")).AsFloat();
    const QString nroCont = QryEmpleado->FieldByName(QStringLiteral("nro_cont")).AsString();
    // An integral salary keeps the bonus codes out of the sums and leaves the service bonus period
    // blank with 0 days.
    const bool integral =
        QryEmpleado->FieldByName(QStringLiteral("tip_sala")).AsString() == kIntegral;
    const bool sabatinos =
        QryEmpleado->FieldByName(QStringLiteral("rot_turn")).AsString() == kSabatinos;
    // The common start of the keys given to ReConsultar. The values travel without names, so their
    // order counts: company, employee, contract, and then whatever the particular query adds.
    const TVariantArray contrato = {Variant(int32_t(empresa)), Variant(codEmpl),
                                    Variant(nroCont)};

    const int32_t codVacr = Codigo(*QryNmParco, "COD_VACR");
    const int32_t codPri1 = Codigo(*QryNmParco, "COD_PRI1");
    const int32_t codPri2 = Codigo(*QryNmParco, "COD_PRI2");
    const int32_t codCesd = Codigo(*QryNmParco, "COD_CESD");
    const int32_t codCesa = Codigo(*QryNmParco, "COD_CESA");
    const int32_t codIntc = Codigo(*QryNmParco, "COD_INTC");
    const int32_t codInde = Codigo(*QryNmParco, "COD_INDE");
    const int32_t codBoxi = Codigo(*QryNmPadef, "COD_BOXI");
    const int32_t codBoni = Codigo(*QryNmPadef, "COD_BONI");

    // 2. The run's concept rows of this contract (the same filter as the concept lines).
    QryPrenoIngYEgr->setFilter(QStringLiteral("COD_EMPL = ") + TextoCodigo(codEmpl)
                               + QStringLiteral(" AND NRO_CONT = ") + TextoLiteral(nroCont));
    // From here until step 12 the dataset shows this contract's rows. Both the sums of step 3 and
    // the look-ups of step 8 depend on it; without the filter they would take in the concepts of
    // other employees.
    QryPrenoIngYEgr->setFiltered(true);

    // 3. Concept sums. A code that is both vacation and bonus counts for the vacations.
    TSumas s;
    // Without concept rows the sums and both dates remain 0, and the later steps still run with
    // those zeros.
    if (!QryPrenoIngYEgr->IsEmpty()) {
        // The field references are taken once and read the row under the cursor, so their values
        // change with each Next.
        const TField &codConc = QryPrenoIngYEgr->FieldByName(QStringLiteral("COD_CONC"));
        const TField &fecFina = QryPrenoIngYEgr->FieldByName(QStringLiteral("FEC_FINA"));
        const TField &numDias = QryPrenoIngYEgr->FieldByName(QStringLiteral("NUM_DIAS"));
        const TField &valAcum = QryPrenoIngYEgr->FieldByName(QStringLiteral("VAL_ACUM"));
        const TField &canAcum = QryPrenoIngYEgr->FieldByName(QStringLiteral("CAN_ACUM"));
        QryPrenoIngYEgr->First();
        while (!QryPrenoIngYEgr->Eof()) {
            // A null amount, quantity or day count adds nothing.
            const double codigo = codConc.AsFloat();
            // The first branch that matches takes the row, so no row is counted twice. The code is
            // read as a double and compared with 32-bit codes; whole numbers of that size are
            // exact in a double, so equality is reliable.
            if (codigo == codVacr) {
                // The date is overwritten while the amounts accumulate: with two vacation rows
                // ending on different days, both amounts count but the date of the one read last
                // becomes the search key.
                s.fechaVacaciones = fecFina.AsDateTime();
                s.valorVacaciones += valAcum.AsFloat();
                s.cantidadVacaciones += canAcum.AsFloat();
                s.diasVacaciones += numDias.AsFloat();
            } else if ((codigo == codPri1 || codigo == codPri2) && !integral) {
                s.fechaPrima = fecFina.AsDateTime();
                s.valorPrima += valAcum.AsFloat();
                s.cantidadPrima += canAcum.AsFloat();
                s.diasPrima += numDias.AsFloat();
            } else if (codigo == codCesd || codigo == codCesa) {
                // The severance and interest branches gather no amounts, because those come from
                // the settlement record in step 11.
                s.cantidadCesantias += canAcum.AsFloat();
                s.diasCesantias += numDias.AsFloat();
            } else if (codigo == codIntc) {
                s.cantidadIntereses += canAcum.AsFloat();
                s.diasIntereses += numDias.AsFloat();
            }
            QryPrenoIngYEgr->Next();
        }
    }
    // Brings the cursor back from the end left by the loop, so that whoever reads the current row
    // next finds a row of this contract.
    QryPrenoIngYEgr->First();

    // 4. Vacation base.
    gnLibre().ReConsultar(*QryNmBasesVacaciones,
                          contrato + TVariantArray{Variant(codVacr),
                                                   Variant::fromDate(s.fechaVacaciones)});
    // A provisional base: step 6 writes over it when rot_turn is "S" and vacation records exist.
    escribir("QrlBaseVacaciones", TextoMonedaEntera(SumaBases(*QryNmBasesVacaciones)));
    escribir("QRLblValval_vaca", TextoMoneda(s.valorVacaciones));

    // 5. Service bonus base; without bases, the bonus record's own base at the settlement.
    gnLibre().ReConsultar(*QryNmBasesPrimas,
                          contrato + TVariantArray{Variant(codPri1), Variant(codPri2),
                                                   Variant::fromDate(s.fechaPrima)});
    long double basePrima = 0;
    // The fallback depends on there being no base rows, not on their sum: rows that cancel out to
    // 0 keep the 0.
    if (!QryNmBasesPrimas->IsEmpty()) {
        basePrima = SumaBases(*QryNmBasesPrimas);
    } else {
        QryBasePrim->Close();
        // These parameters are set by position, so the order company, employee, contract,
        // settlement date has to match the query's own parameter order. The dataset is closed
        // first so that Open runs it again with the new values.
        QryBasePrim->Params().Items(0).setAsSmallInt(empresa);
        QryBasePrim->Params().Items(1).setAsFloat(codEmpl);
        QryBasePrim->Params().Items(2).setAsString(nroCont);
        QryBasePrim->Params().Items(3).setAsDateTime(gDtFecCesan);
        QryBasePrim->Open();
        // Just the first bonus code is looked for here, although step 3 adds up both. When no
        // record carries it, the base stays 0.
        if (QryBasePrim->Locate(QStringLiteral("cod_conc"), Variant(codPri1)))
            basePrima = QryBasePrim->FieldByName(QStringLiteral("BAS_LIQU")).AsFloat();
    }
    escribir("QrlBasePrimas", TextoMonedaEntera(basePrima));
    escribir("QRLblValval_prim", TextoMoneda(s.valorPrima));

    // 6. Vacation period.
    gnLibre().ReConsultar(*QryLVacac,
                          contrato + TVariantArray{Variant::fromDate(s.fechaVacaciones)});
    if (!QryLVacac->IsEmpty()) {
        QryLVacac->First();
        const TField &fecCau1 = QryLVacac->FieldByName(QStringLiteral("fec_cau1"));
        // The start date is copied before Last moves the cursor, because fecCau1 would then read
        // the last row. The period printed runs from fec_cau1 of the first record to fec_cau2 of
        // the last.
        const TDateTime desde = fecCau1.AsDateTime();
        escribir("QRLblFec_DesdV", TextoCampo(fecCau1));
        QryLVacac->Last();
        const TField &fecCau2 = QryLVacac->FieldByName(QStringLiteral("fec_cau2"));
        escribir("QRLblFec_HastV", TextoCampo(fecCau2));
        // Replaces the days added up in step 3; without vacation records that sum is kept and
        // reaches the table in step 10.
        s.diasVacaciones = gnLibre().DiasEntre(desde, fecCau2.AsDateTime(), kCalendario);
        // Here the base is the last record's ult_suel plus pro_vari: 1000000 and 150000 print as
        // 1150000. It needs the cursor on the last row, where Last has just left it.
        if (sabatinos)
            escribir("QrlBaseVacaciones",
                     TextoMoneda(static_cast<long double>(
                                     QryLVacac->FieldByName(QStringLiteral("ult_suel")).AsFloat())
                                 + QryLVacac->FieldByName(QStringLiteral("pro_vari")).AsFloat()));
    } else {
        escribir("QRLblFec_DesdV", QString());
        escribir("QRLblFec_HastV", QString());
    }

    // 7. Service bonus period; the dataset stays on its last row.
    gnLibre().ReConsultar(*QryLPrima, contrato + TVariantArray{Variant::fromDate(s.fechaPrima)});
    // The salary type is tested as well as the records, so a bonus record found for an integral
    // salary still leaves this row without a period.
    if (!QryLPrima->IsEmpty() && !integral) {
        QryLPrima->First();
        const TField &fecDesd = QryLPrima->FieldByName(QStringLiteral("fec_desd"));
        // Copied for the same reason as in the vacation period: the field follows the cursor to
        // the last row.
        const TDateTime desde = fecDesd.AsDateTime();
        escribir("QRLblFec_DesdP", TextoCampo(fecDesd));
        QryLPrima->Last();
        const TField &fecHast = QryLPrima->FieldByName(QStringLiteral("fec_hast"));
        escribir("QRLblFec_HastaP", TextoCampo(fecHast));
        const int16_t diasPeriodo = gnLibre().DiasEntre(desde, fecHast.AsDateTime(), kCalendario);
        if (sabatinos)
            escribir("QrlBasePrimas",
                     TextoMoneda(QryLPrima->FieldByName(QStringLiteral("bas_liqu")).AsFloat()));
        // With rot_turn "S" the days come from dia_labo of the last bonus record alone; otherwise
        // they are the calendar days from the first record's start to the last record's end.
        escribir("QRLblNumDiaP",
                 sabatinos ? TextoCampo(QryLPrima->FieldByName(QStringLiteral("dia_labo")))
                           : TextoNumero(diasPeriodo));
    } else {
        escribir("QRLblFec_DesdP", QString());
        escribir("QRLblFec_HastaP", QString());
        // The day cell gets a 0 and not a blank, in line with the zero quantity and leave cells of
        // the main rows.
        escribir("QRLblNumDiaP", QStringLiteral("0"));
    }

    // 8. The rows of Child3. Concept look-ups read the contract's concept rows in memory.
    auto buscar = [this](int32_t codigo, const char *columna) {
        // A look-up gives the value of one matching row and does not add up several, unlike the
        // sums of step 3. It returns null when the code is not among the contract's rows.
        return QryPrenoIngYEgr->Lookup(QStringLiteral("COD_CONC"), TVariantArray{Variant(codigo)},
                                       QLatin1String(columna));
    };
    // Looks up the code column itself, because any other column could be null in a row that does
    // exist and would make the concept seem absent.
    auto existe = [&buscar](int32_t codigo) { return !buscar(codigo, "COD_CONC").isNull(); };
    auto vaciar = [&escribir](std::initializer_list<const char *> objetos) {
        for (const char *o : objetos)
            escribir(o, QString());
    };

    // Year-end bonus: the bonus record of kind "E", whatever the salary type.
    if (QryLPrima->Locate(QStringLiteral("tip_prim"), Variant(QStringLiteral("E")),
                          loCaseInsensitive)) {
        // The concept code comes from the bonus record, not from the company parameters. Dates and
        // base are then read from that record, while quantity and amount come from the concept row
        // with this code and count 0 if there is none.
        const int32_t codigo = QryLPrima->FieldByName(QStringLiteral("cod_conc")).AsInteger();
        const long double cantidad = Importe(buscar(codigo, "CAN_ACUM"));
        const long double valor = Importe(buscar(codigo, "VAL_ACUM"));
        const TField &fecDesd = QryLPrima->FieldByName(QStringLiteral("fec_desd"));
        const TField &fecHast = QryLPrima->FieldByName(QStringLiteral("fec_hast"));
        escribir("QRLblFec_DesdPX", TextoCampo(fecDesd));
        escribir("QRLblFec_HastaPX", TextoCampo(fecHast));
        // Both dates belong to the single record found by Locate, so here the period does not
        // stretch over several records as it does in step 7.
        const int16_t dias =
            gnLibre().DiasEntre(fecDesd.AsDateTime(), fecHast.AsDateTime(), kCalendario);
        escribir("QRLblNumDiaPX",
                 sabatinos ? TextoCampo(QryLPrima->FieldByName(QStringLiteral("dia_labo")))
                           : TextoNumero(dias));
        escribir("QRLblValval_primX", TextoMoneda(valor));
        escribir("QrlBasePrimasX",
                 TextoMoneda(QryLPrima->FieldByName(QStringLiteral("bas_liqu")).AsFloat()));
        escribir("QRLblCanPrimX", TextoNumero(cantidad));
    } else {
        // The leave and accumulated cells of this row are not blanked: steps 10 and 11 write their
        // zeros whether or not there is a year-end bonus.
        vaciar({"QRLblFec_DesdPX", "QRLblFec_HastaPX", "QrlBasePrimasX", "QRLblNumDiaPX",
                "QRLblValval_primX", "QRLblCanPrimX"});
    }

    // Vacation bonus: its record at the settlement date, when its concept was paid.
    QryNmExvac->Close();
    QryNmExvac->ParamByName(QStringLiteral("P_COD_EMPR")).setAsInteger(empresa);
    QryNmExvac->ParamByName(QStringLiteral("P_COD_EMPL")).setAsFloat(codEmpl);
    QryNmExvac->ParamByName(QStringLiteral("P_NRO_CONT")).setAsString(nroCont);
    QryNmExvac->ParamByName(QStringLiteral("P_FEC_PAGO")).setAsDateTime(gDtFecCesan);
    QryNmExvac->Open();
    QryNmExvac->First();
    const int32_t codExvac = QryNmExvac->FieldByName(QStringLiteral("cod_conc")).AsInteger();
    // Having a record is not enough: its concept must also be among the contract's concept rows,
    // or the whole row is blanked.
    if (!existe(codExvac)) {
        vaciar({"QRLblFec_DesdVX", "QRLblFec_HastVX", "QRLblLiceVX", "QRLblNumDiaVX",
                "QRLblAcumsum_vacaX", "QRLblCanVacaX", "QrlBaseVacacionesX",
                "QRLblValval_vacaX"});
    } else {
        const TField &fecDesd = QryNmExvac->FieldByName(QStringLiteral("fec_desd"));
        const TField &fecHast = QryNmExvac->FieldByName(QStringLiteral("fec_hast"));
        escribir("QRLblFec_DesdVX", TextoCampo(fecDesd));
        escribir("QRLblFec_HastVX", TextoCampo(fecHast));
        const int16_t dias =
            gnLibre().DiasEntre(fecDesd.AsDateTime(), fecHast.AsDateTime(), kCalendario);
        escribir("QRLblLiceVX", QStringLiteral("0"));
        escribir("QRLblNumDiaVX", TextoNumero(dias));
        escribir("QRLblAcumsum_vacaX", QStringLiteral("0"));
        // The quantity is taken from the concept row, whereas the base and amount below come from
        // the vacation bonus record.
        escribir("QRLblCanVacaX", TextoValor(buscar(codExvac, "CAN_ACUM")));
        escribir("QrlBaseVacacionesX",
                 TextoMonedaEntera(QryNmExvac->FieldByName(QStringLiteral("bas_liqu")).AsFloat()));
        escribir("QRLblValval_vacaX",
                 TextoMoneda(QryNmExvac->FieldByName(QStringLiteral("val_conc")).AsFloat()));
    }

    // Indemnity: the contract's own dates.
    if (!existe(codInde)) {
        vaciar({"QRLblFec_DesdInde", "QRLblFec_HastaInde", "QRLblLiceInde", "QRLblNumDiaInde",
                "QRLblAcumsum_inde", "QRLblCanInde", "QrlBaseInde", "QRLblValInde"});
    } else {
        escribir("QRLblFec_DesdInde",
                 TextoCampo(QryEmpleado->FieldByName(QStringLiteral("fec_cont"))));
        escribir("QRLblFec_HastaInde",
                 TextoCampo(QryEmpleado->FieldByName(QStringLiteral("fec_deja"))));
        escribir("QRLblLiceInde", QStringLiteral("0"));
        // The day and quantity cells show the same CAN_ACUM, since the quantity of this concept is
        // used for both. TextoValor leaves them blank if it is null, while the money cells print a
        // zero amount.
        escribir("QRLblNumDiaInde", TextoValor(buscar(codInde, "can_acum")));
        escribir("QRLblAcumsum_inde", QStringLiteral("0"));
        escribir("QRLblCanInde", TextoValor(buscar(codInde, "CAN_ACUM")));
        escribir("QrlBaseInde", TextoMonedaEntera(Importe(buscar(codInde, "VAL_TOTA"))));
        escribir("QRLblValInde", TextoMoneda(Importe(buscar(codInde, "VAL_ACUM"))));
    }

    // Indemnity bonus and retirement bonus: the concept row's own dates.
    struct TFilaBono
    {
        // The concept code whose presence decides whether the row is filled or blanked.
        int32_t codigo;
        // The eight cells in table order: start, end, leave, days, accumulated, quantity, base,
        // amount. The texts built in the loop follow the same order and are matched by index.
        const char *objetos[8];
    };
    const TFilaBono bonos[] = {
        {codBoxi, {"QRLblFec_DesdBoxi", "QRLblFec_HastaBoxi", "QRLblLiceBoxi", "QRLblNumDiaBoxi",
                   "QRLblAcumsum_Boxi", "QRLblCanBoxi", "QrlBaseBoxi", "QRLblValBoxi"}},
        {codBoni, {"QRLblFec_DesdBoni", "QRLblFec_HastaBoni", "QRLblLiceBoni", "QRLblNumDiaBoni",
                   "QRLblAcumsum_Boni", "QRLblCanBoni", "QrlBaseBoni", "QRLblValBoni"}},
    };
    for (const TFilaBono &b : bonos) {
        // Decided once per row, so the eight cells are either all written from the concept or all
        // blank. Blanking matters because the objects keep the texts of the previous contract.
        const bool hay = existe(b.codigo);
        const QString textos[8] = {
            hay ? TextoValor(buscar(b.codigo, "FEC_INIC")) : QString(),
            hay ? TextoValor(buscar(b.codigo, "FEC_FINA")) : QString(),
            hay ? QStringLiteral("0") : QString(),
            hay ? TextoValor(buscar(b.codigo, "CAN_ACUM")) : QString(),
            hay ? QStringLiteral("0") : QString(),
            hay ? TextoValor(buscar(b.codigo, "CAN_ACUM")) : QString(),
            hay ? TextoMonedaEntera(Importe(buscar(b.codigo, "VAL_TOTA"))) : QString(),
            hay ? TextoMoneda(Importe(buscar(b.codigo, "VAL_ACUM"))) : QString(),
        };
        // Pairs text i with object i; a column added or moved in one array has to be added or
        // moved in the other, and the bound of 8 kept equal to both sizes.
        for (int i = 0; i < 8; ++i)
            escribir(b.objetos[i], textos[i]);
    }

    // 9. Severance period: the final records paid with the vacations.
    gnLibre().ReConsultar(*QryLCesan,
                          contrato + TVariantArray{Variant::fromDate(s.fechaVacaciones)});
    if (!QryLCesan->IsEmpty()) {
        QryLCesan->First();
        const TField &fecDesd = QryLCesan->FieldByName(QStringLiteral("fec_desd"));
        // Taken before Last, as in the other periods. The severance and interest rows share the
        // same start and end.
        const TDateTime desde = fecDesd.AsDateTime();
        escribir("QRLblFec_Desde", TextoCampo(fecDesd));
        escribir("QRLblFec_Desdei", TextoCampo(fecDesd));
        QryLCesan->Last();
        const TField &fecHast = QryLCesan->FieldByName(QStringLiteral("fec_hast"));
        escribir("QRLblFec_Hasta", TextoCampo(fecHast));
        escribir("QRLblFec_Hastai", TextoCampo(fecHast));
        // Replaces the days of the severance row; the interest days keep their sum even though
        // both rows print the same period.
        s.diasCesantias = gnLibre().DiasEntre(desde, fecHast.AsDateTime(), kCalendario);
    } else {
        vaciar({"QRLblFec_Desde", "QRLblFec_Desdei", "QRLblFec_Hasta", "QRLblFec_Hastai"});
    }

    // 10. Quantities, times and leave days of the four main rows.
    escribir("QRLblCanCes", TextoNumero(s.cantidadCesantias));
    escribir("QRLblCanInt", TextoNumero(s.cantidadIntereses));
    escribir("QRLblCanPrim", TextoNumero(s.cantidadPrima));
    escribir("QRLblCanVaca", TextoNumero(s.cantidadVacaciones));
    escribir("QRLblNumDiaC", TextoNumero(s.diasCesantias));
    escribir("QRLblNumDiaI", TextoNumero(s.diasIntereses));
    // 15 days of vacation per 360 worked: the quantity back to days worked.
    escribir("QRLblNumDiaV",
             sabatinos ? QString::number(qint64(RedondearPar(s.cantidadVacaciones * 360 / 15)))
                       : TextoNumero(s.diasVacaciones));
    escribir("QRLblLiceV", TextoNumero(gExLice));
    for (const char *o : {"QRLblLiceC", "QRLblLiceI", "QRLblLiceP", "QRLblLicePX"})
        escribir(o, QStringLiteral("0"));

    // 11. The final settlement record: the lowest-numbered one at the settlement date.
    QryRegLiqu->setFiltered(false);
    QryRegLiqu->setFilter(QString());
    QryRegLiqu->Close();
    QryRegLiqu->ParamByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(empresa);
    QryRegLiqu->ParamByName(QStringLiteral("P_COD_EMPL")).setAsFloat(codEmpl);
    QryRegLiqu->ParamByName(QStringLiteral("P_NRO_CONT")).setAsString(nroCont);
    QryRegLiqu->ParamByName(QStringLiteral("P_FEC_CESA")).setAsDate(gDtFecCesan);
    QryRegLiqu->Open();
    QryRegLiqu->First();
    // Held in 32 bits: a record number past 32767 must not turn into another record's.
    const int32_t registro = QryRegLiqu->FieldByName(QStringLiteral("rmt_cesa")).AsInteger();
    // Narrows the dataset to the record just chosen, so that the amounts below, and later readers
    // of QryRegLiqu, see that record and not another of the same date.
    QryRegLiqu->setFilter(QStringLiteral("RMT_CESA = ") + QString::number(registro));
    QryRegLiqu->setFiltered(true);

    long double pagadoCesantias = 0;
    long double pagadoIntereses = 0;
    if (!QryRegLiqu->IsEmpty()) {
        const TField &valPces = QryRegLiqu->FieldByName(QStringLiteral("val_pces"));
        const TField &valPint = QryRegLiqu->FieldByName(QStringLiteral("val_pint"));
        escribir("QRLblValval_pces", TextoCampo(valPces));
        escribir("QRLblValval_pint", TextoCampo(valPint));
        escribir("QRLblValbas_liqu",
                 TextoMonedaEntera(QryRegLiqu->FieldByName(QStringLiteral("bas_liqu")).AsFloat()));
        // The base of the interest row is the severance amount itself, because the interest is
        // calculated on the severance; the severance row uses bas_liqu instead.
        escribir("QRLblValbas_liqui", TextoMonedaEntera(valPces.AsFloat()));
        // Kept to be subtracted from the accumulated sums below. Without a settlement record both
        // stay 0 and nothing is subtracted.
        pagadoCesantias = valPces.AsFloat();
        pagadoIntereses = valPint.AsFloat();
    } else {
        // Takes back the dates that step 9 may have written: without a settlement record the
        // severance and interest rows show no period, just zero amounts.
        vaciar({"QRLblFec_Desde", "QRLblFec_Hasta", "QRLblFec_Desdei", "QRLblFec_Hastai"});
        for (const char *o :
             {"QRLblValval_pces", "QRLblValval_pint", "QRLblValbas_liqu", "QRLblValbas_liqui"})
            escribir(o, TextoCeroMoneda());
    }

    // Advances: what the contract's severance records paid up to this record, less what this
    // record pays.
    QrySumCesan->Close();
    // The query holds company, employee, contract and record number under two names, and both
    // members of each pair must receive the same value so that its parts refer to the same
    // contract.
    for (const char *p : {"P_COD_EMPR1", "P_COD_EMPR2"})
        QrySumCesan->ParamByName(QLatin1String(p)).setAsSmallInt(empresa);
    QrySumCesan->ParamByName(QStringLiteral("P_FEC_HAST")).setAsDate(gDtFecFina);
    for (const char *p : {"P_COD_EMPL1", "P_COD_EMPL2"})
        QrySumCesan->ParamByName(QLatin1String(p)).setAsFloat(codEmpl);
    for (const char *p : {"P_NRO_CONT1", "P_NRO_CONT2"})
        QrySumCesan->ParamByName(QLatin1String(p)).setAsString(nroCont);
    for (const char *p : {"P_RMT_CESA1", "P_RMT_CESA2"})
        QrySumCesan->ParamByName(QLatin1String(p)).setAsInteger(registro);
    // The range starts on 1 January of the settlement year: a settlement on 30 June 2023 gives 1
    // January to 30 June 2023.
    QrySumCesan->ParamByName(QStringLiteral("P_FEC_INIC"))
        .setAsDate(EncodeDate(gnLibre().Year(gDtFecCesan), 1, 1));
    QrySumCesan->ParamByName(QStringLiteral("P_FEC_FINA")).setAsDate(gDtFecCesan);
    QrySumCesan->Open();
    QrySumCesan->First();
    long double sumaCesantias = 0;
    long double sumaIntereses = 0;
    if (!QrySumCesan->IsEmpty()) {
        sumaCesantias = QrySumCesan->FieldByName(QStringLiteral("sum_pces")).AsFloat();
        sumaIntereses = QrySumCesan->FieldByName(QStringLiteral("sum_pint")).AsFloat();
    }
    // A sum of 5000000 with 3000000 paid by this record leaves 2000000 of advances. The sum is
    // tested before subtracting, so a sum of 0 prints zero and not the record's payment as a
    // negative amount.
    escribir("QRLblAcumsum_pces", sumaCesantias != 0
                                      ? TextoTotal(sumaCesantias - pagadoCesantias)
                                      : TextoCeroMoneda());
    escribir("QRLblAcumsum_pint", sumaIntereses != 0
                                      ? TextoTotal(sumaIntereses - pagadoIntereses)
                                      : TextoCeroMoneda());
    for (const char *o : {"QRLblAcumsum_prim", "QRLblAcumsum_vaca", "QRLblAcumsum_primx"})
        escribir(o, TextoCeroMoneda());

    // 12. The concept lines filter the rows again for themselves.
    QryPrenoIngYEgr->setFilter(QStringLiteral("COD_EMPL > 0"));

    // 13. The five extra rows go with the block without the monthly base.
    child3->setVisible(!forma().CheckBox1());
    return true;
}
