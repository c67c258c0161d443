#pragma once

#include <QString>

namespace vxtest {

// Folder of the source tree and of the build tree, for fixtures and generated databases.
QString sourceDir();
QString binaryDir();

// A new empty folder under the build tree's scratch area, unique per call.
QString scratchDir(const QString &name);

// Connection of the PostgreSQL server that CI starts, from VX_PG_HOST/VX_PG_PORT/VX_PG_USER/
// VX_PG_DATABASE; empty host when no server was started (database tests then skip PostgreSQL).
struct PgSettings {
    QString host;
    int port = 5432;
    QString user;
    QString database;
    bool available() const { return !host.isEmpty(); }
};
PgSettings pgSettings();

} // namespace vxtest
