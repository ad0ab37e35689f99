/*
 * Compiles and links a pair of GLSL stages and caches where the program's uniforms lie. build()
 * swaps the new program in only after it has linked, so a failed build leaves the earlier program
 * and its cached locations in use. uniform() and bindBlock() ask GL about id_, so they belong
 * after a successful build(). A GL context must be current for all of this, and in the destructor
 * too while a program is still held.
 */
#include "desktop/gl_program.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log.hpp"

namespace lumi::desktop {

namespace {

// GLSL wants #version ahead of everything else, so it comes before even the prelude.
constexpr std::string_view kDesktopPreamble = "#version 330 core\n";
// ES gives fragment shaders no default precision for floats or shadow samplers; without these
// lines they would not compile.
constexpr std::string_view kEsPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";

// What the compiler or linker said about a shader or program.
template <typename GetIv, typename GetLog>
std::string infoLog(GLuint id, GetIv getIv, GetLog getLog) {
    GLint length = 0;
    getIv(id, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing zero. With a length of 0 the one zeroed char still makes a
    // valid empty string.
    std::vector<char> info(static_cast<std::size_t>(std::max(length, 1)));
    getLog(id, length, nullptr, info.data());
    return info.data();
}

GLuint compile(GLenum type, std::string_view name, std::string_view prelude, std::string_view body,
               bool gles, Log& log) {
    const std::string source = std::string(gles ? kEsPreamble : kDesktopPreamble) +
                               std::string(prelude) + std::string(body);
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log.info("desktop: the {} {} shader does not compile: {}", name,
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                 infoLog(shader, glGetShaderiv, glGetShaderInfoLog));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    release();
}

void GlProgram::release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    uniforms_.clear();
}

bool GlProgram::build(std::string_view name, std::string_view vertex, std::string_view fragment,
                      bool gles, Log& log, std::string_view prelude) {
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    const GLuint vs = compile(GL_VERTEX_SHADER, name, prelude, vertex, gles, log);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, name, prelude, fragment, gles, log);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Detached, the shaders go now: attached, each would keep its compiled form as long as
    // the program lives, though the program never needs it again.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        log.info("desktop: the {} shader does not link: {}", name,
                 infoLog(program, glGetProgramiv, glGetProgramInfoLog));
        glDeleteProgram(program);
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = program;
    // Locations belong to the program just replaced; the new one may number them differently.
    uniforms_.clear();
    return true;
}

void GlProgram::bindBlock(const char* block, GLuint binding) const {
    const GLuint index = glGetUniformBlockIndex(id_, block);
    // The binding is state of the program, so it has to be set again after each build().
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(id_, index, binding);
}

GLint GlProgram::uniform(const char* name) {
    auto it = uniforms_.find(std::string_view(name));
    if (it != uniforms_.end()) return it->second;
    const GLint location = glGetUniformLocation(id_, name);
    // A -1 is cached as well, so a missing uniform is asked for once per build.
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace lumi::desktop
