#!/bin/bash
# Checks that every C++ file of the checkout is laid out as .clang-format says, or lays them out so:
#
#   scripts/check-format.sh          fails naming each file that differs
#   scripts/check-format.sh --fix    rewrites those files in place
#   scripts/check-format.sh [--fix] FILE...   the same for the files given
#
# Versions of clang-format lay out the same style differently, so the check uses one: Debian 12's
# clang-format 14 (scripts/install-deps.sh installs it). CLANG_FORMAT names another binary of that version.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi

WANT_MAJOR=14
tool=${CLANG_FORMAT:-}
if [ -z "$tool" ]; then
  for candidate in clang-format-$WANT_MAJOR clang-format; do
    if command -v "$candidate" >/dev/null; then
      tool=$candidate
      break
    fi
  done
fi
if [ -z "$tool" ] || ! command -v "$tool" >/dev/null; then
  echo "check-format: no clang-format${tool:+ at $tool}; scripts/install-deps.sh installs it" >&2
  exit 2
fi
version=$("$tool" --version 2>/dev/null | head -n 1 || true)
if ! [[ $version =~ clang-format\ version\ $WANT_MAJOR\. ]]; then
  echo "check-format: $tool is \"$version\"; the layout is checked with clang-format $WANT_MAJOR" >&2
  exit 2
fi

# A style file this version cannot read would otherwise pass for every file differing.
if ! "$tool" --style=file --dump-config >/dev/null; then
  echo "check-format: $tool cannot read .clang-format" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  # The sources the checkout holds or will hold (new files too), never build output: git knows which.
  # A tree that is not a git checkout is walked instead.
  pattern='\.(c|cc|cpp|cxx|h|hh|hpp|hxx)$'
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- src tests bench fuzz tools |
      grep -E "$pattern" | while read -r f; do [ -f "$f" ] && echo "$f"; done)
  else
    mapfile -t files < <(find src tests bench fuzz tools -type f 2>/dev/null | grep -E "$pattern" | sort)
  fi
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ files" >&2
  exit 2
fi

jobs=$(nproc 2>/dev/null || echo 2)
if [ -n "$fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 8 -P "$jobs" "$tool" --style=file -i
  echo "check-format: laid out ${#files[@]} files"
  exit 0
fi

# One file a run, so that the answer names the files, not thousands of lines of diagnostics.
mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" sh -c \
  '"$0" --style=file --dry-run -Werror --ferror-limit=1 "$1" >/dev/null 2>&1 || echo "$1"' "$tool" | sort)
if [ ${#differ[@]} -gt 0 ]; then
  printf '%s\n' "${differ[@]}" | sed 's/^/  /' >&2
  echo "check-format: ${#differ[@]} of ${#files[@]} C++ files differ from .clang-format;" \
    "scripts/check-format.sh --fix lays them out (see one with: $tool --style=file FILE | diff -u FILE -)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} C++ files as .clang-format says"
