#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/course.hpp"

// The course files: one JSON file per layout, "course_000.json" … "course_103.json", read
// and checked when the level scene is built. A file that breaks a rule is refused with one
// line naming the file, the layout and the field; the level then plays the fallback course.
namespace lumi {

class Engine;
class Log;

// Version 2 adds the props; files of version 1 still load.
inline constexpr int kCourseFormatVersion = 2;
inline constexpr int kCourseCount = 104;

// Largest ground, in metres along each side, and farthest coordinate from the origin.
inline constexpr float kCourseMaxGround = 400.f;
inline constexpr float kCourseMaxCoordinate = 500.f;
// Largest course file; the game's own are a few kilobytes.
inline constexpr std::size_t kCourseMaxBytes = 1 << 20;

std::string courseFileName(int index);

// The course in `text`, or nullopt with `error` set to "<file>: layout <n>: <field>: <why>".
// `fileName` and `index` only name the layout in messages; the file's own "layout" must
// match `index`.
std::optional<CourseLayout> parseCourse(std::string_view text, std::string_view fileName, int index,
                                        std::string& error);
std::optional<CourseLayout> loadCourseFile(const std::filesystem::path& file, int index,
                                           std::string& error);

// The file text of a course: one obstacle or decoration to a line, lengths in millimetres
// precision, so generated files stay readable and diff well.
std::string courseJson(const CourseLayout& layout, int index);
// Writes through a temporary file and a rename; false, with `why`, on failure.
bool saveCourseFile(const std::filesystem::path& file, const CourseLayout& layout, int index,
                    std::string* why = nullptr);

// Where the course files are: $LUMI_ASSET_DIR/courses, then assets/courses beside the
// executable or in ../share/lumiroad (an installed game), then the source tree's assets.
std::filesystem::path courseDirectory();

// The course that plays in place of a missing or refused one.
const CourseLayout& fallbackCourse();

// Courses 0 … count − 1 from a folder, each file read when its layout is first asked for (a
// level scene furnishes only the one it plays) and kept. A missing or refused file costs one
// log line, and the fallback course plays in its place, so every level still plays.
class CourseLibrary {
public:
    CourseLibrary(std::filesystem::path dir, Log& log, int count = kCourseCount);
    std::size_t size() const;
    // Layout `index`, or the fallback course when its file is missing or refused.
    const CourseLayout& operator[](std::size_t index) const;

private:
    struct Shelf;
    CourseLibrary(std::shared_ptr<Shelf> shelf, Log& log) : shelf_(std::move(shelf)), log_(log) {}
    friend CourseLibrary gameCourses(Engine& engine);

    std::shared_ptr<Shelf> shelf_;  // the files read so far, shared by copies
    Log& log_;                      // where refusals are reported
};

// The game's courses, from courseDirectory(): one shelf for each engine, each file read once;
// refusals go to the engine's log.
CourseLibrary gameCourses(Engine& engine);

}  // namespace lumi
