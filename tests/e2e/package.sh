#!/usr/bin/env bash
# The Debian package: CPack makes it from the build, it unpacks into a scratch
# root, and the program runs from there on its own assets and names the
# package's version. Nothing is installed on this machine.
source "$2/tests/e2e/lib/common.sh"
build="$(cd "$(dirname "$quarry")" && pwd)"
for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 \
  || fail "cpack exited $?: $(tail -5 "$work/cpack.log")"
debs=("$work"/pkg/*.deb)
[ -f "${debs[0]}" ] || fail "no .deb written: $(tail -5 "$work/cpack.log")"
deb="${debs[0]}"

# What a fresh machine needs to run it is declared.
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libsdl2 libbullet libepoxy; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
app_id="$(dpkg-deb -c "$deb" | sed -n 's|.*/usr/share/applications/\(.*\)\.desktop$|\1|p')"
[ -n "$app_id" ] || fail "no desktop entry in the package"
listing="$(dpkg-deb -c "$deb")"
for f in usr/bin/quarry "usr/share/metainfo/$app_id.metainfo.xml" \
         "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
         "usr/share/icons/hicolor/256x256/apps/$app_id.png" \
         usr/share/quarry/assets/Scenes/; do
  grep -q -- " \./$f" <<<"$listing" || fail "the package lacks $f"
done

dpkg -x "$deb" "$work/root" || fail "dpkg -x exited $?"
installed="$work/root/usr/bin/quarry"
grep -q "^Icon=$app_id$" "$work/root/usr/share/applications/$app_id.desktop" \
  || fail "the desktop entry names another icon"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/$app_id.metainfo.xml" \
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
