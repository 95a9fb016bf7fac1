#!/usr/bin/env bash
# The package's postinst and postrm in made-up systems: udevadm and ischroot
# are stubs that record what they were asked. udev is asked only where a
# daemon of this system answers, never in a chroot, and a system without one
# hears nothing about it.
#   maintainer_scripts_test.sh PACKAGING_FOLDER
set -uo pipefail
packaging="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A stub udevadm: without a daemon every request to it fails the way the
# real one does; trigger writes to sysfs and works anywhere.
make_stubs() {  # folder daemon(yes|no) chroot(0|1|2) with-udevadm(yes|no)
    local bin="$1"
    mkdir -p "$bin"
    printf '#!/bin/sh\nexit %s\n' "$3" > "$bin/ischroot"
    if [[ "$4" == yes ]]; then
        cat > "$bin/udevadm" <<STUB
#!/bin/sh
echo "\$*" >> "$bin/calls"
if [ "\$1" = control ] && [ "$2" = no ]; then
    echo "Failed to send reload request: No such file or directory" >&2
    exit 1
fi
exit 0
STUB
    fi
    chmod +x "$bin"/*
}

ping='control --ping --timeout=5'
reload='control --reload'
trigger='trigger --subsystem-match=hidraw --action=change'

# script, argument, udev daemon, ischroot's answer, udevadm present, the calls.
cases=(
    "postinst|configure|yes|1|yes|$ping;$reload;$trigger"
    "postinst|configure|yes|2|yes|$ping;$reload;$trigger"
    "postinst|configure|no|1|yes|$ping"
    "postinst|configure|yes|0|yes|"
    "postinst|configure|no|0|yes|"
    "postinst|configure|yes|1|no|"
    "postinst|abort-upgrade|yes|1|yes|"
    "postrm|remove|yes|1|yes|$ping;$reload"
    "postrm|remove|no|1|yes|$ping"
    "postrm|remove|yes|0|yes|"
    "postrm|remove|yes|1|no|"
    "postrm|purge|yes|1|yes|"
    "postrm|upgrade|yes|1|yes|"
)
number=0
for entry in "${cases[@]}"; do
    IFS='|' read -r script argument daemon chroot present expected <<<"$entry"
    number=$((number + 1))
    bin="$work/$number"
    make_stubs "$bin" "$daemon" "$chroot" "$present"
    output="$(PATH="$bin" /bin/sh "$packaging/$script" "$argument" 2>&1)"
    status=$?
    calls="$(paste -sd ';' "$bin/calls" 2>/dev/null)"
    what="$script $argument (udev daemon: $daemon, ischroot: $chroot, udevadm: $present)"
    if [[ $status -ne 0 ]]; then
        echo "FAIL $what: exit $status"; failures=$((failures + 1))
    fi
    if [[ -n "$output" ]]; then
        echo "FAIL $what: said \"$output\""; failures=$((failures + 1))
    fi
    if [[ "$calls" != "$expected" ]]; then
        echo "FAIL $what: udevadm was asked \"$calls\", not \"$expected\""; failures=$((failures + 1))
    fi
done
if [[ $failures -ne 0 ]]; then
    echo "$failures failures"
    exit 1
fi
echo "${#cases[@]} cases passed"
