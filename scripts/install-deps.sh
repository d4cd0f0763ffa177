#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, testing and running Patchmorph need.
# Only runs apt-get when something is missing; uses sudo only when not root.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  # the layout check of changed lines (clang-format and git clang-format)
  clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # SHA-256 for the journal
  libssl-dev
  # the platform plugins (offscreen for the window's tests, xcb for the desktop) and a font
  qt6-qpa-plugins fonts-dejavu-core
  xvfb xauth
  # icon rendering, the desktop-file, metainfo, MIME type and man page checks, the Debian package
  # and its copyright file (read by python3-debian with Debian's own python3)
  appstream desktop-file-utils shared-mime-info man-db librsvg2-bin dpkg-dev python3-debian
)
# Extra packages for the fuzzing targets and the desktop-integration checks.
if [ "${1:-}" = "--all" ] || [ "${PATCHMORPH_DEPS_ALL:-}" = 1 ]; then
  packages+=(clang-14 libclang-rt-14-dev appstream man-db imagemagick desktop-file-utils)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
