#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL server on 127.0.0.1, exported to it as
# VX_PG_HOST, VX_PG_PORT, VX_PG_USER and VX_PG_DATABASE. The server stops when the command
# ends, also on failure. Without a PostgreSQL installation the command runs without one.
set -uo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$PGBIN" ] || [ ! -x "$PGBIN/initdb" ]; then
    echo "with-postgres: no PostgreSQL server installed; running without it" >&2
    exec "$@"
fi
PORT=${VX_PG_PORT:-54329}
PGTMP=$(mktemp -d /tmp/vx-pg.XXXXXX)
AS=()
if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$PGTMP"
    AS=(runuser -u postgres --)
fi
stop() {
    "${AS[@]}" "$PGBIN/pg_ctl" -D "$PGTMP/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$PGTMP"
}
trap stop EXIT
"${AS[@]}" "$PGBIN/initdb" -D "$PGTMP/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 \
    >"$PGTMP/initdb.log" 2>&1 || { cat "$PGTMP/initdb.log" >&2; exit 1; }
"${AS[@]}" "$PGBIN/pg_ctl" -D "$PGTMP/data" -l "$PGTMP/server.log" -w \
    -o "-p $PORT -k $PGTMP -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null \
    || { cat "$PGTMP/server.log" >&2; exit 1; }
"${AS[@]}" "$PGBIN/createdb" -h 127.0.0.1 -p "$PORT" -U postgres vorbax
export VX_PG_HOST=127.0.0.1 VX_PG_PORT=$PORT VX_PG_USER=postgres VX_PG_DATABASE=vorbax
"$@"
