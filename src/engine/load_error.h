#pragma once
// A content file that cannot be used: names the file and the place in it.
#include <stdexcept>
#include <string>

namespace sh::engine {

class LoadError : public std::runtime_error {
public:
    /// `place` says where in the file: "object 'tavsan', behaviour 'tavsankontrol', field 'havuc'".
    LoadError(const std::string& file, const std::string& place, const std::string& problem)
        : std::runtime_error(file + (place.empty() ? "" : ": " + place) + ": " + problem),
          file_(file) {}
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

}  // namespace sh::engine
