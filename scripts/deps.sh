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
# What the fuzzing step of the tests needs: clang with libFuzzer and the sanitizers.
FUZZ_PACKAGES=(clang libclang-rt-dev)
