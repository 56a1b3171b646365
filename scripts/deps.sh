# Installs the Debian packages named in "$@" that are not installed yet.
# Sourced by the build and test scripts.
ensure_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the program needs.
BUILD_PACKAGES=(build-essential cmake ninja-build qt6-base-dev qt6-svg-dev libqt6svg6 fonts-dejavu-core)
# What the tests need on top of that.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xauth)
# The end-to-end check and the README screenshot: input, screenshots, clipboard.
TEST_PACKAGES+=(xdotool imagemagick xclip)
# The install test checks the desktop entry and the AppStream data with these.
TEST_PACKAGES+=(desktop-file-utils appstream)
# The package test builds the .deb (dpkg-shlibdeps) and finds the window.
TEST_PACKAGES+=(dpkg-dev x11-utils)
# The close box and ping tool of the end-to-end scripts talks to the X server.
TEST_PACKAGES+=(libx11-dev)
# What the fuzzing step of the tests needs: clang with libFuzzer and the sanitizers.
FUZZ_PACKAGES=(clang libclang-rt-dev)
