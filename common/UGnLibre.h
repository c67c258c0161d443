#pragma once

#include "dataset.h"
#include "variant.h"

#include <QObject>

class SClientDataSet;
class SQuery;

// The suite's general library data module: the services every module of the suite shares.
// One instance, DtmGnLibre, lives while the module is loaded.
class TDtmGnLibre : public QObject
{
public:
    explicit TDtmGnLibre(QObject *owner = nullptr);
    ~TDtmGnLibre() override;

    // --- parameterised re-query ---------------------------------------------------------
    // Re-runs the dataset with the positional values only when it is closed, a value is
    // empty or null, no value is given, or a value differs from its parameter's current
    // value; always leaves it on its first row.
    void ReConsultar(SClientDataSet &pCdsDatos, const TVariantArray &pArValores);
    void ReConsultar(SQuery &pQryDatos, const TVariantArray &pArValores);
    void ReConsultar(SClientDataSet &pCdsDatos, const TVariantArray &pArValores, bool pBoForzar);
    void ReConsultar(SQuery &pQryDatos, const TVariantArray &pArValores, bool pBoForzar);

    // ---- further services are declared below by topic ----------------------------------
};

extern TDtmGnLibre *DtmGnLibre;
