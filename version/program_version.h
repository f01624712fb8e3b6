#pragma once
// The version every program reports: the release version and, for a build from a git
// checkout, the commit it was built from ("0.1.0 (889cecc-dirty)").

namespace vexa {

const char* versionText();

// When the first argument is "--version", prints "PROGRAM VERSION" on stdout and returns
// true; the program then ends with exit code 0.
bool printVersionIfAsked(int argc, const char* const* argv, const char* program);

}  // namespace vexa
