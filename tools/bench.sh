#!/usr/bin/env bash
# Makes the benchmark folders once (1,000, 10,000 and 100,000 items for the in-process benchmark, and
# the sizes FOLVANE_BENCH_SIZES names for the outside one, 100,000, 200,000 and 1,000,000 by default:
# a twentieth of them folders, the rest empty files of a few types; and tree100000, a tenth of it
# folders) and runs the benchmarks, which
# print name=value lines. A million items take some 2 minutes to make and about 1 GB of the disk's
# metadata; they are made once.
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
data="$build/bench-data"
# "tree100000" is a folder of 100,000 items of which every tenth is a folder, for opening its node;
# "folders10000" one of 10,000 folders, for the tree's own cost of adding them.
export FOLVANE_BENCH_SIZES=${FOLVANE_BENCH_SIZES:-100000 200000 1000000 tree100000}
# shellcheck disable=SC2086 # the sizes are words
python3 - "$data" 1000 10000 100000 folders10000 $FOLVANE_BENCH_SIZES <<'PY'
import os, sys
root = sys.argv[1]
for name in sorted(set(sys.argv[2:])):
    if name.startswith("folders"):
        n, every = int(name[7:]), 1
    elif name.startswith("tree"):
        n, every = int(name[4:]), 10
    else:
        n, every = int(name), 20
    d = os.path.join(root, name)
    marker = os.path.join(d, ".complete")
    if os.path.exists(marker):
        continue
    os.makedirs(d, exist_ok=True)
    exts = [".txt", ".png", ".doc", ".c", ".zip"]
    for i in range(n):
        item = os.path.join(d, "item%06d" % i)
        if i % every == 0:
            os.makedirs(item, exist_ok=True)
        else:
            os.close(os.open(item + exts[i % len(exts)], os.O_WRONLY | os.O_CREAT, 0o644))
    open(marker, "w").close()
PY
# The transfer engine's sources: 2,000, 4,000 and 20,000 small files of real data (512 bytes to 8 KB) and one
# file of 1 GiB of real data (not sparse: a sparse file's copy reads nothing), made once.
python3 - "$data" <<'PY'
import os, sys
root = sys.argv[1]
for count in (2000, 4000, 20000):
    d = os.path.join(root, "transfer-small%d" % count)
    if os.path.exists(os.path.join(d, ".complete")):
        continue
    os.makedirs(d, exist_ok=True)
    for i in range(count):
        with open(os.path.join(d, "file%05d.dat" % i), "wb") as f:
            f.write(os.urandom(512 + i * 977 % 7680))
    open(os.path.join(d, ".complete"), "w").close()
d = os.path.join(root, "transfer-big1g")
if not os.path.exists(os.path.join(d, ".complete")):
    os.makedirs(d, exist_ok=True)
    block = os.urandom(4 << 20)
    with open(os.path.join(d, "big.bin"), "wb") as f:
        for i in range(256):
            f.write(bytes([i]) + block[1:])
    open(os.path.join(d, ".complete"), "w").close()
PY
# The search's trees: search200000, 200 folders of 1,000 files; search1000000, 10 groups of 100 folders
# of 1,000 files (some 2 minutes to make). Made once.
# shellcheck disable=SC2086 # the sizes are words
python3 - "$data" ${FOLVANE_SEARCH_SIZES:-200000 1000000} <<'PY'
import os, sys
root = sys.argv[1]
exts = [".txt", ".png", ".doc", ".c", ".log"]
for size in sorted(set(int(s) for s in sys.argv[2:])):
    d = os.path.join(root, "search%d" % size)
    if os.path.exists(os.path.join(d, ".complete")):
        continue
    folders = size // 1000
    groups = 10 if folders >= 1000 else 1
    n = 0
    for f in range(folders):
        parts = [d] + (["group%02d" % (f % groups)] if groups > 1 else []) + ["folder%04d" % f]
        folder = os.path.join(*parts)
        os.makedirs(folder, exist_ok=True)
        for i in range(1000):
            os.close(os.open(os.path.join(folder, "item%07d%s" % (n, exts[n % len(exts)])),
                             os.O_WRONLY | os.O_CREAT, 0o644))
            n += 1
    open(os.path.join(d, ".complete"), "w").close()
PY
export FOLVANE_BUILD_DIR="$build"
"$here/wine-run.sh" "$build/bench/list_bench.exe" "Z:${data//\//\\}"
# The transfer engine's copy against the bare CopyFileW loop: FOLVANE_TRANSFER_SETS, FOLVANE_TRANSFER_RUNS.
"$here/wine-run.sh" "$build/bench/transfer_bench.exe" "Z:${data//\//\\}"
# A paste of 4,000 small files into Folvane.exe itself, timed from outside, against the same loop:
# FOLVANE_PASTE_SETS, FOLVANE_PASTE_RUNS.
"$here/wine-run.sh" "$build/bench/outside_paste_bench.exe" "Z:${build//\//\\}\\Folvane.exe" "Z:${data//\//\\}"
# The search below a folder against a bare walk of the same tree: FOLVANE_SEARCH_SIZES,
# FOLVANE_SEARCH_RUNS, FOLVANE_SEARCH_TEXT.
"$here/wine-run.sh" "$build/bench/search_bench.exe" "Z:${data//\//\\}"
# The same searches as the window runs them: until every match is a row, the longest answer meanwhile,
# Esc during a search.
"$here/wine-run.sh" "$build/bench/search_window_bench.exe" "Z:${data//\//\\}"
# What the progress window's updates cost the window's thread, with 1 and 4 operations running.
"$here/wine-run.sh" "$build/bench/progress_bench.exe"
# The folder tree's own cost of opening folders10000's node, against a bare tree view's.
"$here/wine-run.sh" "$build/bench/tree_bench.exe" "Z:${data//\//\\}"
# The details view against the list view, in one run: FOLVANE_DETAILS_SIZES (100,000 and 1,000,000 by
# default).
# shellcheck disable=SC2086 # the sizes are words
"$here/wine-run.sh" "$build/bench/details_bench.exe" "Z:${data//\//\\}" ${FOLVANE_DETAILS_SIZES:-100000 1000000}
# Every change of view, both ways and while the folder is read, for the sizes FOLVANE_VIEW_SIZES names
# (100,000 and 1,000,000 by default).
# shellcheck disable=SC2086 # the sizes are words
"$here/wine-run.sh" "$build/bench/view_bench.exe" "Z:${data//\//\\}" ${FOLVANE_VIEW_SIZES:-100000 1000000}
# Tabs switched to and fro with a big folder in one of them, for the sizes FOLVANE_TAB_SIZES names
# (100,000 and 1,000,000 by default).
# shellcheck disable=SC2086 # the sizes are words
"$here/wine-run.sh" "$build/bench/tabs_bench.exe" "Z:${data//\//\\}" ${FOLVANE_TAB_SIZES:-100000 1000000}
# Folvane.exe itself, driven and timed from another process: FOLVANE_BENCH_RUNS runs of each size
# (5, and 3 for a million, by default).
"$here/wine-run.sh" "$build/bench/outside_bench.exe" "Z:${build//\//\\}\\Folvane.exe" "Z:${data//\//\\}"
# The same in the details view (Ctrl+Shift+6 typed first), for the sizes FOLVANE_DETAILS_SIZES names.
FOLVANE_BENCH_VIEW=details FOLVANE_BENCH_SIZES=${FOLVANE_DETAILS_SIZES:-100000 1000000} \
  "$here/wine-run.sh" "$build/bench/outside_bench.exe" "Z:${build//\//\\}\\Folvane.exe" "Z:${data//\//\\}"
# Moves through the main window's three panes: FOLVANE_SOAK_MOVES of them, 10,000 by default (about
# 55 ms each under Wine, so some 9 minutes).
"$here/wine-run.sh" "$build/bench/soak_bench.exe" "${FOLVANE_SOAK_MOVES:-10000}"
# Texts nobody planned for, typed into the location box: FOLVANE_FUZZ_INPUTS of them, 20,000 by default
# (about 30 ms each under Wine, so some 10 minutes).
"$here/wine-run.sh" "$build/bench/fuzz_bench.exe" "${FOLVANE_FUZZ_INPUTS:-20000}"
# The same texts' kind typed into the real Folvane.exe from another process, Enter pressed through
# SendInput and the refusals' message boxes dismissed: FOLVANE_OUTSIDE_FUZZ_INPUTS of them (20,000 by
# default, about 0.1 s each and 0.8 s after a far one, so about an hour), FOLVANE_OUTSIDE_FUZZ_SEED the seed.
"$here/wine-run.sh" "$build/bench/outside_fuzz_bench.exe" "Z:${build//\//\\}\\Folvane.exe" \
  "${FOLVANE_OUTSIDE_FUZZ_INPUTS:-20000}"
