// The exit codes of rur.form that its caller reads after a print run: 0 at an orderly end,
// formprint::kFatalExitCode after a fatal error, and the code of a start that found another
// rur.form open.
#pragma once

namespace formcore {

// Another rur.form holds the single-instance mutex, so this start was given a job and printed
// nothing; the caller tells the user to close the open form printer and print again.
inline constexpr int kBusyExitCode = 2;

}  // namespace formcore
