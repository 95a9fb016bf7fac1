#!/usr/bin/env bash
# Where "cmake --install" puts the autostart entry, whatever prefix the build
# was configured with: under /etc for the prefix /usr, under <prefix>/etc for
# any other, staged under DESTDIR as the package build stages it. The entry
# that lands there is valid and starts the program only where it is
# installed (TryExec), as systemd's autostart generator reads it.
#   install_places_test.sh BUILD_FOLDER
set -uo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
entry=org.tavrinex.Tavrinex.desktop
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# DESTDIR ("" for none), prefix, where the entry must land.
cases=(
    "$work/stage1|/usr|$work/stage1/etc/xdg/autostart"
    "$work/stage2|/usr/|$work/stage2/etc/xdg/autostart"
    "$work/stage3|/usr/local|$work/stage3/usr/local/etc/xdg/autostart"
    "$work/stage4|/opt/tavrinex|$work/stage4/opt/tavrinex/etc/xdg/autostart"
    "|$work/plain|$work/plain/etc/xdg/autostart"
)
for c in "${cases[@]}"; do
    IFS='|' read -r destdir prefix expected <<<"$c"
    what="DESTDIR=${destdir:-(none)} --prefix $prefix"
    if ! DESTDIR="$destdir" cmake --install "$build" --component autostart --prefix "$prefix" \
        >"$work/log" 2>&1; then
        fail "$what: cmake --install failed: $(cat "$work/log")"
        continue
    fi
    root="${destdir:-$work/plain}"
    placed="$(cd "$root" 2>/dev/null && find . -type f | sed 's|^\.||')"
    if [[ "$placed" != "${expected#"$root"}/$entry" ]]; then
        fail "$what: installed \"$placed\", not ${expected#"$root"}/$entry under $root"
        grep -h "Installing" "$work/log"
    fi
done

# The entry as the package ships it.
installed="$work/stage1/etc/xdg/autostart/$entry"
if [[ -f "$installed" ]]; then
    desktop-file-validate "$installed" || fail "desktop-file-validate: $installed"
    generator=/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator
    if [[ -x "$generator" ]]; then
        mkdir -p "$work/xdg/autostart" "$work/bin" "$work/gone" "$work/there"
        cp "$installed" "$work/xdg/autostart/"
        printf '#!/bin/sh\n' >"$work/bin/tavrinex" && chmod +x "$work/bin/tavrinex"
        generate() {  # PATH, output folder
            PATH="$1" XDG_CONFIG_DIRS="$work/xdg" XDG_CONFIG_HOME="$work/home" \
                "$generator" "$2" "$2" "$2" 2>/dev/null
            ls "$2" | grep '\.service$'
        }
        [[ -z "$(generate /usr/bin:/bin "$work/gone")" ]] ||
            fail "a removed program is still started at login"
        [[ "$(generate "$work/bin:/usr/bin:/bin" "$work/there")" == "app-org.tavrinex.Tavrinex@autostart.service" ]] ||
            fail "the installed program is not started at login"
    else
        echo "skipped: the login check ($generator is not installed)"
    fi
fi
if [[ $failures -ne 0 ]]; then
    echo "$failures failures"
    exit 1
fi
echo "${#cases[@]} install places passed"
