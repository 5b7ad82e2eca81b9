#!/usr/bin/env bash
# Makes the benchmark folders once (1,000, 10,000 and 100,000 items: a twentieth of them folders,
# the rest files of a few types) and runs the benchmarks, which print name=value lines.
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
data="$build/bench-data"
python3 - "$data" <<'PY'
import os, sys
root = sys.argv[1]
for n in (1000, 10000, 100000):
    d = os.path.join(root, str(n))
    marker = os.path.join(d, ".complete")
    if os.path.exists(marker):
        continue
    os.makedirs(d, exist_ok=True)
    exts = [".txt", ".png", ".doc", ".c", ".zip"]
    for i in range(n):
        name = os.path.join(d, "item%06d" % i)
        if i % 20 == 0:
            os.makedirs(name, exist_ok=True)
        else:
            open(name + exts[i % len(exts)], "w").close()
    open(marker, "w").close()
PY
export FOLVANE_BUILD_DIR="$build"
"$here/wine-run.sh" "$build/bench/list_bench.exe" "Z:${data//\//\\}"
# Moves through the main window's three panes: FOLVANE_SOAK_MOVES of them, 10,000 by default (about
# 55 ms each under Wine, so some 9 minutes).
"$here/wine-run.sh" "$build/bench/soak_bench.exe" "${FOLVANE_SOAK_MOVES:-10000}"
