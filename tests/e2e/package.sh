#!/usr/bin/env bash
# The Debian package: CPack makes it from the build (twice, to the same
# bytes), Debian's checker accepts it, it unpacks into a scratch root, and
# the program runs from there on its own assets and names the package's
# version. Nothing is installed on this machine.
source "$2/tests/e2e/lib/common.sh"
build="$(cd "$(dirname "$quarry")" && pwd)"
for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
for tool in lintian readelf; do
  command -v "$tool" >/dev/null || fail "$tool is needed (scripts/install-deps.sh test)"
done

# make_deb DIR: the package, made in DIR, on stdout its path.
make_deb() {
  SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-1766664000}" \
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$1" >"$1.log" 2>&1 \
    || fail "cpack exited $?: $(tail -5 "$1.log")"
  local debs=("$1"/*.deb)
  [ -f "${debs[0]}" ] || fail "no .deb written: $(tail -5 "$1.log")"
  echo "${debs[0]}"
}
deb="$(make_deb "$work/pkg")"
again="$(make_deb "$work/pkg2")"
cmp -s "$deb" "$again" || fail "two runs with SOURCE_DATE_EPOCH made different packages"

# Debian's checker: no error, no warning.
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 \
  || fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"

# What a fresh machine needs to run it is declared, the GL/EGL runtime
# (loaded at run time, so no scan finds it) and the fonts among it.
depends="$(dpkg-deb -f "$deb" Depends)"
recommends="$(dpkg-deb -f "$deb" Recommends)"
for lib in libsdl2 libbullet libepoxy libegl1 libgles2 libgl1 fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
for drv in libgl1-mesa-dri libegl-mesa0; do
  grep -q "$drv" <<<"$depends, $recommends" || fail "neither Depends nor Recommends has $drv"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section $(dpkg-deb -f "$deb" Section), not games"
app_id="$(dpkg-deb -c "$deb" | sed -n 's|.*/usr/share/applications/\(.*\)\.desktop$|\1|p')"
[ -n "$app_id" ] || fail "no desktop entry in the package"
listing="$(dpkg-deb -c "$deb")"
for f in usr/games/quarry "usr/share/metainfo/$app_id.metainfo.xml" \
         "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
         "usr/share/icons/hicolor/256x256/apps/$app_id.png" \
         usr/share/quarry/assets/Scenes/ usr/share/man/man6/quarry.6.gz \
         usr/share/doc/quarry/copyright usr/share/doc/quarry/changelog.gz; do
  grep -q -- " \./$f" <<<"$listing" || fail "the package lacks $f"
done
# The picture the screenshot tests drew, when they have run here.
if [ -f "$build/dist/screenshots/play.png" ]; then
  grep -q -- " \./usr/share/quarry/screenshots/play.png" <<<"$listing" \
    || fail "the package lacks the screenshot its metadata names"
fi

dpkg -x "$deb" "$work/root" || fail "dpkg -x exited $?"
installed="$work/root/usr/games/quarry"

# Hardened as Debian's own packages: stack canaries, bounds-checked libc
# calls, relocations read-only and bound at start, position independent.
dynamic="$(readelf -d "$installed")"
symbols="$(readelf --dyn-syms -W "$installed")"
headers="$(readelf -lW "$installed")"
while IFS='|' read -r what found; do
  eval "$found" >/dev/null || fail "the program is not hardened: no $what"
done <<'CHECKS'
stack protector (-fstack-protector-strong)|grep -q ' __stack_chk_fail' <<<"$symbols"
fortified calls (-D_FORTIFY_SOURCE=2)|grep -qE ' __[a-z_]+_chk(@|$)' <<<"$symbols"
BIND_NOW (-Wl,-z,now)|grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic"
RELRO (-Wl,-z,relro)|grep -q GNU_RELRO <<<"$headers"
PIE|grep -q 'FLAGS_1.*PIE' <<<"$dynamic"
CHECKS

# The manual page is the --help text: every option is in it.
page="$(zcat "$work/root/usr/share/man/man6/quarry.6.gz" | sed 's/\\-/-/g')"
for opt in $("$installed" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$opt" <<<"$page" || fail "the manual page lacks $opt"
done
# The copyright file names the code's licence (a placeholder, said to be one)
# and the fonts'.
copyright="$work/root/usr/share/doc/quarry/copyright"
grep -q "^License: bitstream-vera" "$copyright" || fail "the copyright file lacks the fonts' licence"
grep -q "placeholder" "$copyright" || fail "the copyright file does not say its licence is a placeholder"
# No font of fonts-dejavu-core twice: the package links to that package's files.
for font in "$work"/root/usr/share/quarry/assets/Fonts/DejaVu*.ttf; do
  [ -L "$font" ] || fail "$(basename "$font") is a copy, not a link to fonts-dejavu-core"
  target="$(cd "$(dirname "$font")" && realpath -m "$(readlink "$font")")"
  target="/${target#"$work/root/"}"
  if command -v dpkg-query >/dev/null && dpkg-query -W fonts-dejavu-core >/dev/null 2>&1; then
    dpkg-query -L fonts-dejavu-core | grep -qx "$target" \
      || fail "$(basename "$font") links to $target, which fonts-dejavu-core lacks"
  fi
done
# The dependency, as installing the package would bring it.
if [ -d /usr/share/fonts/truetype/dejavu ]; then
  mkdir -p "$work/root/usr/share/fonts/truetype"
  ln -s /usr/share/fonts/truetype/dejavu "$work/root/usr/share/fonts/truetype/dejavu"
fi
grep -q "^Icon=$app_id$" "$work/root/usr/share/applications/$app_id.desktop" \
  || fail "the desktop entry names another icon"
metainfo="$work/root/usr/share/metainfo/$app_id.metainfo.xml"
for tag in '<developer_name>' '<screenshot type="default">' '<url type="homepage">'; do
  grep -qF "$tag" "$metainfo" || fail "the AppStream metadata lacks $tag"
done
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$metainfo" \
    >"$work/as.log" 2>&1 || fail "AppStream metadata invalid: $(cat "$work/as.log")"
fi

# One version, from the build, in the package and the program.
version="$(env -u QUARRY_ASSETS "$installed" --version)" || fail "--version exited $?"
[ "$version" = "quarry $(dpkg-deb -f "$deb" Version)" ] \
  || fail "--version says '$version', the package $(dpkg-deb -f "$deb" Version)"

# Run from a folder with no assets, nothing pointing at the source tree.
mkdir -p "$work/cwd"
run_installed() {
  (cd "$work/cwd" && env -u QUARRY_ASSETS HOME="$work/home" XDG_STATE_HOME="$work/state" \
    "$installed" --headless --frames 60 --data-dir "$work/data" >"$work/run.out" 2>"$work/run.err")
}
run_installed || fail "the installed game exited $?: $(tail -3 "$work/run.err")"
grep -q "assets: $work/root/usr/share/quarry/assets" "$work/state/quarry/quarry.log" \
  || fail "the installed game used other assets: $(grep assets: "$work/state/quarry/quarry.log")"
# Without its own assets it finds none: it has no way back to the source tree.
mv "$work/root/usr/share/quarry/assets" "$work/moved"
run_installed && fail "the installed game ran without its assets"
grep -q "no assets found" "$work/run.err" || fail "no clear message without assets: $(cat "$work/run.err")"
echo "ok: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
