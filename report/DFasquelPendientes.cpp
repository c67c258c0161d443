// The employee header (RptBfGpHeader1) and the benefits detail (RptBfDetail) are not built
// yet. Until they are, they answer their declared result and write no object; the header
// already re-runs the severance lines, which the severance band of the same section reads.
// Whoever builds either function replaces its body here (or moves it to its own file).
#include "DFasquel.h"

long double TDtmFasquel::RptBfGpHeader1()
{
    gExLice = 0;
    ReConsultarQryDLCesan();
    return gExLice;
}

bool TDtmFasquel::RptBfDetail()
{
    return true;
}
