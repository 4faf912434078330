#pragma once
// Messages between the solver's processes over stream sockets: four bytes of
// length, then the bytes.
#include <string>

namespace sh::solver {

/// False when the other end is gone.
bool writeFrame(int fd, const std::string& s);
/// False when the other end closed or the message is cut short.
bool readFrame(int fd, std::string& s);

}  // namespace sh::solver
