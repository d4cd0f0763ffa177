#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the lines a change touches are laid out as .clang-format says: those of the commits
# since the branch left main (origin/main, else main) and those not committed yet. Lines the change
# did not touch are not looked at, so code laid out before stays as it is. In a clone that knows no
# main apart from HEAD (a fresh checkout of one commit), the change is what is not committed.
#   FORMAT_BASE=REV   compare against REV instead
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "format-check: not a git work tree, nothing to compare"
    exit 0
fi

base=${FORMAT_BASE:-}
if [ -z "$base" ]; then
    for ref in origin/main main; do
        if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
            base=$(git merge-base HEAD "$ref" 2>/dev/null || true)
            [ -n "$base" ] && break
        fi
    done
fi
base=${base:-HEAD}

binary=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$binary" ] || ! git clang-format -h >/dev/null 2>&1; then
    echo "format-check: clang-format and git-clang-format are needed (make deps installs them)" >&2
    exit 1
fi

out=$(git clang-format --binary "$binary" --diff "$base" -- 2>&1) || true
case "$out" in
"" | *"no modified files to format"* | *"clang-format did not modify any files"*)
    echo "format-check: the changed lines are formatted (against $(git rev-parse --short "$base"))"
    exit 0
    ;;
esac
printf '%s\n' "$out"
echo "format-check: the lines above are not laid out as .clang-format says;" >&2
echo "  'git clang-format $base' formats them (hand-laid tables go between // clang-format off and on)" >&2
exit 1
