#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tarvik needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config clang-format mold python3
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev qt6-webengine-dev qt6-httpserver-dev
  qt6-translations-l10n qt6-l10n-tools
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qcoro-qt6-dev
  libsqlite3-dev sqlite3
  nlohmann-json3-dev
  libxlsxwriter-dev zlib1g-dev
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us pocketsphinx-testdata
  qtkeychain-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-crosextra-carlito fonts-roboto fonts-noto-core
  libgl1-mesa-dev libxkbcommon-dev libfontconfig-dev
  xvfb x11-utils
  locales
)

# The document and exchange tests also run under a Russian system locale, whose decimal
# sign is a comma: ru_RU.UTF-8 is generated when the machine lacks it.
TEST_LOCALE="ru_RU.UTF-8"

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

has_test_locale() {
  # `locale -a` names it ru_RU.utf8.
  locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'
}

if [ ${#missing[@]} -eq 0 ] && has_test_locale; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! has_test_locale; then
  echo "Generating the locale $TEST_LOCALE"
  # Uncomment its line in /etc/locale.gen, or add it, then generate the listed locales.
  if [ -f /etc/locale.gen ] && grep -qE "^#[[:space:]]*$TEST_LOCALE UTF-8" /etc/locale.gen; then
    $SUDO sed -i -E "s/^#[[:space:]]*($TEST_LOCALE UTF-8)/\1/" /etc/locale.gen
  elif ! grep -qsE "^$TEST_LOCALE UTF-8" /etc/locale.gen; then
    echo "$TEST_LOCALE UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
fi
