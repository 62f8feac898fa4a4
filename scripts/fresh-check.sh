#!/usr/bin/env bash
# Runs the README's set-up commands, exactly as written there, in a fresh
# Debian 12 root made by debootstrap (minbase: the required packages and
# nothing else), and reports how long each took, the disk it used and the
# packages it installed. The mirror is the one this machine's apt uses.
#
# usage (as root, with network): scripts/fresh-check.sh
#   FRESH_ROOT=DIR   where to build the root (default: a new folder under /var/tmp)
#   FRESH_KEEP=1     keep the root afterwards
#   FRESH_MIRROR=URL the Debian mirror (default: read from /etc/apt/sources.list*)
#   FRESH_JOBS=N     parallel jobs for the build and the tests (default 6)
#   FRESH_OUT=DIR    where the report and package lists go (default build/fresh-check)
#
# `make play` opens the game's window on a virtual display of this machine
# (Xvfb, from the test set), plays for a while and is stopped with SIGTERM,
# the way a desktop session ends; the game must have saved by then.
set -euo pipefail
cd "$(dirname "$0")/.."
src="$(pwd)"
suite=bookworm
jobs="${FRESH_JOBS:-6}"
out="${FRESH_OUT:-$src/build/fresh-check}"

die() {
  echo "fresh-check: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot and mounts)"
command -v debootstrap >/dev/null || die "needs debootstrap (apt-get install debootstrap)"
command -v Xvfb >/dev/null || die "needs Xvfb for make play's window (scripts/install-deps.sh test)"

# The first source apt has for the suite's main component, in either format.
find_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" '$1 == "deb" {
        i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) { print $i; exit } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" } {
        uri = ""; ok = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) { split($i, a, /[ \t]+/); uri = a[2] }
          if ($i ~ /^Suites:/) { n = split($i, s, /[ \t]+/); for (j = 2; j <= n; j++) if (s[j] == suite) ok = 1 }
        }
        if (ok && uri != "") { print uri; exit } }' "$f"
  done
}
mirror="${FRESH_MIRROR:-$(find_mirror | head -1)}"
[ -n "$mirror" ] || die "no apt source for $suite in /etc/apt/sources.list*; set FRESH_MIRROR"

root="${FRESH_ROOT:-$(mktemp -d /var/tmp/quarry-fresh.XXXXXX)}"
mkdir -p "$root" "$out"
# The root's / as a system's is: every user may enter it (mktemp made it private).
chmod 755 "$root"
xvfb_pid=""
mounted=()
cleanup() {
  set +e
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}"; done
  if [ "${FRESH_KEEP:-0}" != 1 ]; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT

now() { date +%s; }
mib() { du -sxm --exclude="$root/src" --exclude="$root/var/cache/apt/archives" "$root" | cut -f1; }
packages() { chroot "$root" dpkg-query -W -f='${Package}\n' | sort; }
report=()
note() {
  report+=("$*")
  echo "fresh-check: $*"
}

note "mirror $mirror, root $root"
t0=$(now)
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$out/debootstrap.log" 2>&1 \
  || die "debootstrap failed: $(tail -5 "$out/debootstrap.log")"
note "debootstrap: $(($(now) - t0)) s, $(mib) MiB, $(packages | wc -l) packages"
packages >"$out/packages-base.txt"

# The chroot's apt reads the same mirror; the name server comes from here.
echo "deb $mirror $suite main" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev dev/pts; do
  mkdir -p "$root/$m"
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done
mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")

# The source tree as a clone would have it (no build folders).
mkdir -p "$root/src/quarry"
if git -C "$src" rev-parse >/dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard \
    | tar -C "$src" --null -T - -cf - | tar -C "$root/src/quarry" -xf -
else
  tar -C "$src" --exclude='./build*' -cf - . | tar -C "$root/src/quarry" -xf -
fi

# A display for the game's window: a fresh Xvfb of this machine, its
# socket shared with the root.
display=""
for n in $(seq 90 120); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
[ -n "$display" ] || die "no free display number"
Xvfb "$display" -screen 0 720x1280x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounted+=("$root/tmp/.X11-unix")

# The commands of the README's first code block, one a line, comments cut.
mapfile -t commands < <(awk '/^```/ { if (inblock) exit; inblock = 1; next }
  inblock { sub(/[ \t]*#.*/, ""); if ($0 != "") print }' "$src/README.md")
[ ${#commands[@]} -gt 0 ] || die "no commands found in README.md"

in_root() {  # in_root LOG COMMAND: runs COMMAND in the source tree of the root, as root
  chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM=dumb LANG=C.UTF-8 JOBS="$jobs" DISPLAY="$display" \
    bash -c "cd /src/quarry && $2" >>"$1" 2>&1
}

failed=0
for cmd in "${commands[@]}"; do
  log="$out/$(tr -c 'a-z0-9' '-' <<<"$cmd" | sed 's/-*$//').log"
  : >"$log"
  before="$(mktemp)"
  packages >"$before"
  t0=$(now)
  if [ "$cmd" = "make play" ]; then
    # Plays until the window is closed: started in a session of its own,
    # it is given 30 s from its start and then ended by SIGTERM.
    setsid bash -c "$(declare -f in_root); root='$root' jobs='$jobs' display='$display'; in_root '$log' '$cmd'" &
    play=$!
    save="$root/root/.local/share/quarry/GameCfgMgr.txt"
    game_log="$root/root/.local/state/quarry/quarry.log"
    started=""
    while kill -0 "$play" 2>/dev/null; do
      if [ -z "$started" ] && [ -f "$game_log" ] && grep -q "saves:" "$game_log"; then started=$(now); fi
      if [ -n "$started" ] && [ $(($(now) - started)) -ge 30 ]; then
        kill -TERM -- "-$play" 2>/dev/null || true
      fi
      sleep 1
    done
    wait "$play" || true
    if [ -z "$started" ]; then
      note "$cmd: FAILED, the game never started: $(tail -3 "$log")"
      failed=1
    elif [ ! -s "$save" ]; then
      note "$cmd: FAILED, no save after SIGTERM: $(tail -3 "$log")"
      failed=1
    else
      note "$cmd: built and started in $((started - t0)) s, played 30 s, saved on SIGTERM"
    fi
  elif in_root "$log" "$cmd"; then
    note "$cmd: $(($(now) - t0)) s"
  else
    note "$cmd: FAILED after $(($(now) - t0)) s: $(tail -5 "$log" | tr '\n' ' ')"
    failed=1
  fi
  added="$(comm -13 "$before" <(packages) | wc -l)"
  rm -f "$before"
  note "  after it: $(mib) MiB (without the source tree and apt's downloads), $added packages added"
done

packages >"$out/packages-after.txt"
note "packages added in all: $(comm -13 "$out/packages-base.txt" "$out/packages-after.txt" | wc -l)" \
  "(list: $out/packages-after.txt against $out/packages-base.txt)"
for b in build build-asan build-fuzz; do
  [ -d "$root/src/quarry/$b" ] && note "  $b: $(du -sm "$root/src/quarry/$b" | cut -f1) MiB"
done
printf '%s\n' "${report[@]}" >"$out/report.txt"
[ "$failed" = 0 ] || die "a command failed (logs in $out)"
echo "fresh-check: every command passed (report: $out/report.txt)"
