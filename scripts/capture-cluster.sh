#!/usr/bin/env bash
# Captures the presentation on several machines at once: the frames are cut into segments
# (vexa-capture --segment K/N), GNU parallel hands them to the hosts over ssh as hosts become
# free, each host sends its segment back, and this machine joins them with the soundtrack
# (vexa-capture --join). The video is the same as a capture made here alone.
#
#   vexa-capture-cluster --hosts HOST1,HOST2,... -o OUT.mp4 [OPTIONS] [-- CAPTURE OPTIONS]
#   (installed under that name; scripts/capture-cluster.sh in the source tree)
#
#   --hosts H1,H2,...   ssh destinations (user@host, or names from ~/.ssh/config)
#   -o FILE             the video to write here (.mp4, .mkv or .mov)
#   --program PATH      vexa-capture on the hosts (default: the path of this machine's:
#                       $VEXA_CAPTURE, the one beside this program, or build/bin/vexa-capture;
#                       which suits hosts that share this machine's layout or file system)
#   --segments N        how many segments (default: 2 per host, at most one per 2 s chunk)
#   --ssh COMMAND       the ssh command with its options (default: ssh)
#   --size, --fps, --from, --to, ...
#                       the capture's settings, as for vexa-capture (default size 640x360):
#                       whatever `vexa-capture --print-settings` lists, handed on to every host
#   CAPTURE OPTIONS     other options of vexa-capture for every host (e.g. --jobs)
#
# Every host needs ffmpeg and a vexa-capture built from the same commit as this machine's
# (compared with `vexa-capture --version`); a host without it, or with another version, is
# named and nothing is captured. Hosts log in without a password (ssh keys, BatchMode).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
usage() { sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; }
fail() { echo "capture-cluster: $1" >&2; exit "${2:-1}"; }
# A count given to this script, checked before any arithmetic sees it.
count() { [[ "$2" =~ ^[0-9]{1,6}$ ]] || fail "$1: '$2' is not a number" 2; echo $((10#$2)); }

# This machine's vexa-capture: VEXA_CAPTURE, else the one beside this script where it is
# installed (as vexa-capture-cluster), else the build's.
if [[ -n "${VEXA_CAPTURE:-}" ]]; then
  local_capture=$VEXA_CAPTURE
elif [[ -x "$(dirname "$0")/vexa-capture" ]]; then
  local_capture=$(cd "$(dirname "$0")" && pwd)/vexa-capture
else
  local_capture=$here/build/bin/vexa-capture
fi
need_capture() { [[ -x "$local_capture" ]] || fail "$local_capture is missing: build it first (cmake --build build)"; }
# Whether $1 is one of the capture's settings (one value each), as vexa-capture lists them.
settings=""
is_setting() {
  [[ -n "$settings" ]] || { need_capture; settings=$("$local_capture" --print-settings); }
  grep -qxF -e "$1" <<<"$settings"
}
hosts="" output="" program="$local_capture" segments="" ssh_command="ssh"
capture=()
while (($#)); do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --hosts) hosts=${2:?}; shift 2 ;;
    -o|--output) output=${2:?}; shift 2 ;;
    --program) program=${2:?}; shift 2 ;;
    --segments) segments=$(count --segments "${2:?}") || exit; shift 2 ;;
    --ssh) ssh_command=${2:?}; shift 2 ;;
    --) shift; capture+=("$@"); break ;;
    -*) is_setting "$1" || fail "unknown option $1 (see --help)" 2; capture+=("$1" "${2:?}"); shift 2 ;;
    *) fail "unknown argument $1 (see --help)" 2 ;;
  esac
done
[[ -n "$hosts" ]] || fail "give the hosts: --hosts HOST1,HOST2 (see --help)" 2
[[ -n "$output" ]] || fail "give the output: -o FILE (see --help)" 2
need_capture
[[ " ${capture[*]} " == *" --size "* ]] || capture+=(--size 640x360)
IFS=, read -r -a host_list <<<"$hosts"
((${#host_list[@]} > 0)) || fail "give the hosts: --hosts HOST1,HOST2 (see --help)" 2
host_pattern='^[][A-Za-z0-9_.@:%/+][][A-Za-z0-9_.@:%/+-]*$'
for host in "${host_list[@]}"; do
  # An ssh destination, not an option of ssh nor text for the shells and tools it passes.
  [[ "$host" =~ $host_pattern ]] ||
    fail "--hosts: '$host' is not a host name (user@host, or a name from ~/.ssh/config)" 2
done

# The frames and 2 s chunks of the range, as vexa-capture cuts them; it checks the options.
schedule=$("$local_capture" --print-schedule "${capture[@]}" 2>&1) || fail "${schedule#vexa-capture: }" 2
read -r frames chunks <<<"$schedule"
frames=$(count "the frame count" "$frames") chunks=$(count "the chunk count" "$chunks")
[[ -n "$segments" ]] || segments=$(( 2 * ${#host_list[@]} ))
((segments > 0)) || fail "--segments: give at least 1" 2
((segments <= chunks)) || segments=$chunks

command -v parallel >/dev/null || fail "GNU parallel is missing (Debian package parallel)"

work=$(mktemp -d "${TMPDIR:-/tmp}/vexa-cluster-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The long steps (ssh, parallel, the join) run in the background while this shell waits, so
# that SIGINT and SIGTERM reach it at once, whoever sends them: the step is stopped, the
# work folder removed, and the exit code is 130 / 143.
step=""
stop() {
  trap - INT TERM
  [[ -z "$step" ]] || { kill -TERM "$step" 2>/dev/null; wait "$step" 2>/dev/null || true; }
  exit $((128 + $1))
}
trap 'stop 2' INT
trap 'stop 15' TERM
in_step() {  # COMMAND...: its exit code, the shell waiting for it interruptibly
  "$@" <&0 & step=$!  # (a background command keeps its standard input only when told so)
  local rc=0
  wait "$step" || rc=$?
  step=""
  return "$rc"
}

# The same commit everywhere: the version line names it.
read -r -a ssh <<<"$ssh_command"
ssh+=(-o BatchMode=yes)
wanted=$("$local_capture" --version)
for host in "${host_list[@]}"; do
  rc=0
  in_step "${ssh[@]}" -- "$host" "$(printf '%q' "$program") --version" </dev/null >"$work/version" 2>&1 || rc=$?
  got=$(cat "$work/version")
  case $rc in
    0) ;;
    126|127) fail "$host has no $program (build Vexa there, or give --program PATH)" ;;
    255) fail "cannot reach $host over ssh: $got" ;;
    *) fail "$program --version fails on $host: $got" ;;
  esac
  [[ "$got" == "$wanted" ]] ||
    fail "$host runs '$got', this machine '$wanted': build the same commit on every host"
done

printf '%s\n' "${host_list[@]}" >"$work/hosts"
remote_options=$(printf ' %q' "${capture[@]}")
echo "capture-cluster: ${#host_list[@]} host(s), $segments segment(s) of $frames frames ($wanted)"

# Job K of N runs on host number {%} (parallel's slot, one job per host at a time); the
# remote command writes its segment to a temporary file there and sends it back on stdout.
export VEXA_CLUSTER_WORK="$work" VEXA_CLUSTER_PROGRAM="$program" VEXA_CLUSTER_OPTIONS="$remote_options"
export VEXA_CLUSTER_SSH="${ssh[*]}" VEXA_CLUSTER_SEGMENTS="$segments"
run_segment() {
  local slot=$1 k=$2 host
  host=$(sed -n "${slot}p" "$VEXA_CLUSTER_WORK/hosts")
  local remote="d=\$(mktemp -d) && trap 'rm -rf \"\$d\"' EXIT && $(printf '%q' "$VEXA_CLUSTER_PROGRAM") --segment $k/$VEXA_CLUSTER_SEGMENTS$VEXA_CLUSTER_OPTIONS -o \"\$d/part.mkv\" >&2 && cat \"\$d/part.mkv\""
  echo "segment $k/$VEXA_CLUSTER_SEGMENTS on $host" >&2
  # shellcheck disable=SC2086
  $VEXA_CLUSTER_SSH -- "$host" "$remote" 2> >(while IFS= read -r line; do printf '[%s %s] %s\n' "$host" "$k" "$line"; done >&2) \
    >"$VEXA_CLUSTER_WORK/part-$k.mkv"
}
export -f run_segment
seq 1 "$segments" >"$work/segments"
in_step parallel --jobs "${#host_list[@]}" --halt now,fail=1 --line-buffer run_segment '{%}' '{}' <"$work/segments" ||
  fail "a segment failed (see the messages above); nothing was written"

parts=()
for ((k = 1; k <= segments; k++)); do parts+=("$work/part-$k.mkv"); done
in_step "$local_capture" --join "${parts[@]}" -o "$output" "${capture[@]}"
echo "capture-cluster: wrote $(realpath -m "$output")"
