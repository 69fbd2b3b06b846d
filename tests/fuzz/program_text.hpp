#pragma once

// The text form of a call program, in which the corpus is written and the trace prints: one operation per
// line, '#' to the end of a line is a comment.
//   make CLASS                       call OBJ METHOD [argc:N] ARG...     static CLASS METHOD [argc:N] ARG...
//   drop OBJ                         frame N                             get OBJ PROPERTY
//   set OBJ PROPERTY ARG
// OBJ is an index into the pool: 0 a plain Object, 1 a canvas item, 2 a texture, then objects in the
// order they were made or returned. Without argc, as many arguments as are written are passed.
// ARG is one of:
//   x:HEX      the argument's bytes as the fuzzer reads them (the trace prints every argument so)
//   nil  h:N (hostile value N of the parameter's type)  o:N (pool object)  r:N (earlier result)
//   slot:N (the Nth live enemy slot)  i:INT  f:REAL  b:0|1  s:TEXT (no spaces)  word:NAME (a bound name)
//   v:X,Y  c:R,G,B,A  rect:X,Y,W,H  ci:N (canvas-item RID of pool object N)  tex:N (its texture RID)
// An x: argument may stop short when it is the operation's last: the rest reads as zeros.
//
// Assembling runs the program: the method and property names resolve against the classes of the objects
// the program has made by then.

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct Assembled {
    std::vector<uint8_t> bytes;
    std::string error;   // a line that does not assemble; bytes hold the lines before it
    std::string failure; // a validator that failed while the program ran
};

Assembled assemble(const std::string &p_text);

// The text form of what an input does, comments left out: the trace of a run.
std::string trace_of(const std::vector<uint8_t> &p_bytes);

} // namespace fuzz
