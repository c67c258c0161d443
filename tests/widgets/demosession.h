/*
 * Fixture that points the session globals at the SQLite demo database and records message boxes in
 * a list. Each test starts from a cleared session and leaves a cleared one behind.
 */
#pragma once

#include "Ugnproce.h"
#include "application.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QString>
#include <QVector>
#include <gtest/gtest.h>

// The session globals of the demo database, as a load leaves them, and the message boxes
// recorded instead of shown.
class DemoSession : public ::testing::Test
{
protected:
    struct Shown
    {
        QString text;
        int flags;
    };

    static QString demoFile()
    {
        return vxtest::binaryDir() + QStringLiteral("/data/vorbax-demo.sqlite");
    }

    void SetUp() override
    {
        // The skip returns from SetUp at once, so neither the globals nor the hook are set;
        // TearDown still runs.
        if (!QFileInfo::exists(demoFile()))
            GTEST_SKIP() << "no demo database at " << demoFile().toStdString();
        clearSession();
        gStProtocolo = QStringLiteral("SQLITE");
        gStAliasCnx = demoFile();
        gStParEmp = QStringLiteral("1");
        Application()->Tag = 0;
        Application()->setMessageBoxHook([this](const QString &t, const QString &, int f) {
            shown.append({t, f});
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must go before the fixture is destroyed.
        Application()->setMessageBoxHook({});
        clearSession();
    }

    QVector<Shown> shown;
};
