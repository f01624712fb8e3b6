#!/usr/bin/env bash
# Every generated manual page renders through man and groff without a warning (a line of
# the help text read as a roff request would give one), has a NAME line a whatis database
# reads, holds its program's help text, and names every subcommand in its synopsis.
#   man_pages_test.sh MAN_DIR
set -u
man_dir=$1
command -v man >/dev/null || { echo "no man (Debian package man-db)"; exit 77; }
shopt -s nullglob
pages=("$man_dir"/*.1)
((${#pages[@]})) || { echo "no manual pages in $man_dir"; exit 1; }
status=0
for page in "${pages[@]}"; do
  name=$(basename "$page" .1)
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || { echo "$name: $warnings"; status=1; }
  grep -q "^$name \\\\- " "$page" || { echo "$name: no NAME line '$name \\- ...'"; status=1; }
  grep -n "@[A-Z][A-Z ]*@" "$page" && { echo "$name: placeholders left"; status=1; }
  # Every subcommand that has a section (they come from the program's --help) is in the synopsis.
  synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/p' "$page")
  for sub in $(sed -n '/^\.SH COMMANDS/,/^\.SH EXIT/s/^\.SS //p' "$page"); do
    want=".B ${name//-/\\-} $sub"
    grep -qxF -e "$want" <<<"$synopsis" || grep -qF -e "$want " <<<"$synopsis" ||
      { echo "$name: $sub is not in the synopsis"; status=1; }
  done
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
  [[ "$text" == *"--help"* ]] || { echo "$name: the help text is missing"; status=1; }
done
((status)) || echo "${#pages[@]} manual pages render cleanly"
exit $status
