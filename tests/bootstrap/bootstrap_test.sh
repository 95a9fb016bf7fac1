#!/usr/bin/env bash
# scripts/bootstrap: trying the program installs no test stack and never a
# boot kernel; the test list holds everything of the run list; a machine
# without sudo is told in one line what to run as root.
#
#   bootstrap_test.sh SOURCE_DIR
set -uo pipefail
source_dir="${1:?usage: bootstrap_test.sh SOURCE_DIR}"
bootstrap="$source_dir/scripts/bootstrap"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $what"
    failed=$((failed + 1))
  fi
}

# Both lists, with and without a display (the run list adds Xvfb without).
DISPLAY=:0 "$bootstrap" --dry-run run >"$work/run-display" || echo "FAIL: --dry-run run"
env -u DISPLAY -u WAYLAND_DISPLAY "$bootstrap" --dry-run run >"$work/run" || echo "FAIL: --dry-run run"
env -u DISPLAY -u WAYLAND_DISPLAY "$bootstrap" --dry-run test >"$work/test" || echo "FAIL: --dry-run test"

# What only the tests need, by package name.
test_stack='^(linux-image-.*|qemu-.*|clang.*|libclang-.*|weston|sway|grim|lintian|googletest|libgtest-dev|libgmock-dev|libbenchmark-dev|trayer|xdotool|dbus-daemon|busybox-static|udev|kmod|appstream|desktop-file-utils)$'
check "the run list holds none of the test stack: $(grep -E "$test_stack" "$work/run" | paste -sd' ')" \
  bash -c '! grep -qE "$1" "$2"' _ "$test_stack" "$work/run"
check "the run list builds and runs the program" \
  bash -c 'for p in cmake ninja-build qt6-base-dev libhidapi-dev libcli11-dev liblz4-dev qt6-wayland; do grep -qx "$p" "$1" || exit 1; done' _ "$work/run"
check "without a display the run list brings Xvfb" grep -qx xvfb "$work/run"
check "with a display the run list leaves Xvfb out" bash -c '! grep -qx xvfb "$1"' _ "$work/run-display"
check "no list installs a boot kernel" bash -c '! grep -qE "^linux-image" "$1" "$2"' _ "$work/run" "$work/test"
check "the test list holds the whole run list" \
  bash -c 'comm -23 <(sort -u "$1") <(sort -u "$2") | grep -q . && exit 1 || exit 0' _ "$work/run" "$work/test"
check "each package is listed once" bash -c '[[ -z "$(sort "$1" | uniq -d)" ]]' _ "$work/test"

# Wrong words: a usage line and exit 2, nothing installed.
for words in "" "demo" "run test" "--dry-run"; do
  # shellcheck disable=SC2086
  "$bootstrap" $words >/dev/null 2>"$work/usage"
  check "'bootstrap $words' ends with 2 and its usage" \
    bash -c '[[ $1 -eq 2 ]] && grep -q "^usage: scripts/bootstrap" "$2"' _ $? "$work/usage"
done

# Not root and no sudo, packages missing: one line saying what to run, exit
# 1, and apt-get never started. The stand-ins: dpkg-query knows no package,
# id says a user, apt-get notes being started.
stubs="$work/stubs"
mkdir -p "$stubs"
ln -s "$(command -v awk)" "$stubs/awk"
printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$stubs/id"
printf '#!/bin/sh\necho started >>"%s/apt-get-started"\n' "$work" >"$stubs/apt-get"
chmod +x "$stubs"/*
PATH="$stubs" "$(command -v bash)" "$bootstrap" run >"$work/out" 2>"$work/err"
status=$?
check "without sudo: exit 1 (was $status)" test "$status" -eq 1
check "without sudo: one line, naming apt-get install and the packages ($(cat "$work/err"))" \
  bash -c '[[ $(wc -l <"$1") -eq 1 ]] && grep -q "apt-get update && apt-get install -y -qq --no-install-recommends .*cmake" "$1" && ! grep -q "not found" "$1"' _ "$work/err"
check "without sudo: apt-get is not started" test ! -e "$work/apt-get-started"

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
