#!/usr/bin/env bash
# Installs a build into a scratch DESTDIR under /usr and checks the tree as a distribution
# would: where everything lies, the desktop entry, the metainfo, the LV2 bundle, the manual
# pages against the commands' usage, and an installed command measuring a file.
# Usage: check-install.sh CMAKE BUILD_DIR
set -euo pipefail

cmake="$1"
build="$(cd "$2" && pwd)"
prefix=/usr
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dest="$scratch/root"
root="$dest$prefix"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR="$dest" "$cmake" --install "$build" --prefix "$prefix" >/dev/null

# Where everything lies: under the prefix, nothing naming the build tree, no library missing.
id=com.quenmoor.lirn
for path in bin/lirn bin/lirn-analyze bin/lirn-still bin/lirn-render \
    lib/vst3/LIRN.vst3/Contents/x86_64-linux/LIRN.so lib/lv2/LIRN.lv2/libLIRN.so \
    lib/lv2/LIRN.lv2/manifest.ttl share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/16x16/apps/$id.png \
    share/icons/hicolor/512x512/apps/$id.png share/doc/lirn/README.md share/doc/lirn/LICENSE \
    share/doc/lirn/copyright share/man/man1/lirn.1.gz; do
    [[ -e "$root/$path" ]] || fail "$prefix/$path is not installed"
done
outside="$(find "$dest" ! -type d ! -path "$root/*")"
[[ -z "$outside" ]] || fail "installed outside $prefix: $outside"
naming="$(grep -rlF "$build" "$dest" || true)"
[[ -z "$naming" ]] || fail "these name the build tree $build: $naming"
while IFS= read -r elf; do
    missing="$(ldd "$elf" | grep 'not found' || true)"
    [[ -z "$missing" ]] || fail "$elf: $missing"
    if readelf -d "$elf" | grep -qE 'RPATH|RUNPATH'; then
        fail "$elf carries a library search path"
    fi
done < <(find "$root" -type f \( -path '*/bin/*' -o -name '*.so' \))

# The desktop entry and the metainfo, as software centres read them.
out="$(desktop-file-validate "$root/share/applications/$id.desktop" 2>&1)" || fail "desktop entry"
[[ -z "$out" ]] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$scratch/as" 2>&1 ||
    fail "appstreamcli: $(cat "$scratch/as")"

# The LV2 bundle, found where it was installed and passing LV2's own validator.
uri=https://quenmoor.com/plugins/lirn
if LV2_PATH="$root/lib/lv2" lv2info "$uri" >"$scratch/lv2info" 2>&1; then
    grep -q "Name: *LIRN" "$scratch/lv2info" || fail "lv2info shows no name: $(cat "$scratch/lv2info")"
    grep -qE "Author Email: *mailto:[^ ]+@" "$scratch/lv2info" ||
        fail "lv2info shows no author mailbox: $(grep Author "$scratch/lv2info")"
else
    fail "lv2info finds no $uri under $root/lib/lv2: $(cat "$scratch/lv2info")"
fi
lv2_validate "$root"/lib/lv2/LIRN.lv2/*.ttl >"$scratch/lv2v" 2>&1 ||
    fail "lv2_validate: $(grep -v '^Skipping' "$scratch/lv2v")"

# The manual pages: formatted without a warning, and naming every option the usage names.
for page in "$root"/share/man/man1/*.1.gz; do
    warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    [[ -z "$warnings" ]] || fail "$(basename "$page"): $warnings"
done
for command in lirn-analyze lirn-still lirn-render; do
    "$root/bin/$command" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u >"$scratch/usage"
    zcat "$root/share/man/man1/$command.1.gz" | sed 's/\\-/-/g' | grep -oE -- '--[a-z][a-z0-9-]*' |
        grep -vx -- --help | sort -u >"$scratch/man"
    differ="$(comm -3 "$scratch/usage" "$scratch/man" | tr -d '\t' | tr '\n' ' ')"
    [[ -z "$differ" ]] || fail "$command: the usage and the manual page differ in: $differ"
done

# The installed command measures a file: a 997 Hz sine at -20 dBFS in both channels reads
# -20 LUFS.
sox -n -r 48000 -c 2 -b 24 "$scratch/tone.wav" synth 5 sine 997 gain -20
json="$("$root/bin/lirn-analyze" --json "$scratch/tone.wav")" || fail "lirn-analyze failed"
lufs="$(sed -n 's/.*"integrated_lufs": *\([-0-9.]*\).*/\1/p' <<<"$json")"
awk -v l="${lufs:-0}" 'BEGIN { exit !(l > -20.1 && l < -19.9) }' ||
    fail "installed lirn-analyze measured ${lufs:-nothing} LUFS, not -20: $json"
for key in $(grep -oE '"[a-z_]+":' <<<"$json" | tr -d '":'); do
    zgrep -qw -- "$key" "$root/share/man/man1/lirn-analyze.1.gz" ||
        fail "lirn-analyze's manual page does not name the JSON key $key"
done

if ((failures)); then
    echo "$failures install check(s) failed" >&2
    exit 1
fi
echo "installed tree under $prefix checked"
