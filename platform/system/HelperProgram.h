// Starting helper programs: the program and its arguments travel as an
// argument vector, each argument exactly as given. No shell or command line
// is involved, so a path holding quotes, blanks or '$' is just a path.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Runs argv[0] with the arguments argv[1...] and waits for it to end. A
// program name without '/' is looked up on PATH. The exit status of the
// program; -1 when it could not be started (an empty vector, an unknown
// program) or did not end normally (killed by a signal).
int RunHelperProgram(const std::vector<std::string>& argv);

// Starts argv[0] as RunHelperProgram does without waiting for it; the
// program is reaped in the background when it ends. False when it could not
// be started.
bool StartHelperProgram(const std::vector<std::string>& argv);

// Whether a program of that name can be started: a name holding '/' names
// an executable file itself; any other is looked up on PATH as
// RunHelperProgram does. Nothing is run.
bool IsProgramOnPath(const std::string& name);

}  // namespace plat
