# Sourced by run.sh and test.sh: installs the Debian packages the build needs.
ORV_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
              zlib1g-dev juce-modules-source-data libpugixml-dev locales
              libfreetype-dev fonts-dejavu-core libpng-dev libcairo2-dev libsndfile1-dev pkgconf
              valgrind libxcb1-dev libxcb-randr0-dev libxcb-xkb-dev libxkbcommon-dev
              libxkbcommon-x11-dev libxcb-shm0-dev)
# valgrind: the audio-path benchmark counts the instructions of a sub-block
# with callgrind (its header at build time, the tool when it runs).
# libcairo2-dev: orvart draws the art with it (build time only).
# libxcb1-dev, libxcb-randr0-dev: the editor's X connection and its screens;
# libxcb-xkb-dev, libxkbcommon-dev, libxkbcommon-x11-dev: its keyboard;
# libxcb-shm0-dev: presentation through MIT-SHM.
# For test.sh only: a real VST3 host, Ardour headless (ardour7-lua and its
# VST3 scanner), for the test of the bundle in a host; xvfb and
# libxcb-xtest0-dev: the tests under a private X server with input from XTest.
ORV_TEST_PACKAGES=(ardour xvfb libxcb-xtest0-dev)

# orv_install_deps [EXTRA_PACKAGE]...
orv_install_deps() {
  local missing=()
  for p in "${ORV_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}
