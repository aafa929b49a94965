# Shell functions the tools share; sourced, not run.
#   install_packages WHO PACKAGE...
# installs those of the packages that are missing (through sudo unless root),
# saying so as WHO.
install_packages() {
  local who="$1" p sudo="" missing=()
  shift
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "$who: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

#   install_project_packages WHO
# installs what the project's build and tests need on Debian 12: the
# compiler, Qt with its SQLite driver (the run library), the test framework,
# the fonts and the tools the tests call.
install_project_packages() {
  install_packages "$1" cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev \
    qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libgtest-dev libgmock-dev unrtf \
    fonts-dejavu-core fonts-liberation qt6-qpa-plugins qt6-translations-l10n \
    desktop-file-utils poppler-utils
}

#   wait_for WHO WHAT COMMAND...
# runs COMMAND every 0.1 s until it succeeds; after 10 s says WHO could not
# find WHAT, on stderr, and fails.
wait_for() {
  local who="$1" what="$2"
  shift 2
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  echo "$who: $what did not appear within 10 s" >&2
  return 1
}
