#!/usr/bin/env bash
# scripts/capture-cluster.sh given hostile or wrong options: each is refused with exit 2 and
# a message before anything is run or contacted, and a value that is shell code runs nothing.
# A stand-in ssh then checks that a host is always passed after "--" (never as an option),
# and that a signal while the segments render ends the script at once.
#   cluster_options_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
src=$1 bin=$2
export VEXA_CAPTURE="$bin/vexa-capture"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# The stand-in ssh notes each call; it answers a --version request as the local program does
# and fails anything else.
cat >"$dir/ssh" <<SH
#!/usr/bin/env bash
printf '%s\n' "\$*" >>"$dir/ssh-calls"
[[ "\${@: -1}" == *" --version" ]] && exec "$VEXA_CAPTURE" --version
exit 1
SH
chmod +x "$dir/ssh"
status=0
cluster() { "$src/scripts/capture-cluster.sh" --ssh "$dir/ssh" -o "$dir/out.mp4" "$@"; }

# Each case: the message expected, then the arguments, separated by tabs.
bomb="host_list[\$(touch $dir/F)]"
t=$'\t'
cases=(
  "not a number${t}--hosts${t}one${t}--segments${t}$bomb"
  "not a number${t}--hosts${t}one${t}--to${t}$bomb"
  "not a number${t}--hosts${t}one${t}--from${t}$bomb"
  "not a number${t}--hosts${t}one${t}--fps${t}$bomb"
  "not a number${t}--hosts${t}one${t}--${t}--to${t}$bomb"
  "not a number${t}--hosts${t}one${t}--segments${t}1e3"
  "not a number${t}--hosts${t}one${t}--fps${t}-5"
  "is not from 0 to 139805${t}--hosts${t}one${t}--to${t}99999999999999999999"
  "give at least 1${t}--hosts${t}one${t}--segments${t}0"
  "no frame falls${t}--hosts${t}one${t}--fps${t}1${t}--from${t}10${t}--to${t}20"
  "not a host name${t}--hosts${t}-oProxyCommand=touch $dir/F"
  "not a host name${t}--hosts${t}one,a;touch $dir/F"
  "not a host name${t}--hosts${t}one,\$(touch $dir/F)"
  "unknown option --bogus${t}--hosts${t}one${t}--bogus${t}1"
  "not a host name${t}--hosts${t},"
)
for c in "${cases[@]}"; do
  IFS=$t read -r -a args <<<"$c"
  expected=${args[0]}
  args=("${args[@]:1}")
  rc=0
  out=$(cluster "${args[@]}" 2>&1) || rc=$?
  if ((rc != 2)) || [[ "$out" != "capture-cluster: "*"$expected"* ]] || [[ -e "$dir/F" || -e "$dir/ssh-calls" || -e "$dir/out.mp4" ]]; then
    echo "FAIL: ${args[*]}: exit $rc, F $([[ -e $dir/F ]] && echo made || echo absent), $out" >&2
    status=1
    rm -f "$dir/F" "$dir/ssh-calls"
  else
    echo "ok: ${args[*]}: $out"
  fi
done

# Settings the program lists pass through; every host comes after "--".
if command -v parallel >/dev/null; then
  rc=0
  out=$(cluster --hosts one,user@two --fps 5 --from 20000 --to 26000 2>&1) || rc=$?
  calls=$(cat "$dir/ssh-calls" 2>/dev/null || true)
  if ((rc != 1)) || [[ "$out" != *"a segment failed"* ]] || grep -qv -e "-o BatchMode=yes -- one " -e "-o BatchMode=yes -- user@two " <<<"$calls" ||
     ! grep -q -- "-- one .* --segment 1/3 .*--fps 5 --from 20000 --to 26000 --size 640x360" <<<"$calls"; then
    echo "FAIL: a run through the stand-in ssh: exit $rc, $out; calls: $calls" >&2
    status=1
  else
    echo "ok: the hosts come after --, the settings pass through"
  fi

  # SIGTERM while the segments render (a stand-in ssh that takes a minute): the script stops
  # them at once and ends with 143, its work folder removed and nothing written.
  cat >"$dir/slow-ssh" <<SH
#!/usr/bin/env bash
[[ "\${@: -1}" == *" --version" ]] && exec "$VEXA_CAPTURE" --version
sleep 60
SH
  chmod +x "$dir/slow-ssh"
  mkdir -p "$dir/tmp"
  TMPDIR="$dir/tmp" "$src/scripts/capture-cluster.sh" --ssh "$dir/slow-ssh" -o "$dir/out.mp4" --hosts one --fps 5 --to 8000 \
    >"$dir/log" 2>&1 &
  p=$!
  for _ in $(seq 200); do grep -q "segment 1/" "$dir/log" && break; sleep 0.05; done
  start=$(date +%s%N)
  kill -TERM "$p"
  rc=0
  wait "$p" || rc=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if ((rc != 143 || ms > 10000)) || [[ -n "$(ls "$dir/tmp")" || -e "$dir/out.mp4" ]]; then
    echo "FAIL: SIGTERM during the segments: exit $rc after $ms ms, left: $(ls "$dir/tmp"); $(cat "$dir/log")" >&2
    status=1
  else
    echo "ok: SIGTERM during the segments ends the script with 143 (after $ms ms), nothing left"
  fi
fi
exit $status
