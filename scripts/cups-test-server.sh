#!/bin/bash
# A private CUPS server for the printing tests, in a folder of its own: no change to /etc/cups, /var or
# port 631, no system cupsd needed.
#
#   cups-test-server.sh start DIR          start cupsd (any earlier one in DIR is stopped first) with the
#                                          default queue "quorix_default"
#   cups-test-server.sh add-queue DIR NAME [MODEL [OPTION...]]
#                                          add a queue NAME: raw, or with the driver MODEL as `lpinfo -m`
#                                          names it (drv:///sample.drv/zebra.ppd is CUPS's own ZPL label
#                                          printer driver) and its OPTIONs (Resolution=300dpi)
#   cups-test-server.sh stop DIR           stop the cupsd started in DIR
#
# Point the spooler tools at it with CUPS_SERVER=DIR/run/cups.sock, and keep the user's own settings from them
# (HOME and CUPS_SERVERROOT of a folder without lpoptions or client.conf, no LPDEST or PRINTER), as this script
# does for its own.
#
# Every queue's device is the "capture" backend of this server: each job's bytes land, exactly as a
# printer behind the queue would get them (for a raw queue the job itself, for a driver its filters'
# output), in DIR/out/NAME/JOBID.prn, and the job's options beside them in JOBID.options. (A file:
# device would complete the job and write nothing.)
set -euo pipefail
# cupsd and lpadmin live in sbin, which a plain user's PATH may lack.
export PATH="$PATH:/usr/sbin:/sbin"

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|add-queue DIR [NAME]" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
export CUPS_SERVER="$dir/run/cups.sock"
# A user's ~/.cups (lpoptions, client.conf), the root user's /etc/cups/lpoptions and a default destination in
# the environment would otherwise reach lpadmin and lpstat here.
mkdir -p "$dir/client"
export HOME="$dir/client" CUPS_SERVERROOT="$dir/client"
unset LPDEST PRINTER

# The server's folders: DIR itself, or, where the lp user cannot reach DIR, a folder of its own under /tmp
# that DIR links to (see start_server).
SERVER_FOLDERS=(etc spool cache state log tmp run out lib)
server_dir() {
  if [ -f "$dir/server-dir" ]; then cat "$dir/server-dir"; else echo "$dir"; fi
}

# Whether the lp user, who runs the driver helper and the filters, can enter folder $1. Only root's cupsd
# runs them as another user; when this is not root, nothing is known and the folder counts as out of reach.
lp_can_enter() {
  runuser -u lp -- test -x "$1" 2>/dev/null
}

stop_server() {
  local pidfile="$dir/cupsd.pid" pid srv
  srv=$(server_dir)
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    # Only the cupsd started from this folder, never a reused pid.
    if [ -n "$pid" ] && grep -qF "$srv/etc/cupsd.conf" "/proc/$pid/cmdline" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
  fi
  if [ "$srv" != "$dir" ]; then
    for f in "${SERVER_FOLDERS[@]}"; do [ -L "$dir/$f" ] && rm -f "$dir/$f"; done
    case "$srv" in */quorix-cups.*) rm -rf "$srv" ;; esac
    rm -f "$dir/server-dir"
  fi
}

add_queue() {
  local name=$1 model=${2:-raw} options=()
  shift $(( $# < 2 ? $# : 2 ))
  for o in "$@"; do options+=(-o "$o"); done
  mkdir -p "$dir/out/$name"
  chmod 0777 "$dir/out/$name"
  # Raw queues and drivers print deprecation warnings; they are what a label printer queue is.
  lpadmin -p "$name" -E -v "capture:$dir/out/$name" -m "$model" "${options[@]}" 2>/dev/null
}

start_server() {
  command -v cupsd >/dev/null || { echo "cupsd is not installed (Debian package cups)" >&2; exit 1; }
  stop_server
  for f in "${SERVER_FOLDERS[@]}"; do rm -rf "${dir:?}/$f"; done
  # cupsd runs its driver helper and the filters as the lp user, who must reach the server's folders: a
  # build tree in a home that others cannot enter (root's own /root, mode 0700) is out of its reach. The
  # server then lives in a folder of its own in the first of TMPDIR, /tmp and /var/tmp that the lp user can
  # enter (TMPDIR may be a private folder made with mktemp -d), and DIR links to it.
  local srv=$dir base candidate
  if ! lp_can_enter "$dir"; then
    base=${TMPDIR:-/tmp}
    for candidate in "${TMPDIR:-}" /tmp /var/tmp; do
      if [ -n "$candidate" ] && lp_can_enter "$candidate"; then
        base=$candidate
        break
      fi
    done
    srv=$(mktemp -d "$base/quorix-cups.XXXXXX")
    echo "$srv" > "$dir/server-dir"
    for f in "${SERVER_FOLDERS[@]}"; do ln -sfn "$srv/$f" "$dir/$f"; done
  fi
  mkdir -p "$srv"/{etc/ppd,etc/ssl,spool,cache,state,log,tmp,run,out,lib/backend}

  # The server's own ServerBin: the system's filters and backends plus the capture backend.
  for d in /usr/lib/cups/*; do
    b=$(basename "$d")
    [ "$b" = backend ] || ln -sfn "$d" "$srv/lib/$b"
  done
  for f in /usr/lib/cups/backend/*; do ln -sf "$f" "$srv/lib/backend/"; done
  cat > "$srv/lib/backend/capture" <<'BACKEND'
#!/bin/sh
# capture:DIR -- saves each job as DIR/JOBID.prn (and its options as DIR/JOBID.options).
if [ $# -eq 0 ]; then echo 'file capture "Unknown" "Capture to directory"'; exit 0; fi
out=${DEVICE_URI#capture:}
printf '%s\n' "$5" > "$out/$1.options" || exit 1
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$out/.$1.part" || exit 1
mv "$out/.$1.part" "$out/$1.prn"
exit 0
BACKEND
  # Owned by root with mode 0700, cupsd runs the backend as root, so it can write anywhere.
  chmod 0700 "$srv/lib/backend/capture"

  cat > "$srv/etc/cups-files.conf" <<CONF
ServerRoot $srv/etc
ServerBin $srv/lib
RequestRoot $srv/spool
CacheDir $srv/cache
StateDir $srv/state
TempDir $srv/tmp
ErrorLog $srv/log/error_log
AccessLog $srv/log/access_log
PageLog $srv/log/page_log
Printcap $srv/printcap
SystemGroup root
CONF
  cat > "$srv/etc/cupsd.conf" <<CONF
LogLevel info
Listen $srv/run/cups.sock
WebInterface No
Browsing No
DefaultAuthType Basic
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Location /admin>
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  # Backends that do not run as root need to read the spool.
  chmod 0755 "$srv"
  chmod -R a+rwX "$srv/spool" "$srv/tmp" "$srv/out"

  CUPS_SERVERROOT="$srv/etc" setsid cupsd -f -c "$srv/etc/cupsd.conf" -s "$srv/etc/cups-files.conf" \
    </dev/null >"$srv/log/cupsd.out" 2>&1 &
  echo $! > "$dir/cupsd.pid"

  # Up to a minute on a busy machine; a cupsd that exits stops the wait at once.
  local pid end=$((SECONDS + 60))
  pid=$(cat "$dir/cupsd.pid")
  while [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
    if lpstat -r 2>/dev/null | grep -q 'scheduler is running'; then
      add_queue quorix_default
      lpadmin -d quorix_default
      return 0
    fi
    sleep 0.1
  done
  echo "cupsd did not start; see $srv/log" >&2
  cat "$srv/log/cupsd.out" "$srv/log/error_log" >&2 2>/dev/null || true
  stop_server
  exit 1
}

case "$cmd" in
  start) start_server ;;
  stop) stop_server ;;
  add-queue) shift 2; add_queue "${1:?queue name}" "${@:2}" ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
