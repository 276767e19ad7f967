# Sourced by the scripts that run the build's phases. `phase NAME COMMAND…`
# runs the command and, when TUNDREL_PHASES names a file, appends the phase's
# name and wall time in seconds to it, so that .ci/run can show where its time
# went. The command's status is the phase's.
phase() {
  local name=$1 start status=0
  shift
  start=$(date +%s%N)
  "$@" || status=$?
  if [ -n "${TUNDREL_PHASES:-}" ]; then
    printf '%s\t%d\n' "$name" $((($(date +%s%N) - start) / 1000000000)) >>"$TUNDREL_PHASES"
  fi
  return $status
}
