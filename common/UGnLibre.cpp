#include "UGnLibre.h"

#include "clientdataset.h"

TDtmGnLibre *DtmGnLibre = nullptr;

std::array<TDateTime, 5> gArCronometros = {0, 0, 0, 0, 0};

TDtmGnLibre::TDtmGnLibre(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DtmGnLibre"));

    // The error list is created in memory at the first InicLog, from this definition.
    CdsRptErrores = new TClientDataSet(this);
    CdsRptErrores->setName(QStringLiteral("CdsRptErrores"));
    CdsRptErrores->FieldDefs().push_back({QStringLiteral("TXT_ERRO"), ftString, 1024, false});

    CdsRptErrorAux = new TClientDataSet(this);
    CdsRptErrorAux->setName(QStringLiteral("CdsRptErrorAux"));
    CdsRptErrorAux->FieldDefs().push_back({QStringLiteral("TEX_EROR"), ftMemo, 0, false});
}

TDtmGnLibre::~TDtmGnLibre()
{
    if (DtmGnLibre == this)
        DtmGnLibre = nullptr;
}
