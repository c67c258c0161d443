/*
 * Holds the session values as process-wide globals and fills or empties them together.
 * readHostSession copies up to four entries from a map on the Qt application object, and
 * clearSession returns all the globals to their starting values.
 */
#include "Ugnproce.h"

#include <QCoreApplication>
#include <QVariantMap>

QString gStProtocolo;
QString gStAliasCnx;
QString gStParSrv;
QString gStParUsu;
QString gStParPas;
QString gStParEmp;
QString gStParHpv;
QString gStVersionCliente;
QString gStFechaCliente;
QString gStServerGUID;
QString gStServerName;
QString gStServerGUIDNet;
QString gStServerNameNet;
QString gStPublicKeyToken;
QString gStNombProg;
QString gStParPerCon;
QString gStCodiUsua;
QString gStDriver;
int gInSessionID = 0;
std::unique_ptr<QStringList> gSlParams;

void readHostSession()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // With the property unset, toMap() gives an empty map, so the contains() tests below fail and
    // the globals keep their values.
    const QVariantMap session = app->property(kHostSessionProperty).toMap();
    if (session.contains(QStringLiteral("driver")))
        gStDriver = session.value(QStringLiteral("driver")).toString();
    if (session.contains(QStringLiteral("perCon")))
        gStParPerCon = session.value(QStringLiteral("perCon")).toString();
    if (session.contains(QStringLiteral("codiUsua")))
        gStCodiUsua = session.value(QStringLiteral("codiUsua")).toString();
    if (session.contains(QStringLiteral("sessionId")))
        gInSessionID = session.value(QStringLiteral("sessionId")).toInt();
}

void clearSession()
{
    for (QString *s : {&gStProtocolo, &gStAliasCnx, &gStParSrv, &gStParUsu, &gStParPas,
                       &gStParEmp, &gStParHpv, &gStVersionCliente, &gStFechaCliente,
                       &gStServerGUID, &gStServerName, &gStServerGUIDNet, &gStServerNameNet,
                       &gStPublicKeyToken, &gStNombProg, &gStParPerCon, &gStCodiUsua,
                       &gStDriver})
        s->clear();
    gInSessionID = 0;
    // Null, not an empty list: TFrmFormaProcesos::FormCreate reports whether the list exists
    // separately from its items.
    gSlParams.reset();
}
