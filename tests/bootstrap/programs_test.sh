#!/usr/bin/env bash
# Every program the scripts and the tests start comes from a package that
# scripts/bootstrap installs, so a fresh Debian 12 machine runs them all.
#
# The table below names the programs, each with the bootstrap list that must
# bring it: `run` (scripts/run) or `test` (scripts/test and the scripts
# beside it). A program passes when the package dpkg names as its owner is
# in that list, is pulled in by one in it (Depends and Pre-Depends, as
# installed here), or is in every Debian root (Essential, or priority
# required). A scan of the scripts and the test sources then finds the
# programs they start; each that is installed here and is not in every root
# must stand in the table, so a new call cannot slip past it.
#
#   programs_test.sh SOURCE_DIR
set -uo pipefail
source_dir="${1:?usage: programs_test.sh SOURCE_DIR}"
cd "$source_dir" || exit 2
PATH="$PATH:/usr/sbin:/sbin"

# program   list  (what starts it)
table=(
  "cmake run"                  # every script
  "ninja run"                  # the build (cmake -G Ninja)
  "c++ run"                    # the build
  "xvfb-run run"               # scripts/run without a display
  "Xvfb run"                   # xvfb-run, the X11 window tests, bench
  "xauth run"                  # xvfb-run
  "help2man run"               # the man pages (packaging/CMakeLists.txt)
  "gzip run"                   # the man pages
  "ctest test"                 # scripts/test
  "clang test"                 # scripts/fuzz
  "clang++ test"               # scripts/fuzz
  "dbus-daemon test"           # private session buses of the bus and tray tests
  "gdbus test"                 # tests/cli: asks the private bus for the program's peer
  "xdotool test"               # real pointer and key input on Xvfb
  "trayer test"                # the XEmbed tray host
  "weston test"                # the Wayland stage
  "weston-screenshooter test"  # the Wayland stage's pictures
  "sway test"                  # the Wayland stage's real input
  "swaymsg test"               # the Wayland stage
  "grim test"                  # the Wayland stage's pictures under sway
  "setpriv test"               # sway as nobody under root
  "wayland-scanner test"       # the virtual input client's protocol code
  "dpkg-deb test"              # scripts/package
  "dpkg-shlibdeps test"        # scripts/package
  "cpack test"                 # scripts/package
  "lintian test"               # scripts/test-install
  "file test"                  # scripts/test-install: the picture's size
  "desktop-file-validate test" # scripts/test-install
  "appstreamcli test"          # scripts/test-install
  "udevadm test"               # scripts/test-install, the kernel stage
  "qemu-system-x86_64 test"    # the kernel stage
  "busybox test"               # the kernel stage's machine
  "systemd-udevd test"         # the kernel stage's machine
  "cpio test"                  # the kernel stage's initramfs
  "depmod test"                # the kernel stage: the downloaded modules
  "apt-get test"               # the kernel stage: downloads the kernel
  "apt-cache test"             # the kernel stage: which kernel
  "addr2line test"             # the kernel stage: a crashed program's frames
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Where a program is: on PATH, or udev's daemon in its own folder.
locate() {
  command -v "$1" 2>/dev/null && return 0
  local folder
  for folder in /lib/systemd /usr/lib/systemd; do
    [[ -x "$folder/$1" ]] && { echo "$folder/$1"; return 0; }
  done
  return 1
}

# The packages that own files, through links and the merged /usr: one
# look through dpkg's file lists for all of them (dpkg -S takes a second a
# call). Prints "path package" for each path that a package owns.
owners() {
  local path real candidates=()
  declare -A asked=()
  for path in "$@"; do
    real=$(readlink -f "$path")
    for p in "$path" "$real"; do
      candidates+=("$p")
      case "$p" in
        /usr/*) candidates+=("${p#/usr}") ;;
        *) candidates+=("/usr$p") ;;
      esac
      # (several programs can be one file: systemd-udevd is udevadm)
      for file in "$p" "${p#/usr}" "/usr$p"; do asked["$file"]+=" $path"; done
    done
  done
  printf '%s\n' "${candidates[@]}" | sort -u >"$work/candidates"
  grep -HxF -f "$work/candidates" /var/lib/dpkg/info/*.list 2>/dev/null |
    sed -E 's|^/var/lib/dpkg/info/([^:]+)(:[a-z0-9]+)?\.list:|\1 |' |
    while read -r package file; do
      for path in ${asked[$file]}; do echo "$path $package"; done
    done | sort -u -k1,1
}

# In every Debian root: Essential, or priority required.
in_every_root() {
  local fields
  fields=$(dpkg-query -W -f='${Essential} ${Priority}' "$1" 2>/dev/null) || return 1
  [[ "$fields" == yes* || "$fields" == *" required" ]]
}

# The installed packages a list pulls in: Depends and Pre-Depends, an
# alternative by whichever of its choices is installed, a virtual package
# by the installed packages that provide it.
closure() {
  dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\n' 2>/dev/null |
    awk -F'\t' -v roots="$1" '
      function strip(s) { gsub(/\([^)]*\)/, "", s); gsub(/:[a-z0-9]+/, "", s); gsub(/[ \t]/, "", s); return s }
      $1 ~ /^ii/ {
        installed[$2] = 1
        deps[$2] = $4
        n = split($3, provided, ",")
        for (i = 1; i <= n; i++) { v = strip(provided[i]); if (v != "") providers[v] = providers[v] " " $2 }
      }
      END {
        n = split(roots, queue, " ")
        for (i = 1; i <= n; i++) seen[queue[i]] = 1
        head = 1
        while (head <= n) {
          p = queue[head++]
          m = split(deps[p], clauses, ",")
          for (c = 1; c <= m; c++) {
            k = split(clauses[c], choices, "|")
            for (j = 1; j <= k; j++) {
              name = strip(choices[j])
              if (name == "") continue
              targets = installed[name] ? name : providers[name]
              t = split(targets, each, " ")
              for (e = 1; e <= t; e++) if (!(each[e] in seen)) { seen[each[e]] = 1; queue[++n] = each[e] }
            }
          }
        }
        for (p in seen) print p
      }'
}

declare -A allowed=()
for list in run test; do
  mapfile -t listed < <(scripts/bootstrap --dry-run "$list")
  if [[ ${#listed[@]} -eq 0 ]]; then
    fail "scripts/bootstrap --dry-run $list printed no packages"
    continue
  fi
  while read -r p; do allowed["$list:$p"]=1; done < <(closure "${listed[*]}")
  # A listed package that is not installed here still counts as listed.
  for p in "${listed[@]}"; do allowed["$list:$p"]=1; done
done

# The table: each program installed, from a package its list brings.
declare -A tabled=() where=() owner_of=()
for row in "${table[@]}"; do
  read -r program list <<<"$row"
  tabled[$program]=$list
  where[$program]=$(locate "$program") ||
    fail "$program is not installed: add the package that has it to scripts/bootstrap's $list list"
done
paths=()
for program in "${!where[@]}"; do [[ -n "${where[$program]}" ]] && paths+=("${where[$program]}"); done
while read -r path package; do owner_of[$path]=$package; done < <(owners "${paths[@]}")
for row in "${table[@]}"; do
  read -r program list <<<"$row"
  path=${where[$program]}
  [[ -n "$path" ]] || continue
  package=${owner_of[$path]:-}
  if [[ -z "$package" ]]; then
    fail "$program ($path) belongs to no Debian package: a fresh machine does not have it"
  elif [[ -n "${allowed[$list:$package]:-}" ]] || in_every_root "$package"; then
    echo "ok: $program from $package ($list)"
  else
    fail "$program comes from $package, which scripts/bootstrap's $list list does not install"
  fi
done

# The scan: programs the scripts and the test sources start.
shell_files=(scripts/* .ci/run)
while IFS= read -r f; do
  # The kernel stage's checks run inside its machine, on busybox.
  [[ "$f" == tests/kernel/checks.sh ]] || shell_files+=("$f")
done < <(find tests -name '*.sh' | sort)

# First words of the commands of shell scripts: at the start of a line and
# after | && || ; ( $( and `, past assignments and words that start another
# command (exec, command -v, sudo, env, xvfb-run and its options, …).
shell_commands() {
  local f
  for f in "$@"; do
    # Heredoc bodies are text for another program (the kernel stage's init
    # runs in its machine); quoted text without $( or ` is no command.
    # Nor are the words of an array (the package lists of scripts/bootstrap).
    awk '
      stop != "" { if ($0 == stop) stop = ""; next }
      inarray { if ($0 ~ /^[ \t]*\)/) inarray = 0; next }
      /^[ \t]*[A-Za-z_][A-Za-z0-9_]*\+?=\([^)]*$/ { inarray = 1; next }
      { gsub(/[A-Za-z_][A-Za-z0-9_]*\+?=\([^)]*\)/, "") }
      match($0, /<<-?[ ]*[\x27"]?[A-Za-z_]+/) {
        stop = substr($0, RSTART, RLENGTH); gsub(/^<<-?[ ]*[\x27"]?/, "", stop)
      }
      { print }' "$f" |
      sed -e 's/^[[:space:]]*#.*$//' -e 's/[[:space:]]#.*$//' |
      sed -E "s/'[^']*'/''/g" |
      sed -E 's/"([^"$`\\]|\$[^("])*"/""/g' |
      sed -e 's/\$(/\n/g; s/`/\n/g; s/&&/\n/g; s/||/\n/g; s/|/\n/g; s/;/\n/g; s/(/\n/g' |
      sed -E 's/^[[:space:]]*//; :a; s/^(if|then|do|else|elif|while|until|exec|command( -v)?|!|time|sudo|\$SUDO|"\$\{SUDO\[@\]\}"|env|nice|timeout( -[a-z]+)* [0-9"${}A-Z_:-]+|xvfb-run( -[a-z]+)*( -s "[^"]*")?|[A-Za-z_][A-Za-z0-9_]*=("[^"]*"|[^ ]*))[[:space:]]+//; ta' |
      grep -oE '^[A-Za-z][A-Za-z0-9_.+-]*' | sed "s|^|$f |"
  done
}

# Programs the C++ test sources start: the first word of an argument vector
# ({"xdotool", …}), of a command line given to popen, system or sh -c, and
# the names asked of onPath.
cxx_commands() {
  local f
  for f in "$@"; do
    tr '\n' ' ' <"$f" |
      grep -oE '\{ *"[A-Za-z][A-Za-z0-9_.+-]*"|onPath\("[A-Za-z][A-Za-z0-9_.+-]*"\)|(popen|system)\( *"[A-Za-z][A-Za-z0-9_.+-]*|"-c", *"[A-Za-z][A-Za-z0-9_.+-]*' |
      grep -oE '"[A-Za-z][A-Za-z0-9_.+-]*' | tr -d '"' | sed "s|^|$f |"
  done
}

# Programs the build looks for or runs itself.
cmake_commands() {
  grep -HoE 'find_program\([A-Z_]+ +[A-Za-z][A-Za-z0-9_.+-]*|COMMAND +[A-Za-z][A-Za-z0-9_.+-]*' "$@" |
    sed -E 's/:(find_program\([A-Z_]+|COMMAND) +/ /'
}

mapfile -t cxx_files < <(find tests bench -name '*.cpp' -o -name '*.h' | sort)
mapfile -t cmake_files < <(find . -name CMakeLists.txt -not -path './build*' | sort)
# Each program found that is installed here (not a word that only looks
# like one, nor one of ours) and is not in every root must be in the table.
declare -A found=() found_in=()
while read -r file program; do
  [[ -n "${tabled[$program]:-}" || -n "${found[$program]:-}" ]] && continue
  path=$(locate "$program") || continue
  [[ "$path" == /* ]] || continue # a shell builtin or function
  found[$program]=$path
  found_in[$program]=$file
done < <(
  shell_commands "${shell_files[@]}"
  cxx_commands "${cxx_files[@]}"
  cmake_commands "${cmake_files[@]}"
)
if [[ ${#found[@]} -gt 0 ]]; then
  while read -r path package; do owner_of[$path]=$package; done < <(owners "${found[@]}")
fi
for program in "${!found[@]}"; do
  package=${owner_of[${found[$program]}]:-}
  [[ -n "$package" ]] || continue # nothing a package brings: ours, or this machine's own
  in_every_root "$package" && continue
  fail "${found_in[$program]} starts $program (from $package), which the table of this test does not name"
done

echo "programs: ${#table[@]} in the table, $failures failures"
[[ $failures -eq 0 ]]
