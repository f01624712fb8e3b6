#pragma once
// The version every program reports: the release version and, for a build from a git
// checkout, the commit it was built from ("0.1.0 (889cecc-dirty)").

namespace vexa {

const char* versionText();

// When the first argument is "--version", prints "PROGRAM VERSION" on stdout and returns
// true; the program then ends with exitAfterPrinting's code.
bool printVersionIfAsked(int argc, const char* const* argv, const char* program);

// The exit code of a program that has printed its version or help: 0, or 1 with a message on
// stderr when standard output lost what was written (a full disk, a closed pipe).
int exitAfterPrinting(const char* program);

}  // namespace vexa
