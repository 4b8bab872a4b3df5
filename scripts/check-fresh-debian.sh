#!/bin/bash
# Tries the README's two commands on a plain Debian 12: makes a bookworm root with debootstrap (minbase,
# plus git and the certificate authorities), clones the committed checkout into it, then, inside it,
#   1. ./scripts/run.sh   until the main window appears under the Xvfb that run.sh starts (seen from here
#                         with xdotool, and a screenshot taken), then stops it;
#   2. ./scripts/test.sh  to its end.
# It prints how long each step took and, where one fails, which and the end of its log. Run it as root
# (debootstrap and chroot need it), before a change of the set-up, build or packaging lands:
#
#   sudo scripts/check-fresh-debian.sh [--user] [--run-only] [--keep]
#
#   --user      run both commands as a user who is not root and has sudo, as the README allows
#   --run-only  stop after run.sh
#   --keep      keep the root (and its mounts are undone all the same)
#
# QUORIX_FRESH_DIR names the folder for the root and the logs (default: a new one under TMPDIR or /tmp);
# QUORIX_FRESH_TIMEOUT bounds each command in seconds (default 5400).
#
# The root shares this machine's /tmp (bound in), so that an Xvfb started inside picks a display number
# that no X server of this machine holds: X servers also listen on abstract sockets, which a chroot does
# not separate. Nothing else of the machine is visible inside but /proc, /sys and /dev.
set -euo pipefail

as_user=
run_only=
keep=
for arg in "$@"; do
  case "$arg" in
    --user) as_user=1 ;;
    --run-only) run_only=1 ;;
    --keep) keep=1 ;;
    *) echo "usage: $0 [--user] [--run-only] [--keep]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "check-fresh-debian: run it as root (debootstrap and chroot need it)" >&2; exit 2; }

source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=${QUORIX_FRESH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/quorix-fresh.XXXXXX")}
mkdir -p "$work"
work=$(cd "$work" && pwd)
root="$work/root"
logs="$work/logs"
limit=${QUORIX_FRESH_TIMEOUT:-5400}
mkdir -p "$logs"
started=$SECONDS

say() { printf '[%5ds] %s\n' "$((SECONDS - started))" "$*"; }
fail() {
  say "FAILED: $1"
  [ -n "${2:-}" ] && [ -f "$2" ] && { echo "---- last lines of $2"; tail -n 60 "$2"; }
  exit 1
}

mounts=(proc sys dev dev/pts tmp)
unmount_all() {
  local m
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    m="$root/${mounts[$i]}"
    if mountpoint -q "$m" 2>/dev/null; then umount -l "$m" || true; fi
  done
}
# The processes that run inside the root: all of them started here. (su starts a session of its own, so
# the process group of what this script started does not hold them all.)
in_root_pids() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}
stop_in_root() {
  local pids
  pids=$(in_root_pids)
  [ -n "$pids" ] || return 0
  kill -TERM $pids 2>/dev/null || true
  for _ in $(seq 100); do
    pids=$(in_root_pids)
    [ -n "$pids" ] || return 0
    sleep 0.1
  done
  kill -KILL $pids 2>/dev/null || true
}
cleanup() {
  stop_in_root
  unmount_all
  if [ -z "$keep" ] && [ -d "$root" ]; then
    # The machine's /tmp was bound in: nothing is removed while anything is still mounted under the root.
    if grep -qF " $root/" /proc/self/mountinfo; then
      echo "check-fresh-debian: $root still has mounts; left in place" >&2
    else
      rm -rf --one-file-system "$root"
    fi
  fi
  say "logs in $logs"
}
trap cleanup EXIT

# The mirrors this machine's apt uses (deb822 or one-line sources), else Debian's own.
mirror_of() {
  local suite=$1 found
  found=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v s="$suite" '
    /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s) print uri } /^$/ { uri = "" }' | head -n1)
  [ -n "$found" ] || found=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v s="$suite" '$1 == "deb" && $3 == s { print $2; exit }')
  echo "$found"
}
mirror=$(mirror_of bookworm)
mirror=${mirror:-http://deb.debian.org/debian}
security=$(mirror_of bookworm-security)
security=${security:-http://deb.debian.org/debian-security}

if ! command -v debootstrap >/dev/null; then
  say "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends \
    debootstrap >"$logs/debootstrap-install.log" 2>&1 || fail "apt-get install debootstrap" "$logs/debootstrap-install.log"
fi

say "debootstrap bookworm (minbase, git, ca-certificates) from $mirror into $root"
t=$SECONDS
debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" "$mirror" \
  >"$logs/debootstrap.log" 2>&1 || fail "debootstrap" "$logs/debootstrap.log"
say "debootstrap took $((SECONDS - t)) s"

# What a Debian 12 installation's sources hold: the release, its updates and its security updates.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
# The machine's own certificate authorities, so that the root's package clients reach the registries as
# the machine does.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# As an installed machine has it, so that sudo finds its own host name.
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(hostname)" >"$root/etc/hosts"

mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mountpoint -q "$root/dev/pts" || mount -t devpts devpts "$root/dev/pts"
mount --bind /tmp "$root/tmp"

in_root() { chroot "$root" env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
in_root update-ca-certificates >"$logs/setup.log" 2>&1 || fail "update-ca-certificates" "$logs/setup.log"

checkout=/root/quorix
runner=(bash -c)
if [ -n "$as_user" ]; then
  say "adding the user quorix, with sudo"
  in_root apt-get -o DPkg::Lock::Timeout=600 update -q >>"$logs/setup.log" 2>&1 &&
    in_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
      --no-install-recommends sudo >>"$logs/setup.log" 2>&1 || fail "apt-get install sudo" "$logs/setup.log"
  in_root useradd -m -s /bin/bash -G sudo quorix
  echo 'quorix ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/quorix"
  chmod 0440 "$root/etc/sudoers.d/quorix"
  checkout=/home/quorix/quorix
  runner=(su -l quorix -c)
fi

say "cloning $(git -C "$source_dir" rev-parse --short HEAD) of $source_dir"
git clone -q --no-hardlinks "$source_dir" "$root$checkout"
[ -n "$as_user" ] && in_root chown -R quorix:quorix "$checkout"

# 1. run.sh, until the main window is on the screen of the Xvfb it started.
say "./scripts/run.sh"
t=$SECONDS
setsid chroot "$root" env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  "${runner[@]}" "cd $checkout && exec ./scripts/run.sh" </dev/null >"$logs/run.log" 2>&1 &
run_pid=$!
seen=
while [ $((SECONDS - t)) -lt "$limit" ] && kill -0 "$run_pid" 2>/dev/null; do
  # The Xvfb of this run: a process in the root, with its display and its authority file (in the shared /tmp).
  for pid in $(in_root_pids); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] || continue
    # (The command line ends without a newline, which read answers with a failure.)
    read -r -a argv < <(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || true
    display=${argv[1]:-}
    auth=
    for ((i = 0; i < ${#argv[@]}; i++)); do [ "${argv[$i]}" = -auth ] && auth=${argv[$((i + 1))]}; done
    # The splash screen has the same title; the main window is the one at least 1000 pixels wide.
    geometry=$(DISPLAY=$display XAUTHORITY=$auth xdotool search --onlyvisible --name '^Quorix$' getwindowgeometry \
      2>/dev/null | awk '/Geometry:/ { split($2, size, "x"); if (size[1] >= 1000) print $2 }' || true)
    if [ -n "$geometry" ]; then
      DISPLAY=$display XAUTHORITY=$auth import -window root "$logs/run-main-window.png" 2>/dev/null || true
      seen="display $display, $geometry"
    fi
  done
  [ -n "$seen" ] && break
  sleep 5
done
[ -n "$seen" ] || fail "run.sh: no main window after $((SECONDS - t)) s" "$logs/run.log"
say "run.sh showed the main window after $((SECONDS - t)) s ($seen); screenshot $logs/run-main-window.png"
grep -E '^install-deps: installing' "$logs/run.log" | sed 's/^/    /' | cut -c1-400 || true
stop_in_root

[ -n "$run_only" ] && { say "done (run.sh only)"; exit 0; }

# 2. test.sh, to its end.
say "./scripts/test.sh"
t=$SECONDS
if ! timeout -k 30 "$limit" chroot "$root" env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  "${runner[@]}" "cd $checkout && ./scripts/test.sh" </dev/null >"$logs/test.log" 2>&1; then
  fail "test.sh after $((SECONDS - t)) s" "$logs/test.log"
fi
say "test.sh passed in $((SECONDS - t)) s"
# The figures each runner closes on.
grep -E '^(100% tests passed|[0-9]+% tests passed)|Tests +[0-9]+ (passed|failed)|^# (tests|pass|fail|skipped) ' \
  "$logs/test.log" | sed 's/^/    /' || true
say "done"
