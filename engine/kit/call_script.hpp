#pragma once

// Call scripts: drive the library by method name from a text file, as the game's scripts would. One
// statement per line in a small subset of GDScript's expression syntax; `print` writes each value in a text
// form that reads back as the same literal. Errors in a line print "ERROR line N: ..." and the script goes
// on; engine errors print as "ENGINE ERROR: ..." lines in order.

#include <iosfwd>
#include <string>

namespace kit {

// Runs p_source against the library already started in this process. Returns the number of ERROR lines.
int run_call_script(const std::string &p_source, std::ostream &r_out);

} // namespace kit
