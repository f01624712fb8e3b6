# Turns CHANGELOG.md into the Debian changelog of the package: one entry per released
# version ("## [X.Y.Z] - YYYY-MM-DD"; "Unreleased" is left out), its paragraphs and list items
# wrapped to 80 columns, "### Added" and the like as items with their list below them.
#   awk -v maintainer="NAME <ADDRESS>" -f debian-changelog.awk CHANGELOG.md
function flush(    words, n, i, line, first, rest) {
    if (text == "") return
    while (match(text, /\[[^]]*\]\([^)]*\)/)) {  # [label](link) -> label
        inner = substr(text, RSTART + 1, RLENGTH - 1)
        sub(/\]\(.*/, "", inner)
        text = substr(text, 1, RSTART - 1) inner substr(text, RSTART + RLENGTH)
    }
    first = indent bullet " "; rest = indent "  "
    n = split(text, words, /[ \t]+/)
    line = first
    for (i = 1; i <= n; i++) {
        if (words[i] == "") continue
        if (length(line) + length(words[i]) + 1 > 80 && line != first && line != rest) {
            print line; line = rest
        }
        line = line (line == first || line == rest ? "" : " ") words[i]
    }
    print line
    text = ""
}
function finish() {
    flush()
    if (!open) return
    cmd = "date -u -R -d " date
    cmd | getline stamp
    close(cmd)
    print ""
    print " -- " maintainer "  " stamp
    open = 0
}
/^## \[/ {
    finish()
    if ($0 !~ /^## \[[0-9][^]]*\] - [0-9-]+$/) { skipping = 1; next }
    skipping = 0
    version = $2; gsub(/[][]/, "", version)
    date = $4
    if (printed) print ""
    print "vexa (" version ") unstable; urgency=medium"
    print ""
    open = 1; printed = 1; indent = "  "; bullet = "*"
    next
}
skipping || !open { next }
/^### / { flush(); text = substr($0, 5) ":"; indent = "  "; bullet = "*"; flush(); indent = "    "; bullet = "-"; next }
/^- / { flush(); text = substr($0, 3); next }
/^[ \t]*$/ { flush(); next }
{ sub(/^[ \t]+/, ""); text = (text == "" ? "" : text " ") $0 }
END { finish() }
