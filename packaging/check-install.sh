#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a player's machine gets: the program runs
# from the launcher entry's command with the installed content (not the source tree's), every icon
# is there at its size, and the manual page names every option --help names.
#   check-install.sh BUILD_DIR SCRATCH_DIR "16 32 ..."
set -euo pipefail
build=$1 scratch=$2 sizes=$3
prefix=$scratch/usr
rm -rf "$scratch"
mkdir -p "$scratch/data" "$scratch/home"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "check-install: $*" >&2; exit 1; }

app=org.ashfallow.Ashfallow
desktop=$prefix/share/applications/$app.desktop
[ -f "$desktop" ] || fail "no launcher entry"
[ -f "$prefix/share/metainfo/$app.metainfo.xml" ] || fail "no metainfo"
command=$(sed -n 's/^Exec=//p' "$desktop")
[ "$command" = ashfallow ] || fail "the launcher runs '$command', not ashfallow"

for size in $sizes; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png
  [ -f "$png" ] || fail "no ${size}px icon"
  # The PNG header's width and height, big-endian, after the 8-byte signature and the IHDR tag.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}px icon is ${w}x${h}"
done

man=$prefix/share/man/man6/ashfallow.6.gz
[ -f "$man" ] || fail "no manual page"
"$prefix/bin/ashfallow" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p' > "$scratch/flags"
[ -s "$scratch/flags" ] || fail "--help lists no options"
while read -r flag; do
  zcat "$man" | sed 's/\\-/-/g' | grep -q -- "^\.B $flag" || fail "the manual page lacks $flag"
done < "$scratch/flags"

# The launcher's command as the desktop runs it: on the PATH, from the home folder, no hints.
(cd "$scratch/home" && env -u ASHFALLOW_CONTENT HOME="$scratch/home" PATH="$prefix/bin:$PATH" \
   $command --offline --headless --seconds 2 --level 1 --seed 1 --data-dir "$scratch/data") > "$scratch/out" \
  || fail "the installed game failed: $(cat "$scratch/out")"
grep -q '^summary level=1 ' "$scratch/out" || fail "no summary line: $(cat "$scratch/out")"
grep -qF "Content read from $prefix/share/ashfallow" "$scratch/data/ashfallow.log" \
  || fail "the installed game did not read the installed content: $(grep -i content "$scratch/data/ashfallow.log")"
rm -rf "$scratch"
echo "check-install: ok"
