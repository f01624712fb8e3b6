#!/usr/bin/env bash
# Bash completion of the programs, as a shell would ask for it: the words typed so far and
# the replies expected (each expected word must be offered; "-" marks a case where nothing
# may be offered, so the shell completes file names).
#   completion_test.sh COMPLETION_FILE BIN_DIR CLUSTER_SCRIPT
set -u
source "$1"
bin=$2
# The cluster script under its installed name, beside the build's programs.
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
ln -s "$3" "$tools/vexa-capture-cluster"
export PATH="$bin:$tools:$PATH"
status=0 count=0
check() {  # EXPECTED WORDS...
  local expected=$1; shift
  COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMPREPLY=()
  _vexa_complete
  local got=" ${COMPREPLY[*]} " word
  count=$((count + 1))
  if [[ $expected == - ]]; then
    [[ $got == "  " ]] || { echo "'$*': expected nothing, got$got"; status=1; }
    return
  fi
  for word in $expected; do
    [[ $got == *" $word "* ]] || { echo "'$*': expected $word, got$got"; status=1; }
  done
}
while IFS='|' read -r expected words; do
  [[ -z "$expected" || "$expected" == \#* ]] && continue
  expected=$(echo $expected)  # without the column's padding
  read -r -a typed <<<"$words"
  [[ $words == *" " ]] && typed+=("")  # a trailing space: completing a new, empty word
  check "$expected" "${typed[@]}"
done <<'CASES'
# expected                                      | typed (a trailing space: a new word)
--stats --style --from --size --fixed-resolution| vexa --
fullscreen                                      | vexa --style f
render play info compile decompile gsm-encode   | vexa-song 
--threads                                       | vexa-song render --th
--watch --from-seconds                          | vexa-song play --
--dot                                           | vexa-song info --d
auto sse2 avx2                                  | vexa-song render --vector-path 
s16 f32                                         | vexa-song render --format 
scenes timeline programs card mesh              | vexa-inspect 
--frames-dir --jobs --segment --join --fps      | vexa-capture --
--hosts --segments --program --ssh              | vexa-capture-cluster --
-                                               | vexa-capture -o 
-                                               | vexa-song render 
CASES
((status)) || echo "$count completions as expected"
exit $status
