/*
 * Gives the form tests a loaded module on a private copy of the demo database, with known session
 * values and recorded messages. SetUp prepares the copy, then the session, then creates the forms;
 * derived fixtures can step in before creation through the two virtual hooks. The module keeps its
 * state in globals, so an override of SetUp or TearDown must call the base version.
 */
#pragma once

#include "CFasquel.h"
#include "DFasquel.h"
#include "UFasquel.h"
#include "Ugnproce.h"
#include "application.h"
#include "testsupport.h"
#include "vxdbqbe.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVector>
#include <gtest/gtest.h>

// The module loaded as the host loads it, on a copy of the demo database of its own, with
// the message boxes recorded instead of shown.
class FormaFasquel : public ::testing::Test
{
protected:
    struct Mostrado
    {
        QString texto;
        QString titulo;
        int flags;
    };

    static QString demo()
    {
        return vxtest::binaryDir() + QStringLiteral("/data/vorbax-demo.sqlite");
    }

    // Runs before the load on the copy of the database.
    virtual void prepararBase(QSqlDatabase &) {}
    // Runs after the default session values and before CrearFormas(), so an override can change
    // what the form reads on creation.
    virtual void prepararSesion() {}

    void SetUp() override
    {
        if (!QFileInfo::exists(demo()))
            GTEST_SKIP() << "no demo database at " << demo().toStdString();
        m_base = vxtest::scratchDir(QStringLiteral("form")) + QStringLiteral("/demo.sqlite");
        ASSERT_TRUE(QFile::copy(demo(), m_base));
        {
            // The handle must be gone before removeDatabase() below, hence the block.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("preparar"));
            db.setDatabaseName(m_base);
            ASSERT_TRUE(db.open());
            prepararBase(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("preparar"));

        clearSession();
        gStProtocolo = QStringLiteral("SQLITE");
        gStAliasCnx = m_base;
        gStParEmp = QStringLiteral("1");
        gStParPerCon = QStringLiteral("S");
        gStCodiUsua = QStringLiteral("PRUEBAS");
        gInSessionID = 7;
        prepararSesion();
        Application()->Tag = 0;
        // Installed before CrearFormas() so that messages during creation are recorded too. IDOK
        // answers at once, without waiting for a person.
        Application()->setMessageBoxHook([this](const QString &t, const QString &c, int f) {
            mostrados.append({t, c, f});
            return IDOK;
        });
        CrearFormas();
        forma = FrmFasquel;
        ASSERT_NE(forma, nullptr);
    }

    void TearDown() override
    {
        // Unloaded while the hook is still there; the hook captures this fixture and must not
        // outlive it.
        VOpUnLoadDll();
        Application()->setMessageBoxHook({});
        clearSession();
    }

    static void ejecutar(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    // The user's query by example, as its dialog's "Aceptar" runs it.
    void seleccionar(const QVector<TQbeCondicion> &condiciones)
    {
        forma->VXDBQbe1->OnClick(*forma->VXDBQbe1);
        forma->VXDBQbe1->Ejecutar(condiciones);
    }

    // E01 and E02 with concept rows, E10 without.
    void seleccionarTres()
    {
        // The trailing true joins a condition with OR; with AND, three different values for one
        // column would match nothing.
        seleccionar({{QStringLiteral("cod_empl"), QStringLiteral("="),
                      QStringLiteral("1144056789")},
                     {QStringLiteral("cod_empl"), QStringLiteral("="),
                      QStringLiteral("31567890"), true},
                     {QStringLiteral("cod_empl"), QStringLiteral("="),
                      QStringLiteral("1088234567"), true}});
    }

    // A test that reloads the module must set this again from FrmFasquel.
    TFrmFasquel *forma = nullptr;
    QVector<Mostrado> mostrados;
    QString m_base;
};
