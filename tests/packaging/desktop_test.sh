#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate; the AppStream metainfo passes
# appstreamcli's pedantic validation (without the network) and names the desktop entry.
#   desktop_test.sh DESKTOP_FILE METAINFO_FILE
set -u
desktop=$1 metainfo=$2
ran=0 status=0
if command -v desktop-file-validate >/dev/null; then
  ran=1
  out=$(desktop-file-validate "$desktop" 2>&1) || status=1
  [[ -z "$out" ]] || { echo "$out"; status=1; }
fi
if command -v appstreamcli >/dev/null; then
  ran=1
  out=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) || { echo "$out"; status=1; }
  [[ "$out" != *"P: "* && "$out" != *"W: "* && "$out" != *"I: "* ]] || { echo "$out"; status=1; }
fi
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  { echo "the metainfo does not launch $(basename "$desktop")"; status=1; }
((ran)) || { echo "neither desktop-file-validate (desktop-file-utils) nor appstreamcli (appstream)"; exit 77; }
exit $status
