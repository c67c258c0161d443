#pragma once

#include <QObject>
#include <QString>

class TDataSet;
class TCustomRemoteServer;

// Creates datasets from a stored definition (JSON), as a form resource declares them:
// {"components": [{"name": "QryBiCargo", "class": "SClientDataSet" | "TClientDataSet",
//   "provider": "DtsPBiCargo", "filter": "cod_empr > 0", "filtered": false,
//   "sql": ["SELECT ...", ...], "orderBy": "COD_EMPR, COD_CARG",
//   "params": [{"name": "P_COD_EMPR", "type": "ftSmallint", "kind": "input"}],
//   "fields": [{"name": "COD_EMPR", "type": "ftSmallint", "size": 0, "label": "Empresa",
//               "required": true, "key": true, "calculated": false, "fixed": false,
//               "displayFormat": ""}]}]}
// Each dataset is created as a child of the owner under its name, its remote server set.
// Raises Exception naming the component and what is wrong for a bad definition.
void loadDataSetDefinitions(const QString &json, QObject *owner, TCustomRemoteServer *server);
void loadDataSetDefinitionsFromFile(const QString &path, QObject *owner,
                                    TCustomRemoteServer *server);

// The owner's dataset of that name; EDatabaseError when it has none.
TDataSet &findDataSet(QObject *owner, const QString &name);
template <class T> T &findDataSetAs(QObject *owner, const QString &name)
{
    return dynamic_cast<T &>(findDataSet(owner, name));
}
