#!/bin/bash
# The pinned Node.js is installed from a package tarball only when the tarball has the pinned sha512 and
# its node reports the pinned version; otherwise the install is refused, saying why, and what was
# installed before is left as it was. The fixture is a small fake package (its node a shell script).
set -euo pipefail
source "$(dirname "$0")/../../scripts/node-env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QUORIX_NODE_PREFIX="$work/node"
QUORIX_NODE_BIN="$QUORIX_NODE_PREFIX/bin"

# A package tarball laid out as the registry's (package/bin/node) whose node reports version $2.
fake_package() {
  local dir="$work/pack-$2"
  mkdir -p "$dir/package/bin"
  printf '#!/bin/sh\necho %s\n' "$2" >"$dir/package/bin/node"
  chmod +x "$dir/package/bin/node"
  tar -czf "$1" -C "$dir" package
}
integrity_of() { printf '%b' "$(sha512sum <"$1" | cut -d' ' -f1 | sed 's/../\\x&/g')" | base64 -w0 | sed 's/^/sha512-/'; }
# The same integrity with one character of its digest changed.
tampered() { local i=$1 c=${1:10:1}; [ "$c" = A ] && c=B || c=A; echo "${i:0:10}$c${i:11}"; }

trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }

failures=0
# case | the node reports | the integrity given | outcome | what the refusal says
cases=(
  "the pinned package | v$QUORIX_NODE_VERSION | own | installed | -"
  "a tampered integrity | v$QUORIX_NODE_VERSION | tampered | refused | does not have the sha512 pinned"
  "another release's binary | v18.20.4 | own | refused | reports 'v18.20.4', not v$QUORIX_NODE_VERSION"
  "a binary that reports nothing | | own | refused | reports 'nothing'"
  "not a sha512 integrity | v$QUORIX_NODE_VERSION | sha1 | refused | is not a sha512 integrity"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name reports integrity outcome message <<<"$row"
  name=$(trim "$name") reports=$(trim "$reports") integrity=$(trim "$integrity") outcome=$(trim "$outcome")
  message=$(trim "$message")
  tarball="$work/package.tgz"
  fake_package "$tarball" "$reports"
  case "$integrity" in
    own) integrity=$(integrity_of "$tarball") ;;
    tampered) integrity=$(tampered "$(integrity_of "$tarball")") ;;
    sha1) integrity="sha1-$(sha1sum <"$tarball" | cut -d' ' -f1)" ;;
  esac
  # What an earlier install left, which a refused one must keep.
  rm -rf "$QUORIX_NODE_PREFIX" "$QUORIX_NODE_PREFIX.partial"
  mkdir -p "$QUORIX_NODE_BIN" && echo earlier >"$QUORIX_NODE_BIN/node"
  if quorix_install_node_tarball "$tarball" "$integrity" 2>"$work/err"; then rc=0; else rc=$?; fi
  problem=
  if [ "$outcome" = installed ]; then
    [ "$rc" -eq 0 ] || problem="refused: $(cat "$work/err")"
    quorix_pinned_node_installed || problem+=" the installed node does not report v$QUORIX_NODE_VERSION"
  else
    [ "$rc" -ne 0 ] || problem="installed"
    grep -qF -- "$message" "$work/err" || problem+=" said '$(cat "$work/err")', not '$message'"
    [ "$(cat "$QUORIX_NODE_BIN/node")" = earlier ] || problem+=" the earlier install was not kept"
  fi
  [ ! -e "$QUORIX_NODE_PREFIX.partial" ] || problem+=" left $QUORIX_NODE_PREFIX.partial behind"
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done
[ "$failures" -eq 0 ]
