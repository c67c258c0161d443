#!/usr/bin/env bash
# Makes the README's pictures again: the process form on the demo database (company 1 listed
# through the host's SQL parameter) on a virtual 1280x800 screen, and the first page of the
# demo settlement report. Needs a build (VX_BUILD_DIR, default build/), xvfb-run and
# pdftoppm (scripts/install-deps.sh installs both).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VX_BUILD_DIR:-build}
HOST="$BUILD/bin/vorbax-host"
[ -x "$HOST" ] || { echo "screenshots: no hay $HOST; compile primero." >&2; exit 1; }
mkdir -p docs
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export XDG_RUNTIME_DIR="$TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The window: the fourth host parameter lists the company's contracts when the form opens.
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
    "$HOST" --empresa 1 --fecha 26/12/2026 --permiso-consulta S --captura docs/ventana.png \
    uno dos tres "SQL AND a.cod_empr = 1"

# A report page: the batch road's PDF, its first page at 80 dpi.
rc=0
"$HOST" --empresa 1 --fecha 26/12/2026 --todos --pdf "$TMP/liquidacion.pdf" >/dev/null || rc=$?
[ "$rc" -ne 1 ] || { echo "screenshots: la liquidación de demostración falló." >&2; exit 1; }
pdftoppm -f 1 -l 1 -r 80 -png -singlefile "$TMP/liquidacion.pdf" docs/reporte
echo "docs/ventana.png docs/reporte.png"
