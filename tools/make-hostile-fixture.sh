#!/usr/bin/env bash
# Builds the hostile folder tree for HostileNamespaceTest on the Unix side of the Wine prefix, under
# C:\windows\temp\folvane-hostile: what a Windows program cannot make for itself there (symbolic links,
# names that differ only in case, trailing dots and spaces) next to names in several scripts, a path
# past 260 characters and folders of thousands of entries.
#
# Made once per prefix and kept while it is intact: a signature of its names and kinds, taken when it
# was made, must match the tree's own (a test that left something in it, or took something away, has
# it made again). tools/wine-run.sh runs this for the tests that name the fixture, in their prefix
# (the first argument; by default the build folder's own).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${FOLVANE_BUILD_DIR:-$here/../build}
prefix=${1:-$build/wine-${FOLVANE_DPI:-96}}
temp="$prefix/drive_c/windows/temp"
# The prefix is made on first use; this may run before any test has used it.
[ -d "$temp" ] || FOLVANE_BUILD_DIR="$build" "$here/wine-run.sh" cmd /c exit >/dev/null 2>&1 || true
mkdir -p "$temp"
root="$temp/folvane-hostile"
marker="$temp/.folvane-hostile-made"
# What made it, in the marker: this script as it is, so a change to it makes the tree again.
version=$(md5sum <"$here/make-hostile-fixture.sh" | cut -c1-32)
signature() { (cd "$root" && find . -printf '%P %y\n' | LC_ALL=C sort | md5sum | cut -d' ' -f1); }
if [ -d "$root" ] && [ "$(cat "$marker" 2>/dev/null)" = "$version $(signature)" ]; then exit 0; fi
rm -f "$marker"
rm -rf "$root"
mkdir -p "$root"
cd "$root"

mkdir scripts
for name in '日本語フォルダ' '中文文件夹' 'العربية' 'עברית' $'e\u0301te\u0301 combining' $'smile \U0001F600' \
            $'mixed abc \u05D0\u05D1 123'; do
  mkdir "scripts/$name"
  echo x >"scripts/$name.txt"
done

mkdir long
printf -v long255 '%0255d' 0
long255=${long255//0/L}
mkdir "long/$long255"

# 200 steps of 30 characters: C:\windows\temp\folvane-hostile\deep is 36 characters, so the 8th step
# passes 260 and the last ends some 6,000 characters down.
mkdir deep
path=deep
for i in $(seq -w 1 200); do
  path="$path/level-$i-abcdefghijklmnopqrst"
done
mkdir -p "$path"

mkdir case case/Case case/CASE case/case
for name in Case CASE case; do echo x >"case/$name/in-$name.txt"; done
echo a >case/readme.txt
echo b >case/README.TXT

mkdir spaces
mkdir 'spaces/ leading space' 'spaces/trailing space ' 'spaces/trailing dot.' 'spaces/dots...'
echo x >'spaces/file ending in space .txt '

mkdir links links/target
ln -s /nonexistent/folvane-nowhere links/broken
ln -s loop links/loop
ln -s ping links/pong
ln -s pong links/ping
ln -s .. links/up
ln -s target links/good

mkdir empty

mkdir many
(cd many && mkdir $(printf 'sub%05d ' $(seq 0 9999)))

mkdir big small
(cd big && touch $(printf 'big-file-%05d.txt ' $(seq 0 2999)))
(cd small && touch $(printf 'small-%02d.txt ' $(seq 0 19)))

echo "$version $(signature)" >"$marker"
