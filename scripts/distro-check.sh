#!/usr/bin/env bash
# Builds and tests the editor on a fresh minimal system of another release:
# a debootstrap chroot, a clean copy of HEAD, and the README's two commands
# in it (./oe to its first screen, then ./test.sh). Needs root, debootstrap
# and tmux; it runs outside CI, since it takes minutes and the network.
#
# Usage: scripts/distro-check.sh RELEASE      e.g. bookworm, trixie, noble
#   MIRROR=URL        archive to bootstrap from; by default the one this
#                     host's apt is configured with, for a release of the
#                     host's own family (an Ubuntu release on a Debian host
#                     needs MIRROR, and KEYRING unless the Ubuntu keyring is
#                     installed)
#   DISTRO_FRESH=1    bootstrap again instead of reusing the cached base
#   DISTRO_KEEP=1     keep the chroot afterwards (its path is printed)
#   DISTRO_TIMEOUT=S  longest wait for the first screen (default 2400 s:
#                     it includes installing the packages and the build)
#
# The base system is cached in build/distro/RELEASE.base and copied for each
# run, so every run starts without the project's packages. The chroot's
# mounts live in a private mount namespace of each step: they vanish with
# it, whatever way the script ends, and never show on the host.
set -euo pipefail

release="${1:-}"
if [ -z "$release" ] || [ $# -ne 1 ]; then
  echo "Aufruf: scripts/distro-check.sh RELEASE   (z. B. bookworm, trixie, noble)" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "$(id -u)" -ne 0 ]; then
  echo "distro-check: braucht root (debootstrap, chroot, mount)" >&2
  exit 2
fi
for tool in debootstrap tmux unshare git; do
  command -v "$tool" >/dev/null || { echo "distro-check: $tool fehlt (apt-get install $tool)" >&2; exit 2; }
done

# --- Which family the release belongs to, and where its archive is --------
family=""
for f in debian ubuntu; do
  csv="/usr/share/distro-info/$f.csv"
  [ -f "$csv" ] && cut -d, -f3 "$csv" | grep -qx "$release" && family=$f
done
script="/usr/share/debootstrap/scripts/$release"
if [ -z "$family" ] && [ -e "$script" ]; then
  case "$(basename "$(readlink -f "$script")")" in
    gutsy) family=ubuntu ;;
    *) family=debian ;;
  esac
fi
[ -n "$family" ] || { echo "distro-check: unbekanntes Release $release" >&2; exit 2; }
# A release newer than this host's debootstrap is bootstrapped the way the
# last of its family is.
script_arg=()
if [ ! -e "$script" ]; then
  case $family in
    ubuntu) script_arg=(/usr/share/debootstrap/scripts/gutsy) ;;
    debian) script_arg=(/usr/share/debootstrap/scripts/sid) ;;
  esac
fi

host_family="$(. /etc/os-release && echo "${ID:-}")"
configured_mirror() {
  # The first archive (not the security one) in the one-line and the
  # deb822 source lists.
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p'
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs:[[:space:]]*//p' | tr ' ' '\n'
  } | grep -v -e '^$' -e 'security' | head -n1
}
mirror="${MIRROR:-}"
if [ -z "$mirror" ]; then
  if [ "$family" = "$host_family" ]; then
    mirror="$(configured_mirror)"
  fi
  [ -n "$mirror" ] || { echo "distro-check: kein Archiv für $family konfiguriert; MIRROR=URL angeben" >&2; exit 2; }
fi
case $family in
  debian) components=main; keyring="${KEYRING:-/usr/share/keyrings/debian-archive-keyring.gpg}" ;;
  # googletest and libvterm are in universe there.
  ubuntu) components=main,universe; keyring="${KEYRING:-/usr/share/keyrings/ubuntu-archive-keyring.gpg}" ;;
esac
keyring_arg=()
[ -f "$keyring" ] && keyring_arg=(--keyring="$keyring")

out="$here/build/distro"
mkdir -p "$out"
base="$out/$release.base"
log="$out/$release"
head="$(git -C "$here" rev-parse --short HEAD)"
now() { date +%s; }
began=$(now)

# --- The base system -------------------------------------------------------
base_note="vorhanden seit $(cat "$base.done" 2>/dev/null || echo ?)"
if [ "${DISTRO_FRESH:-0}" = 1 ] || [ ! -f "$base.done" ]; then
  rm -rf --one-file-system "$base" "$base.done"
  echo "distro-check: debootstrap $release von $mirror ..." >&2
  t=$(now)
  if ! debootstrap --variant=minbase --components="$components" "${keyring_arg[@]}" \
      "$release" "$base" "$mirror" "${script_arg[@]}" >"$log-debootstrap.log" 2>&1; then
    tail -n 20 "$log-debootstrap.log" >&2
    echo "distro-check: debootstrap fehlgeschlagen, siehe $log-debootstrap.log" >&2
    exit 1
  fi
  date -u +%FT%TZ >"$base.done"
  base_note="neu, $(($(now) - t)) s"
fi

# --- A fresh copy of it, with the sources of HEAD --------------------------
work="$(mktemp -d /var/tmp/orvelled-distro-"$release".XXXXXX)"
root="$work/root"
sock="orvelled-distro-$$"
# The processes of this run whose root is the chroot.
in_chroot() {
  local p
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ]; then echo "${p#/proc/}"; fi
  done
}
cleanup() {
  set +e
  tmux -L "$sock" kill-server 2>/dev/null
  # Whatever the steps left running in the chroot (a daemon a package
  # started, a test's child, a step cut short): until they are gone, they
  # may still write into it.
  local left tries=0
  while left="$(in_chroot)"; [ -n "$left" ]; do
    kill -KILL $left 2>/dev/null
    tries=$((tries + 1))
    if [ $tries -gt 200 ]; then
      echo "distro-check: Prozesse im chroot enden nicht:" $left >&2
      break
    fi
    sleep 0.1
  done
  if [ "${DISTRO_KEEP:-0}" = 1 ]; then
    echo "distro-check: chroot bleibt in $root" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Packages installed in the chroot start no services.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mkdir -p "$root/root/orvelled"
git -C "$here" archive --format=tar HEAD | tar -x -C "$root/root/orvelled"

# Runs a command in the chroot as root in /root/orvelled, with a clean
# environment, inside a mount namespace of its own. A file, so that the
# tmux pane can run it too.
cat >"$work/inside" <<'EOF_INSIDE'
#!/bin/bash
set -e
r="$(dirname "$(readlink -f "$0")")/root"
exec unshare --mount --propagation private -- /bin/bash -c '
  set -e
  r=$1; shift
  mount -t proc proc "$r/proc"
  mount --rbind /dev "$r/dev"
  mount -t tmpfs tmpfs "$r/dev/shm"
  exec chroot "$r" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/orvelled && exec \"\$@\"" _ "$@"
' _ "$r" "$@"
EOF_INSIDE
chmod 755 "$work/inside"
inside() { "$work/inside" "$@"; }

# --- ./oe to its first screen ----------------------------------------------
conf="$work/tmux.conf"
printf 'set -g remain-on-exit on\nset -g default-terminal screen\nset -g history-limit 5000\n' >"$conf"
t=$(now)
tmux -L "$sock" -f "$conf" new-session -d -s oe -x 80 -y 25 \
  "TERM=screen '$work/inside' /bin/bash -c './oe; echo \$? >/root/oe.status'"
screen() { tmux -L "$sock" capture-pane -p -t oe; }
pane_dead() { [ "$(tmux -L "$sock" display-message -p -t oe '#{pane_dead}')" = 1 ]; }
first_screen() {
  local s
  s="$(screen)"
  [[ "$(sed -n 1p <<<"$s")" == " ORVELL-EDT"* ]] && sed -n 25p <<<"$s" | grep -q 'Alt-X - Ende'
}
# Waits until the condition holds, the pane's program ended, or time runs out.
wait_until() {
  local limit=$1 cond=$2 start
  start=$(now)
  while ! $cond; do
    pane_dead && return 1
    [ $(($(now) - start)) -ge "$limit" ] && return 1
    sleep 0.5
  done
}
oe_result="FEHLER"
oe_seconds=0
quit_result="-"
if wait_until "${DISTRO_TIMEOUT:-2400}" first_screen; then
  oe_seconds=$(($(now) - t))
  oe_result="OK"
  screen >"$log-screen.txt"
  tmux -L "$sock" send-keys -t oe M-x
  asks() { pane_dead || screen | grep -q abspeichern; }
  wait_until 10 asks || true
  pane_dead || tmux -L "$sock" send-keys -t oe N
  wait_until 10 pane_dead || true
  status="$(cat "$root/root/oe.status" 2>/dev/null || echo '?')"
  quit_result="Exit $status"
  [ "$status" = 0 ] || oe_result="FEHLER"
else
  oe_seconds=$(($(now) - t))
fi
tmux -L "$sock" capture-pane -p -S - -t oe >"$log-oe.log" || true
tmux -L "$sock" kill-server 2>/dev/null || true

# --- ./test.sh -------------------------------------------------------------
test_result="nicht gelaufen"
test_seconds=0
summary=""
if [ "$oe_result" = OK ]; then
  t=$(now)
  # In the background and waited for, so that a signal to this script
  # cleans up at once rather than after the tests.
  inside ./test.sh >"$log-test.log" 2>&1 &
  if wait $!; then test_result="OK"; else test_result="FEHLER"; fi
  test_seconds=$(($(now) - t))
  summary="$(grep -E 'tests passed|tests failed out of' "$log-test.log" | tail -n1 || true)"
fi
compiler="$(inside g++ --version 2>/dev/null | head -n1 || true)"
os="$(sed -n 's/^PRETTY_NAME="\?\([^"]*\)"\?/\1/p' "$root/etc/os-release")"

# --- Report ----------------------------------------------------------------
{
  echo "distro-check $release ($os), HEAD $head, $(date -u '+%F %H:%M UTC')"
  echo "  Grundsystem (debootstrap minbase): $base_note"
  echo "  Übersetzer:                        ${compiler:-?}"
  echo "  ./oe bis zum ersten Bildschirm:    $oe_result nach $oe_seconds s (Pakete, Bau), Alt+X: $quit_result"
  echo "  ./test.sh:                         $test_result nach $test_seconds s${summary:+ – $summary}"
  if [ "$test_result" = FEHLER ]; then
    grep -E '^\s+[0-9]+ - .*\((Failed|SEGFAULT|Timeout|Subprocess|Child)' "$log-test.log" | head -n 20 | sed 's/^/    /'
  fi
  echo "  gesamt $(($(now) - began)) s; Protokolle: $log-oe.log, $log-test.log"
} | tee "$log-report.txt"
if [ "$oe_result" != OK ]; then
  echo "--- letzter Bildschirm von ./oe:" >&2
  tail -n 30 "$log-oe.log" >&2
fi
[ "$oe_result" = OK ] && [ "$test_result" = OK ]
