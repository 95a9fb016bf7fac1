#!/bin/sh
# The kernel stage's checks, run as root inside the test machine by its init
# (scripts/test-kernel builds the machine). The real libhidserv.so, hidraw
# backend, tavrinexctl and tavrinex-vkbd run on the host side of one kernel;
# tavrinex-gadget plays the keyboard on the device side of dummy_hcd.
# Prints "PASS name" / "FAIL name: why" per check and "N passed, M failed".

T=/opt/tavrinex          # tavrinexctl, libhidserv.so, tavrinex-vkbd, test programs
R=/run/kstage            # gadget command FIFOs, acks, LED files
W=/tmp/kstage            # state files, command outputs
mkdir -p "$R" "$W" /run/user/0 && chmod 700 /run/user/0
export XDG_RUNTIME_DIR=/run/user/0 HOME=/root XDG_CONFIG_HOME=/root/.config XDG_DATA_HOME=/root/.local/share
# A program under test that dies of a fault prints its call stack
# ("crash-frame" lines, resolved by scripts/test-kernel on the host).
[ -e "$T/libcrash-trace.so" ] && export LD_PRELOAD="$T/libcrash-trace.so"
PASSED=0
FAILED=0
at() { cut -d' ' -f1 /proc/uptime; }
pass() { PASSED=$((PASSED + 1)); echo "PASS $1 [$(at) s]"; }
fail() { FAILED=$((FAILED + 1)); echo "FAIL $1: $2 [$(at) s]"; }
now_ms() { read -r up _ < /proc/uptime; echo "${up%.*}${up#*.}0"; }

# until SECONDS COMMAND...: true once the command succeeds, polling every 0.1 s.
until_ok() {
  limit=$(( $1 * 10 )); shift
  while [ "$limit" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1; limit=$((limit - 1))
  done
  return 1
}

# gadget NAME LAYOUT UDC: starts a gadget and waits until it is bound and
# its keyboard's hidraw nodes are known to udev.
gadget() {
  rm -f "$R/$1".*
  eval "UDC_$1=$3"
  case "$2" in split) eval "NODES_$1=4" ;; shared) eval "NODES_$1=3" ;; *) eval "NODES_$1=1" ;; esac
  # Not holding the probe's input open (fd 3), so that closing it ends the probe.
  "$T/tavrinex-gadget" "$1" "$2" "$3" "$W/$1.state" "$R" 2>>"$W/$1.log" 3>&- &
  eval "GADGET_$1=$!"
  eval "want=\$NODES_$1"
  until_ok 20 test -e "$R/$1.ready" &&
    until_ok 20 nodes_at_least "$1" "$want" && udevadm settle -t 10
}
# host_nodes NAME: the hidraw nodes the host made for the gadget's keyboard
# (the gadget on dummy_udc.N is a device on the host controller dummy_hcd.N).
host_nodes() {
  eval "udc=\$UDC_$1"
  ls -d /sys/devices/platform/dummy_hcd."${udc#dummy_udc.}"/usb*/*/*/0003:0C45:5004.*/hidraw/hidraw* 2>/dev/null | wc -l
}
nodes_at_least() { [ "$(host_nodes "$1")" -ge "$2" ]; }
no_nodes() { [ "$(host_nodes "$1")" -eq 0 ]; }
# gcmd NAME COMMAND: one gadget command, waited for; after plug and unplug
# also until the host has enumerated the keyboard (or let it go) and udevd
# has handled the events.
gcmd() {
  before=$(cat "$R/$1.ack" 2>/dev/null || echo 0)
  echo "$2" > "$R/$1.cmd"
  until_ok 10 sh -c "[ \"\$(cat '$R/$1.ack' 2>/dev/null || echo 0)\" -gt $before ]"
  eval "want=\$NODES_$1"
  case "$2" in
    plug) until_ok 20 nodes_at_least "$1" "$want" || echo "  | $1: host nodes $(host_nodes "$1") of $want after plug" ;;
    unplug) until_ok 20 no_nodes "$1" || echo "  | $1: host nodes left after unplug" ;;
  esac
  udevadm settle -t 10
}
ctl() { "$T/tavrinexctl" "$@"; }

# ---- 1. Same commands, same memory: virtual backend and hidraw gadget ----
# step ARGS...: one tavrinexctl command of the list; a failure is shown.
step() {
  if ! ctl $CTL_OPTS "$@" >>"$W/script.out" 2>&1; then
    echo "  tavrinexctl $CTL_OPTS $* failed:"; tail -3 "$W/script.out" | sed 's/^/  | /'; ok=1
  fi
}
run_script() {   # $1: label
  ok=0
  step info
  step backup "$W/$1-before.fwc"
  step key --profile 0 A key:B
  step key --profile 0 G1 mouse:right
  step key --profile 1 F1 media:3
  step key --profile 1 "Right Ctrl" function:2
  step key --profile 2 0x1E disable
  step key --profile 2 G2 key:Ctrl
  step macro add Greet --repeat 3 "H down 30, H up 30, I down 30, I up 0"
  step macro add Long "$LONG_MACRO"
  step macro add Longer --repeat 255 "$LONG_MACRO, $LONG_MACRO"
  step key --profile 1 G3 macro:Greet
  step key --profile 2 G4 macro:Long
  step key --profile 0 G5 macro:Longer
  step macro add Gone "A down 10, A up 10"
  step macro remove Gone
  # Macros of the most events a macro may hold, until the keyboard's macro
  # area is full and the next one is refused.
  i=1
  while [ $i -le 8 ] && ctl $CTL_OPTS macro add "Big$i" "$BIG_MACRO" >>"$W/script.out" 2>&1; do
    i=$((i + 1))
  done
  if [ $i -gt 8 ] || ! tail -1 "$W/script.out" | grep -q "do not fit"; then
    echo "  the macro area never filled up:"; tail -2 "$W/script.out" | sed 's/^/  | /'; ok=1
  fi
  step lighting --profile 1 effect 5
  step lighting --profile 1 brightness 3
  step lighting --profile 2 speed 1
  step lighting --profile 0 colour 12AB34
  step lighting report-rate 2
  step colours --profile 0 fill FF8000
  step colours --profile 2 key 10 0080FF
  step backup "$W/$1-max.fwc"
  step macro remove Big1
  step key --profile 0 A default
  step restore "$W/$1-before.fwc"
  step restore "$W/$1-max.fwc"
  step profile 2
  return $ok
}
BIG_MACRO=$(i=0; while [ $i -lt 999 ]; do printf 'J down 20, J up 20, '; i=$((i+1)); done; printf 'J down 20, J up 0')
LONG_MACRO=$(i=0; while [ $i -lt 60 ]; do printf 'K down 20, K up 20, '; i=$((i+1)); done; printf 'L down 10, L up 0')

check_same_memory() {
  rm -f "$W/virtual.state"
  export HIDSERV_VIRTUAL_STATE="$W/virtual.state" HIDSERV_VIRTUAL_LATENCY_US=0
  CTL_OPTS="--virtual" run_script virtual || { fail same-memory "a command failed on the virtual backend"; return; }
  env -u XDG_RUNTIME_DIR "$T/tavrinex-vkbd" dump all > "$W/virtual.dump"
  unset HIDSERV_VIRTUAL_STATE HIDSERV_VIRTUAL_LATENCY_US

  CTL_OPTS="" run_script hidraw || { fail same-memory "a command failed on the hidraw gadget"; return; }
  gcmd g1 store
  HIDSERV_VIRTUAL_STATE="$W/g1.state" env -u XDG_RUNTIME_DIR "$T/tavrinex-vkbd" dump all > "$W/gadget.dump"
  if [ ! -s "$W/virtual.dump" ]; then
    fail same-memory "no dump of the virtual keyboard"
  elif cmp -s "$W/virtual.dump" "$W/gadget.dump"; then
    pass "same-memory ($(wc -c < "$W/gadget.dump") bytes of dump, $(grep -c . "$W/gadget.dump") areas)"
  else
    diff "$W/virtual.dump" "$W/gadget.dump" | cut -c1-200 | head -8
    fail same-memory "the gadget's memory differs from the virtual keyboard's"
  fi
}

# ---- probe: a host on the library, events in $W/probe.out ----
probe_start() {
  rm -f "$W/probe.in" "$W/probe.out"; mkfifo "$W/probe.in"
  "$T/hidserv-probe" watch < "$W/probe.in" > "$W/probe.out" 2>>"$W/probe.err" &
  PROBE=$!
  exec 3>"$W/probe.in"
  until_ok 10 grep -q watching "$W/probe.out"
}
# The end of its input ends the probe, which ends the library (End) first.
probe_stop() {
  exec 3>&-
  if until_ok 5 sh -c "! kill -0 $PROBE 2>/dev/null"; then
    wait "$PROBE" 2>/dev/null
  else
    kill -9 "$PROBE"; fail library-end "the host on the library did not end within 5 s"
  fi
}
# seen N PATTERN: the probe printed at least N lines matching PATTERN.
seen() { [ "$(grep -c -- "$2" "$W/probe.out")" -ge "$1" ]; }

check_hotplug() {
  probe_start
  until_ok 5 sh -c "echo count >&3; sleep 0.2; grep -q 'control 1 consumer 1 led 1' '$W/probe.out'" ||
    { fail hotplug "the probe does not see one keyboard"; probe_stop; return; }
  ones=$(grep -c "count CTRL 1" "$W/probe.out")
  t0=$(now_ms)
  gcmd g1 unplug
  until_ok 10 seen 1 "count CTRL 0" || { fail hotplug "no count 0 after unplug"; probe_stop; return; }
  t1=$(now_ms)
  gcmd g1 plug
  until_ok 10 seen $((ones + 1)) "count CTRL 1" || { fail hotplug "no count 1 after replug"; probe_stop; return; }
  t2=$(now_ms)
  probe_stop
  order=$(grep "count CTRL" "$W/probe.out" | tail -2 | tr '\n' ' ')
  [ "$order" = "count CTRL 0 count CTRL 1 " ] || { fail hotplug "counts in the wrong order: $order"; return; }
  pass "hotplug (count 1 -> 0 in $((t1 - t0)) ms, -> 1 in $((t2 - t1)) ms, through udevd)"

  # A long write (replies 50 ms apart) cut by an unplug and a replug.
  gcmd g1 "latency 50000"
  ctl restore "$W/hidraw-max.fwc" > "$W/long.out" 2>&1 3>&- &
  pid=$!
  sleep 1.5
  tu=$(now_ms)
  gcmd g1 unplug
  sleep 0.5
  gcmd g1 plug
  until_ok 20 sh -c "! kill -0 $pid 2>/dev/null"
  t1=$(now_ms)
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"; fail replug-during-write "the write still runs 20 s after the replug"
  else
    wait "$pid"; rc=$?
    # The transport gives up after three attempts of a second each; the
    # kernel and udevd take their time to let the node go. Exit 1 names the
    # failed step; exit 3 says the keyboard was gone when it failed.
    if { [ "$rc" = 1 ] || [ "$rc" = 3 ]; } && [ $((t1 - tu)) -gt 10000 ]; then
      fail replug-during-write "exit $rc, but only $((t1 - tu)) ms after the unplug (over 10 s)"
    elif [ "$rc" = 1 ] || [ "$rc" = 3 ]; then
      pass "replug-during-write (exit $rc $((t1 - tu)) ms after the unplug: $(tail -1 "$W/long.out"))"
    else
      fail replug-during-write "exit $rc, expected 1 or 3: $(grep -v '^crash-frame' "$W/long.out" | tail -2 | tr '\n' ' ')"
      grep '^crash-' "$W/long.out"
    fi
  fi
  gcmd g1 "latency 0"
  ctl info > /dev/null 2>&1 && pass "after-replug (the keyboard answers again)" ||
    fail after-replug "tavrinexctl info fails after the replug"
}

# bank_and_led GADGET LAYOUT LED: the bank and lighting keys' consumer reports
# reach the consumer subscription; the LED write reaches the gadget.
bank_and_led() {
  for key in "bank 02ff" "lighting 0401"; do
    set -- "$1" "$2" "$3" $key
    n=$(grep -c "consumer $5" "$W/probe.out")
    gcmd "$1" "$4"
    if until_ok 5 seen $((n + 1)) "consumer $5"; then pass "$4-key-$2"; else fail "$4-key-$2" "no consumer $5"; fi
  done
  echo "led $3" >&3
  if until_ok 5 grep -q "05$3" "$R/$1.led"; then pass "led-write-$2"; else fail "led-write-$2" "the gadget got '$(cat "$R/$1.led" 2>/dev/null)'"; fi
}
counts_are() { echo count >&3; sleep 0.3; tail -1 "$W/probe.out" | grep -q "^control $1 consumer $1 led $1\$"; }

check_routing() {
  probe_start
  # One keyboard, four interfaces: counted once.
  if until_ok 5 counts_are 1; then pass "split-layout-counts-once"; else fail split-layout-counts-once "$(grep '^control' "$W/probe.out" | tail -1)"; fi
  bank_and_led g1 split 01
  # The same keyboard with control and consumer on one interface.
  n=$(grep -c "count CTRL 1" "$W/probe.out")
  gcmd g1 quit
  until_ok 10 no_nodes g1 && until_ok 10 seen 1 "count CTRL 0"
  gadget g1 shared dummy_udc.0
  until_ok 10 seen $((n + 1)) "count CTRL 1"
  if until_ok 5 counts_are 1; then pass "shared-layout-counts-once"; else fail shared-layout-counts-once "$(grep '^control' "$W/probe.out" | tail -1)"; fi
  bank_and_led g1 shared 02
  # A second keyboard, all three collections on one interface.
  gadget g2 single dummy_udc.1
  if until_ok 10 seen 1 "count CTRL 2"; then pass "second-keyboard-arrives"; else fail second-keyboard-arrives "no count 2"; fi
  if until_ok 5 counts_are 2; then pass "two-keyboards-count-2"; else fail two-keyboards-count-2 "$(grep '^control' "$W/probe.out" | tail -1)"; fi
  rm -f "$R/g1.led"
  bank_and_led g2 single 03
  if until_ok 5 grep -q 0503 "$R/g1.led"; then pass "led-write-reaches-both"; else fail led-write-reaches-both "g1 got '$(cat "$R/g1.led" 2>/dev/null)'"; fi
  ctl info > "$W/two.out" 2>&1
  grep -Eq "^keyboards +2\$" "$W/two.out" && pass "tavrinexctl-two-keyboards" ||
    fail tavrinexctl-two-keyboards "$(head -2 "$W/two.out" | tr '\n' ' ')"
  gcmd g2 quit
  if until_ok 10 counts_are 1; then pass "second-keyboard-leaves"; else fail second-keyboard-leaves "$(grep '^control' "$W/probe.out" | tail -1)"; fi
  probe_stop
}

# as_tester COMMAND: runs the command line as the unprivileged user tester.
as_tester() {
  su -s /bin/sh tester -c "env HOME=/home/tester XDG_RUNTIME_DIR=/run/user/1000 \
    XDG_CONFIG_HOME=/home/tester/.config XDG_DATA_HOME=/home/tester/.local/share $1"
}
# named_node FILE: the file names one of the keyboard's nodes.
named_node() { for n in $nodes; do grep -q "$n" "$1" && return 0; done; return 1; }

check_permission() {
  nodes=$(for d in /sys/class/hidraw/hidraw*; do
            grep -qi "HID_ID=0003:00000C45:00005004" "$d/device/uevent" && echo "/dev/${d##*/}"; done)
  first=$(echo "$nodes" | head -1)
  modes=$(for n in $nodes; do stat -c '%U:%G %a' "$n"; done | sort -u | tr '\n' ' ')
  mkdir -p /run/user/1000 && chown 1000:1000 /run/user/1000 && chmod 700 /run/user/1000
  as_tester "$T/tavrinexctl info" > "$W/perm.out" 2>&1
  rc=$?
  # Told once for the keyboard (not once per interface), with the node, the
  # rule to install and how to apply it, and its own exit code; not
  # contradicted by a "no keyboard attached".
  if [ "$(grep -c "^hidserv: the keyboard is at .* may not open it" "$W/perm.out")" = 1 ] && grep -q "70-tavrinex.rules" "$W/perm.out" &&
     grep -q "may not open /dev/hidraw[0-9]* (permission denied)" "$W/perm.out" && named_node "$W/perm.out" &&
     grep -q "udevadm trigger" "$W/perm.out" && ! grep -q "no keyboard attached" "$W/perm.out" && [ "$rc" = 5 ]; then
    pass "no-permission-told (nodes $modes; exit $rc: $(tr '\n' ' ' < "$W/perm.out" | cut -c1-220))"
  else
    fail no-permission-told "nodes $modes, exit $rc (expected 5): $(tr '\n' ' ' < "$W/perm.out" | cut -c1-300)"
  fi
  as_tester "$T/tavrinexctl --json info" > "$W/perm.json" 2>/dev/null
  rc=$?
  if [ "$rc" = 5 ] && grep -q '"node":"/dev/hidraw[0-9]*"' "$W/perm.json" && named_node "$W/perm.json" &&
     grep -q '"errno":13' "$W/perm.json"; then
    pass "no-permission-json ($(cut -c1-160 "$W/perm.json"))"
  else
    fail no-permission-json "exit $rc: $(cut -c1-300 "$W/perm.json")"
  fi

  # A program that runs while the rule is installed and applied with
  # `udevadm trigger` (a change event, no replug) reaches the keyboard.
  rm -f "$W/tprobe.in" "$W/tprobe.out"; mkfifo "$W/tprobe.in"
  as_tester "$T/hidserv-probe watch" < "$W/tprobe.in" > "$W/tprobe.out" 2>>"$W/probe.err" &
  tprobe=$!
  exec 4>"$W/tprobe.in"
  until_ok 10 grep -q watching "$W/tprobe.out"
  echo access >&4
  if until_ok 5 grep -q "^access 13 /dev/hidraw" "$W/tprobe.out"; then
    echo 'SUBSYSTEM=="hidraw", ATTRS{idVendor}=="0c45", ATTRS{idProduct}=="5004", MODE="0666"' \
      > /etc/udev/rules.d/71-kstage-open.rules
    for n in $nodes; do chmod 666 "$n"; done
    udevadm control --reload
    udevadm trigger --action=change --subsystem-match=hidraw
    udevadm settle -t 10
    if until_ok 10 grep -q "^count CTRL 1" "$W/tprobe.out"; then
      echo access >&4
      if until_ok 5 grep -q "^access 0" "$W/tprobe.out"; then
        pass "permission-granted-while-running (count 1 after udevadm trigger, no replug)"
      else
        fail permission-granted-while-running "still refused: $(grep access "$W/tprobe.out" | tail -1)"
      fi
    else
      fail permission-granted-while-running "no count 1 after udevadm trigger: $(tr '\n' ' ' < "$W/tprobe.out" | cut -c1-200)"
    fi
  else
    fail permission-granted-while-running "the refused node was not named: $(tr '\n' ' ' < "$W/tprobe.out" | cut -c1-200)"
  fi
  exec 4>&-
  until_ok 5 sh -c "! kill -0 $tprobe 2>/dev/null" || kill -9 "$tprobe"
  wait "$tprobe" 2>/dev/null
  as_tester "$T/tavrinexctl info" > "$W/perm2.out" 2>&1
  rc=$?
  if [ "$rc" = 0 ] && grep -Eq "^keyboards +1\$" "$W/perm2.out"; then
    pass "permission-granted-tavrinexctl (nodes $(for n in $nodes; do stat -c '%a' "$n"; done | sort -u | tr '\n' ' '))"
  else
    fail permission-granted-tavrinexctl "exit $rc: $(tr '\n' ' ' < "$W/perm2.out" | cut -c1-300)"
  fi
  if [ -n "$first" ] && udevadm info "$first" | grep -q "uaccess"; then
    pass "udev-uaccess-tag ($first: $(udevadm info "$first" | grep uaccess | tr '\n' ' '); logind, which turns the tag into an ACL, is not in this machine)"
  else
    fail udev-uaccess-tag "$(udevadm info "$first" 2>&1 | tr '\n' ' ' | cut -c1-300)"
  fi
}

echo "  guest kernel $(uname -r), gadget controllers: $(ls /sys/class/udc | tr '\n' ' ')"
if gadget g1 split dummy_udc.0 && until_ok 10 sh -c "ls /sys/class/hidraw | grep -q hidraw"; then
  pass "gadget-enumerated ($(ls /sys/class/hidraw | wc -l) hidraw nodes: $(for d in /sys/class/hidraw/*; do readlink -f "$d" | sed 's|.*/dummy_hcd|dummy_hcd|; s|/hidraw/.*||'; done | tr '\n' ' '))"
  check_same_memory
  check_hotplug
  check_routing
  check_permission
else
  fail gadget-enumerated "$(cat "$W/g1.log" 2>/dev/null | tail -3)"
fi
if [ "$FAILED" != 0 ]; then
  for f in "$W"/g1.log "$W"/g2.log "$W"/probe.out "$W"/probe.err "$W"/script.out; do
    [ -s "$f" ] && { echo "-- ${f##*/}:"; tail -8 "$f" | sed 's/^/  | /'; }
  done
  echo "-- hidraw nodes:"; ls -l /sys/class/hidraw | sed 's/.*devices/  | /'
  echo "-- kernel:"; dmesg | tail -15 | sed 's/^/  | /'
fi
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" = 0 ] && [ "$PASSED" -gt 0 ]
