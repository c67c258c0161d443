/*
 * Replaces the application server in tests: calls to EjecutarSQL and openProvider are recorded in
 * public fields and answered from values the test sets beforehand. FakeRemoteServer hands such a
 * server out through GetServer, for code that expects a remote server.
 */
#pragma once

#include "appserver.h"
#include "remoteserver.h"

#include <QDateTime>
#include <QVariantList>
#include <QVector>

// An application server that records what it is asked and answers what the test set.
class FakeAppServer : public TAppServer
{
public:
    struct Llamada
    {
        QVariantList datos;
        QVariant aux;
    };

    // EjecutarSQL
    QVector<Llamada> llamadas;
    // With {0, 1} the first call returns 0, the second 1 with mensajeServidor, and the third 0
    // again.
    QVector<int> resultados;        // one per call; 0 once they run out
    QString mensajeServidor = QStringLiteral("violación de llave");

    // openProvider
    QVector<QString> proveedores;
    // Filled together with proveedores, so the same index in both belongs to one call.
    QVector<QVector<TProviderParam>> parametros;
    TProviderResult respuesta;

    // BuscarFechaServidor
    QDateTime fechaServidor = QDateTime(QDate(2021, 3, 5), QTime(10, 0, 0));
    int consultasFecha = 0;

    TProviderResult openProvider(const QString &providerName, const QString &,
                                 const QVector<TProviderParam> &params) override
    {
        proveedores.append(providerName);
        parametros.append(params);
        return respuesta;
    }

    int EjecutarSQL(QVariant &data, QVariant &aux, QVariant &message) override
    {
        llamadas.append({data.toList(), aux});
        // The call is already recorded, so size() - 1 is its own index and size() <=
        // resultados.size() means an answer is left for it.
        const int r = llamadas.size() <= resultados.size() ? resultados[llamadas.size() - 1] : 0;
        if (r == 1)
            message = mensajeServidor;
        return r;
    }

    int DiviPol(QVariant &, QVariant &, QVariant &) override { return 0; }

    QDateTime BuscarFechaServidor() override
    {
        ++consultasFecha;
        return fechaServidor;
    }

    int ExecRemoteFunction(const QString &, const QVariantList &, QVariantList &,
                           QString &) override
    {
        return 0;
    }

    QString dialect() const override { return QStringLiteral("SQLITE"); }
};

class FakeRemoteServer : public TCustomRemoteServer
{
public:
    // The server is not owned and must outlive this object.
    explicit FakeRemoteServer(TAppServer *server) : m_server(server) {}
    TAppServer *GetServer() override { return m_server; }

private:
    TAppServer *m_server;
};
