#!/usr/bin/env bash
# Installs every Debian package the build, the application, the demo service and the tests need.
# Idempotent: packages already present are left alone, and apt is not touched when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git clang llvm libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-networkauth-dev qt6-httpserver-dev qt6-svg-dev qt6-l10n-tools
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0 libmpv-dev libssl-dev libqrencode-dev
  libqt6sql6-sqlite libqt6svg6 qt6-qpa-plugins qt6-image-formats-plugins
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qt5compat-graphicaleffects qml6-module-qtquick-dialogs qml6-module-qtqml
  qml6-module-qtquick-shapes qml6-module-qt-labs-platform qml6-module-qtquick-particles
  qml6-module-qt-labs-folderlistmodel
  libgl-dev libgl1-mesa-dri libegl1 ffmpeg mpv xvfb xauth x11-utils xdotool imagemagick
  dbus dbus-x11 gnome-keyring libsecret-tools openssl fonts-dejavu-core xdg-utils dunst
  g++-mingw-w64-x86-64-posix nginx-light

)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node.js serves only the interop tests (the reference Socket.IO peer); any packaged build will do.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends nodejs npm
fi
