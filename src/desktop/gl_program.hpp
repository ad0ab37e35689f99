#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumi {
class Log;
}

namespace lumi::desktop {

// A linked shader program. Sources are written once for both GLSL 3.30 core and GLSL ES
// 3.00: only the first lines differ, and the program adds them.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False, with the compiler's words in the log, when it does not build. `prelude` (defines,
    // shared blocks) goes at the top of both stages.
    bool build(std::string_view name, std::string_view vertex, std::string_view fragment, bool gles,
               Log& log, std::string_view prelude = {});
    // Deletes the program (the driver's state for it goes with it); build() makes it again.
    void release();
    // Binds the program's uniform block `block`, if it has one, to buffer binding `binding`.
    void bindBlock(const char* block, GLuint binding) const;
    void use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }
    // -1 for a uniform the compiler removed, which GL ignores.
    GLint uniform(const char* name);

private:
    // Looked up by the name as given: a long name is not copied into a string each frame.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> uniforms_;
};

}  // namespace lumi::desktop
