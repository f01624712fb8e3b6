#!/usr/bin/env bash
# Two "hosts" that are two sshd servers of this test on loopback ports, with their own host
# key and authorized key in a temporary folder, started and stopped here:
#   - the cluster capture equals a capture made here alone (frames and sound, framemd5);
#   - a host without the program, and a host with another version of it, are named and
#     nothing is written.
#   capture_cluster_test.sh SOURCE_DIR BIN_DIR        (exit 77: skipped)
set -euo pipefail
src=$1 bin=$2
skip() { echo "SKIP: $*"; exit 77; }
sshd=$(command -v sshd || echo /usr/sbin/sshd)
[[ -x "$sshd" ]] || skip "no sshd (Debian package openssh-server)"
command -v parallel >/dev/null || skip "no GNU parallel"
command -v ffmpeg >/dev/null || skip "no ffmpeg"
export VEXA_CAPTURE="$bin/vexa-capture"

dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$dir/user_key"
cp "$dir/user_key.pub" "$dir/authorized_keys"
chmod 600 "$dir/authorized_keys"
# As root, sshd wants its privilege separation folder.
[[ $(id -u) -ne 0 ]] || mkdir -p /run/sshd

# Starts one sshd on a free loopback port; prints the port.
start_sshd() {
  local name=$1 port
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 40000))
    cat >"$dir/sshd_$name" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_key
AuthorizedKeysFile $dir/authorized_keys
PidFile $dir/sshd_$name.pid
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password
AllowUsers $(id -un)
SetEnv LSAN_OPTIONS=${LSAN_OPTIONS:-detect_leaks=1} ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
CONF
    "$sshd" -D -e -f "$dir/sshd_$name" 2>"$dir/sshd_$name.log" &
    local pid=$!
    # Listening, or ended (the port taken): a busy machine may take seconds either way; the
    # minute only bounds a hang.
    for _ in $(seq 600); do
      grep -q "Server listening on" "$dir/sshd_$name.log" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && grep -q "Server listening on" "$dir/sshd_$name.log"; then
      pids+=("$pid")
      eval "port_$name=$port"
      return 0
    fi
    kill "$pid" 2>/dev/null || true
  done
  echo "cannot start sshd:" >&2
  cat "$dir/sshd_$name.log" >&2
  exit 1
}
start_sshd one
start_sshd two
cat >"$dir/ssh_config" <<CONF
Host one
  Port $port_one
Host two
  Port $port_two
Host *
  HostName 127.0.0.1
  User $(id -un)
  IdentityFile $dir/user_key
  IdentitiesOnly yes
  StrictHostKeyChecking no
  UserKnownHostsFile $dir/known_hosts
  LogLevel ERROR
  ConnectTimeout 10
CONF
ssh_command="ssh -F $dir/ssh_config"
$ssh_command one true || { cat "$dir"/sshd_one.log >&2; exit 1; }

# 6 s at 5 fps: three chunks, shared as three segments between the two hosts.
range=(--size 160x90 --fps 5 --from 20000 --to 26000)
reference="$dir/here.mp4"
if ! out=$(timeout 120 "$bin/vexa-capture" -o "$reference" "${range[@]}" --jobs 1 2>&1); then
  [[ "$out" == *"no graphics device"* ]] && skip "no headless graphics device"
  echo "$out" >&2
  exit 1
fi
cluster=("$src/scripts/capture-cluster.sh" --hosts one,two --ssh "$ssh_command")
timeout 150 "${cluster[@]}" -o "$dir/cluster.mp4" "${range[@]}"
decoded() { ffmpeg -v error -i "$1" -f framemd5 - | grep -v '^#'; }
if ! cmp <(decoded "$reference") <(decoded "$dir/cluster.mp4"); then
  echo "FAIL: the cluster's video decodes to other frames or sound than the capture made here" >&2
  exit 1
fi
echo "ok: the cluster capture equals the capture made here ($(decoded "$reference" | grep -c '^0,') frames)"

# A host that lacks the program, and one that runs another version: named, nothing written.
printf '#!/bin/sh\necho "vexa-capture 0.0.0 (0000000)"\n' >"$dir/other-vexa-capture"
chmod +x "$dir/other-vexa-capture"
expect_refusal() {  # PROGRAM TEXT
  local out rc=0
  out=$(timeout 60 "${cluster[@]}" --program "$1" -o "$dir/refused.mp4" "${range[@]}" 2>&1) || rc=$?
  if ((rc == 0)) || [[ "$out" != *"$2"* ]] || [[ -e "$dir/refused.mp4" ]]; then
    echo "FAIL: --program $1 gave exit $rc and: $out" >&2
    exit 1
  fi
  echo "ok: $out"
}
expect_refusal "$dir/missing/vexa-capture" "one has no $dir/missing/vexa-capture"
expect_refusal "$dir/other-vexa-capture" "one runs 'vexa-capture 0.0.0 (0000000)'"
