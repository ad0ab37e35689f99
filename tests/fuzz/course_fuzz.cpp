// A course file: any bytes are either a course that keeps the rules or one refusal line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scenes/course_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto course = lumi::parseCourse(text, "course_000.json", 0, error);
    if (!course) {
        if (error.rfind("course_000.json: layout 0: ", 0) != 0) std::abort();
        return 0;
    }
    const lumi::Vec2 ground = course->groundSize;
    if (!(ground.x > 0.f && ground.x <= lumi::kCourseMaxGround && ground.y > 0.f &&
          ground.y <= lumi::kCourseMaxGround))
        std::abort();
    // What was read can be written again.
    if (lumi::courseJson(*course, 0).empty()) std::abort();
    return 0;
}
