#!/usr/bin/env bash
# The fuzz targets leave nothing in the temporary folders: a replay removes
# the folder it made when it ends, and the folder of a run that was killed
# (or found a crash, which ends without exit) goes with the next run, while
# that of a run still going stays. Runs in a mount namespace of its own with
# empty /tmp and /dev/shm, so that other runs on the machine do not show;
# skipped where no such namespace can be made.
#   $1  the folder of the fuzz targets (build/fuzz)
#   $2  the committed corpus (fuzz/corpus)
set -euo pipefail
fuzz="$1"
corpus="$2"
if [[ -z "${TAVRINEX_OWN_MOUNTS:-}" ]]; then
  if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "skipped: no mount namespace can be made here"
    exit 77
  fi
  exec env TAVRINEX_OWN_MOUNTS=1 unshare --user --map-root-user --mount bash "$0" "$@"
fi
# The build (a clone in /tmp, say) may lie under what is covered next: the
# targets and the corpus are reached through descriptors opened before.
exec 3<"$fuzz" 4<"$corpus"
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /dev/shm
fuzz="/proc/$$/fd/3"
corpus="/proc/$$/fd/4"
unset TMPDIR

left() { find /tmp /dev/shm -mindepth 1 -maxdepth 1 -name 'tavrinex-*' | sort; }
fail() {
  echo "FAIL: $*"
  exit 1
}

# Every target that writes files, each replaying its corpus.
for target in device_session_fuzz key_store_fuzz language_texts_fuzz user_colour_fuzz \
  virtual_control_fuzz; do
  "$fuzz/$target" "$corpus/$target" >/dev/null
  [[ -z "$(left)" ]] || fail "$target left $(left)"
done

# A folder of a process that is gone, one of a process still running (this
# shell), and a like-named folder of no fuzz run.
sleep 0 &
gone=$!
wait "$gone"
mkdir -p "/tmp/tavrinex-fuzz-$gone-AbCdEf/session" "/tmp/tavrinex-fuzz-$$-GhIjKl" \
  /tmp/tavrinex-fuzz-notapid-MnOpQr
touch "/tmp/tavrinex-fuzz-$gone-AbCdEf/session/Profile.ini"
"$fuzz/device_session_fuzz" "$corpus/device_session_fuzz" >/dev/null
[[ ! -e "/tmp/tavrinex-fuzz-$gone-AbCdEf" ]] || fail "the folder of a run that is gone stayed"
[[ -d "/tmp/tavrinex-fuzz-$$-GhIjKl" ]] || fail "the folder of a running process was removed"
[[ -d /tmp/tavrinex-fuzz-notapid-MnOpQr ]] || fail "a folder of no fuzz run was removed"
echo "ok"
