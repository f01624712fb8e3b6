# Sourced by the scripts that build. Functions:
#   ninja_progress               filter: Ninja's "[N/M] ..." lines become one "  build P%" line
#                                per tenth of the steps; other lines pass
#   logged_build LOG COMMAND...  runs COMMAND with all its output in LOG and only the progress
#                                lines on stderr; when it fails, the log's last lines follow
ninja_progress() {
  awk -F'[][/]' '/^\[[0-9]+\/[0-9]+\]/ { p = int(100 * $2 / $3 / 10) * 10; if (p != last) { print "  build " p "%"; last = p; fflush() } next } { print; fflush() }'
}
logged_build() {
  local - log=$1 status=0; shift
  set -o pipefail
  mkdir -p "$(dirname "$log")"
  # With pipefail the pipeline's status is the command's: the filters always succeed.
  "$@" 2>&1 | tee "$log" | ninja_progress | awk '/^  build / { print; fflush() }' >&2 || status=$?
  if ((status)); then
    echo "$(basename "$0"): '$*' failed (exit $status); the last lines of $log:" >&2
    tail -n 25 "$log" >&2
  fi
  return "$status"
}
