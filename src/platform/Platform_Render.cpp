/*
 * Implements the render device on OpenGL 3.3 core through SDL and libepoxy. A private Impl holds
 * the GL objects, a table of textures keyed by handle, and a CPU-side batch of vertices, with
 * indices for triangles. Setters compare against the cached state and flush the batch only when
 * something changes; texture and sampler choices wait until Draw or DrawSprites calls
 * ApplyDrawState. Drawing goes into an off-screen back buffer or a render-target texture. Present
 * blits the back buffer into the window and can draw an overlay there with rows turned over.
 * Public operations call Live first so the device's context is current.
 */
#include "platform/Platform_Render.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Exact member-by-member comparison, float fields included: 0 and -0 compare equal, and a NaN
// field never does.
bool RLight::operator==(const RLight& o) const {
  return type == o.type && r == o.r && g == o.g && b == o.b && position.x == o.position.x &&
         position.y == o.position.y && position.z == o.position.z &&
         direction.x == o.direction.x && direction.y == o.direction.y &&
         direction.z == o.direction.z && range == o.range && attenuation0 == o.attenuation0 &&
         attenuation1 == o.attenuation1 && attenuation2 == o.attenuation2;
}

namespace {

// One program reproduces every fixed-function combination the game uses;
// uniforms select the parts. The vertex stage turns the left-handed, depth
// 0..1, pixel-centres-on-integers clip space into OpenGL's, with image row 0
// at the top of every target. A second program, built from the same source
// with SPRITES defined, draws point sprites; the first never pays for them.
const char* kVersion = "#version 330 core\n";
// Clip x gains w/width, and y, negated so image rows run down, gains w/height. On a 640-wide
// viewport that is an NDC shift of 1/640, half of one 2/640 pixel. uRows -1 flips y again for the
// window, and z goes from 0..w to -w..w. With lighting on, each enabled light adds a diffuse term:
// a point light past its range adds nothing, otherwise its term is divided by a0 + a1·d + a2·d²
// when that is positive; a directional light shines along -direction. The sum scales the vertex
// colour, clamped, and alpha is kept.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec2 uPixel;  // 1 / viewport size
uniform float uRows;  // 1: row 0 of the target at the bottom of OpenGL's window space; -1: at the top
uniform bool uLighting;
uniform int uLightMask;
uniform vec4 uLightPos[8];    // xyz position (point) or direction (directional); w 1 point, 0 directional
uniform vec3 uLightColor[8];
uniform vec4 uLightAtt[8];    // range, attenuation 0, 1, 2
out vec4 vColor;
flat out vec4 vFlatColor;
out vec2 vUV;
out float vEyeZ;
#ifdef SPRITES
// Points drawn as the quads of corners aPos and aNormal.xy.
uniform vec4 uPort;     // the viewport's half size and centre in window pixels
flat out vec4 vRect;    // a sprite's pixels: centres from xy (inclusive) to zw, in 1/256 pixel
flat out vec4 vTexMap;  // a sprite's first corner in window pixels, and texture units a pixel
#endif
void main() {
  vec4 wp = uWorld * vec4(aPos, 1.0);
  vec4 ep = uView * wp;
  vec4 cp = uProj * ep;
  vec4 col = aColor;
#ifndef SPRITES  // sprites are drawn unlit
  if (uLighting) {
    vec3 n = mat3(uWorld) * aNormal;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
      if ((uLightMask & (1 << i)) == 0) continue;
      vec3 l;
      float att = 1.0;
      if (uLightPos[i].w > 0.5) {
        vec3 d = uLightPos[i].xyz - wp.xyz;
        float dist = length(d);
        if (dist > uLightAtt[i].x) continue;
        l = dist > 0.0 ? d / dist : vec3(0.0);
        float den = uLightAtt[i].y + uLightAtt[i].z * dist + uLightAtt[i].w * dist * dist;
        att = den > 0.0 ? 1.0 / den : 1.0;
      } else {
        l = -normalize(uLightPos[i].xyz);
      }
      sum += uLightColor[i] * max(dot(n, l), 0.0) * att;
    }
    col = vec4(clamp(col.rgb * sum, 0.0, 1.0), col.a);
  }
#endif
  vColor = col;
  vFlatColor = col;
  vUV = aUV;
  vEyeZ = ep.z;
  gl_Position = vec4(cp.x + cp.w * uPixel.x, uRows * (-cp.y + cp.w * uPixel.y), 2.0 * cp.z - cp.w, cp.w);
  gl_PointSize = 1.0;
#ifdef SPRITES
  {
    // Both corners go the way a quad's vertices go, to window positions
    // snapped to the rasteriser's 1/256 pixel: the fragment stage keeps the
    // pixels the quad covers and maps the texture over it as the quad does.
    vec4 c1 = uProj * (uView * (uWorld * vec4(aNormal.xy, aPos.z, 1.0)));
    vec2 w0 = vec2(cp.x + cp.w * uPixel.x, uRows * (-cp.y + cp.w * uPixel.y)) * uPort.xy + uPort.zw;
    vec2 w1 = vec2(c1.x + c1.w * uPixel.x, uRows * (-c1.y + c1.w * uPixel.y)) * uPort.xy + uPort.zw;
    vec2 s0 = roundEven((w0 - 0.5) * 256.0), s1 = roundEven((w1 - 0.5) * 256.0);
    vRect = vec4(min(s0, s1), max(s0, s1));
    vTexMap = vec4(w0, aUV / (w1 - w0));
    // The point is centred on the part of the quad inside the viewport (a
    // point whose centre lies outside it is not drawn at all) and reaches a
    // little past it, beyond any difference of snapping.
    vec2 lo = max(min(w0, w1), uPort.zw - uPort.xy), hi = min(max(w0, w1), uPort.zw + uPort.xy);
    gl_Position = vec4(((lo + hi) * 0.5 - uPort.zw) / uPort.xy, 2.0 * cp.z - cp.w, 1.0);
    gl_PointSize = max(max(hi.x - lo.x, hi.y - lo.y), 0.0) + 0.125;
  }
#endif
}
)";

// Flat shading takes the provoking (first) vertex's colour. Sprites discard fragments outside the
// snapped rectangle and derive UV from the window position. Without a texture t is white, so
// modulating gives the vertex colour. The alpha test discards at or below the reference. The fog
// factor is linear in eye z, 1 at fog start and 0 at fog end: for a range of 10..20, z 15 gives
// 0.5, half fog. A zero span becomes a step at the end distance.
const char* kFragmentShader = R"(
in vec4 vColor;
flat in vec4 vFlatColor;
in vec2 vUV;
in float vEyeZ;
#ifdef SPRITES
flat in vec4 vRect;
flat in vec4 vTexMap;
#endif
uniform sampler2D uTex;
uniform bool uHasTex;
uniform bool uModulate;
uniform bool uFlat;
uniform bool uAlphaTest;
uniform float uAlphaRef;
uniform bool uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec4 c = uFlat ? vFlatColor : vColor;
#ifdef SPRITES
  vec2 p = (gl_FragCoord.xy - 0.5) * 256.0;
  if (p.x < vRect.x || p.x >= vRect.z || p.y < vRect.y || p.y >= vRect.w) discard;
  vec2 uv = (gl_FragCoord.xy - vTexMap.xy) * vTexMap.zw;
#else
  vec2 uv = vUV;
#endif
  vec4 t = uHasTex ? texture(uTex, uv) : vec4(1.0);
  vec4 r = uModulate ? t * c : t;
  if (uAlphaTest && r.a <= uAlphaRef) discard;
  if (uFog) {
    float span = uFogRange.y - uFogRange.x;
    float f = span != 0.0 ? clamp((uFogRange.y - vEyeZ) / span, 0.0, 1.0) : (vEyeZ < uFogRange.y ? 1.0 : 0.0);
    r.rgb = mix(uFogColor, r.rgb, f);
  }
  fragColor = r;
}
)";

// Maps the device's blend factor numbers 1 to 11 to OpenGL factors; 0 and any other number give
// GL_ONE.
GLenum BlendFactor(int f) {
  switch (f) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// The software rasteriser compiles machine code for each new combination of
// states the first time it draws with it, and registers unwind tables for
// that code that it never frees. Those allocations are the driver's, not
// ours; the leak checker is told to look away while the driver works.
struct DriverWork {
#if defined(__SANITIZE_ADDRESS__)
  // LeakSanitizer's disable and enable calls nest, so a Flush inside Clear or Present stays
  // balanced; copying is deleted so each disable gets exactly one enable.
  DriverWork() { __lsan_disable(); }
  ~DriverWork() { __lsan_enable(); }
#else
  DriverWork() {}
#endif
  DriverWork(const DriverWork&) = delete;
  DriverWork& operator=(const DriverWork&) = delete;
};

// None holds only until the first draw; line strips join Lines because Draw expands them into
// separate pairs.
enum class BatchKind { None, Points, Lines, Triangles, Sprites };

// fbo is set only for render-target textures; w and h are the requested size, used for every
// bounds check.
struct TextureInfo {
  GLuint tex = 0;
  GLuint fbo = 0;
  GLuint depth = 0;
  int w = 0, h = 0;
  bool render_target = false;
};

// Splits 0xAARRGGBB into normalised RGBA; for example 0x80FF0000 gives 1, 0, 0 and about 0.502.
void ColorOf(std::uint32_t argb, float out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

}  // namespace

struct CRenderDevice::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Set only when Create started SDL video itself, so Release shuts down only what it started.
  bool video_started_here = false;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, sampler = 0;
  GLuint back_fbo = 0, back_color = 0, back_depth = 0;
  // Keyed by the GL texture name, which CreateTexture also returns as the handle.
  std::unordered_map<RTextureHandle, TextureInfo> textures;
  RTextureHandle bound = 0;   // the texture the batch is drawn with
  RTextureHandle wanted = 0;  // the texture of the next primitives
  // Kind of primitive gathered in batch; a different kind forces a flush first.
  BatchKind kind = BatchKind::None;
  std::vector<RVertex> batch;
  // Triangle batches are drawn by index: each vertex of a quad, fan or
  // strip is stored and shaded once, however many triangles share it.
  std::vector<std::uint32_t> indices;
  // The sampler state the batch is drawn with. The wanted one (sampler_) and
  // the wanted texture reach OpenGL only when a primitive is drawn under
  // them, so a state or texture set and set back between two draws costs
  // nothing (3D shapes turn texture repeat on and off around each shape and
  // unbind their texture after it).
  RSamplerState applied_sampler;
  // Cached copies of the eight lights; bit i of light_mask enables light i in the shader.
  RLight lights[8];
  int light_mask = 0;
  // Uniform locations.
  GLint u_world = -1, u_view = -1, u_proj = -1, u_pixel = -1, u_lighting = -1, u_light_mask = -1,
        u_light_pos = -1, u_light_color = -1, u_light_att = -1, u_has_tex = -1, u_modulate = -1,
        u_flat = -1, u_alpha_test = -1, u_alpha_ref = -1, u_fog = -1, u_fog_color = -1,
        u_fog_range = -1, u_rows = -1;
  // The point-sprite program, the uniforms it shares with the drawing
  // program (their locations in each) and its own viewport uniform. The
  // states set the drawing program's uniforms; a batch of sprites first
  // copies them over.
  GLuint sprite_program = 0;
  // One uniform, or one array element, that is active in both programs, with its type and its
  // location in each.
  struct SharedUniform {
    GLenum type;
    GLint from, to;
  };
  std::vector<SharedUniform> sprite_uniforms;
  GLint u_port = -1;

  // Enumerates the drawing program's active uniforms. GL reports an array as "name[0]" with a
  // size, so uLightPos of size 8 becomes uLightPos[0] to [7], and each element is looked up in
  // both programs. Only names active in both are kept, so the lighting uniforms compiled out of
  // the sprite program are skipped.
  void FindSpriteUniforms() {
    sprite_uniforms.clear();
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint k = 0; k < count; ++k) {
      char name[64] = {};
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(program, GLuint(k), sizeof name, nullptr, &size, &type, name);
      std::string base = name;
      if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0)
        base.resize(base.size() - 3);
      for (GLint e = 0; e < size; ++e) {
        const std::string element = size > 1 ? base + "[" + std::to_string(e) + "]" : base;
        const GLint from = glGetUniformLocation(program, element.c_str());
        const GLint to = glGetUniformLocation(sprite_program, element.c_str());
        if (from >= 0 && to >= 0) sprite_uniforms.push_back({type, from, to});
      }
    }
    // The only uniform the sprite program has that the drawing program lacks.
    u_port = glGetUniformLocation(sprite_program, "uPort");
  }

  // With the sprite program in use.
  void CopySpriteUniforms() {
    // Reads each shared uniform's current value from the drawing program and writes it into the
    // sprite program. glUniform acts on the program in use, hence the precondition; types not
    // listed are not copied.
    for (const SharedUniform& u : sprite_uniforms) {
      GLfloat f[16];
      GLint i = 0;
      switch (u.type) {
        case GL_FLOAT:
          glGetUniformfv(program, u.from, f), glUniform1fv(u.to, 1, f);
          break;
        case GL_FLOAT_VEC2:
          glGetUniformfv(program, u.from, f), glUniform2fv(u.to, 1, f);
          break;
        case GL_FLOAT_VEC3:
          glGetUniformfv(program, u.from, f), glUniform3fv(u.to, 1, f);
          break;
        case GL_FLOAT_VEC4:
          glGetUniformfv(program, u.from, f), glUniform4fv(u.to, 1, f);
          break;
        case GL_FLOAT_MAT4:
          glGetUniformfv(program, u.from, f);
          glUniformMatrix4fv(u.to, 1, GL_FALSE, f);
          break;
        case GL_INT:
        case GL_BOOL:
        case GL_SAMPLER_2D:
          glGetUniformiv(program, u.from, &i), glUniform1i(u.to, i);
          break;
        default:
          break;
      }
    }
  }

  // Handle 0, or one not in the table, selects the back buffer.
  GLuint TargetFbo(RTextureHandle t) {
    if (t == 0) return back_fbo;
    auto it = textures.find(t);
    return it == textures.end() ? back_fbo : it->second.fbo;
  }
};

namespace {
// The version line must come first in GLSL, so the optional SPRITES define goes between it and the
// source. On a compile error the log is printed and 0 returned.
GLuint Compile(GLenum type, const char* src, bool sprites) {
  GLuint s = glCreateShader(type);
  const char* parts[3] = {kVersion, sprites ? "#define SPRITES\n" : "", src};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    SDL_Log("shader: %s", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The drawing program, or the one for point sprites; 0 when it cannot be made.
GLuint MakeProgram(bool sprites) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, sprites);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, sprites);
  GLuint program = 0;
  // A link failure gives 0 without a log; the shaders are deleted in every case because a linked
  // program no longer needs them.
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      glDeleteProgram(program);
      program = 0;
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return program;
}

// Colour and depth storage at the given size. The framebuffer is left bound, and on an incomplete
// result the names stay set for DropBackBuffer to delete.
bool MakeBackBuffer(GLuint& fbo, GLuint& color, GLuint& depth, int w, int h) {
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  // No alpha channel, like a 32-bit display format with an unused byte.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Zero names are skipped and all three are zeroed, so a second call does nothing.
void DropBackBuffer(GLuint& fbo, GLuint& color, GLuint& depth) {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteRenderbuffers(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  fbo = color = depth = 0;
}
}  // namespace

// A function-local static: one device for the whole program, built on first use.
CRenderDevice& RenderDevice() {
  static CRenderDevice device;
  return device;
}

CRenderDevice::~CRenderDevice() { Release(); }

// Other parts of the program (the loading window's renderer) may leave
// another context current, or none; every operation makes ours current first.
bool CRenderDevice::Live() {
  if (!ready_) return false;
  // Restores the device's context when another is current, so the GL calls that follow reach the
  // device's own objects.
  if (SDL_GL_GetCurrentContext() != impl_->context) SDL_GL_MakeCurrent(impl_->window, impl_->context);
  return true;
}

// Steps in order: release any earlier device, get a window and context, check the version, build
// both programs, look up uniforms, set up the vertex layout and sampler, make the back buffer
// through Reset, then force every state. Any failure sets error_ and calls Release to undo the
// partial work.
bool CRenderDevice::Create(SDL_Window* window, int width, int height) {
  DriverWork driver_work;
  Release();
  impl_ = new Impl;
  Impl& d = *impl_;
  // With no window given, a hidden 16x16 window only carries the context; Present then just
  // flushes, and SetVSync does nothing.
  own_window_ = window == nullptr;
  if (own_window_) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      // Without a display, SDL's off-screen driver gives an EGL context.
      if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = "The video system could not be started.";
        Release();
        return false;
      }
      d.video_started_here = true;
    }
    // Context attributes must be set before SDL_GL_CreateContext to take effect.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    d.window = SDL_CreateWindow("encore", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    d.window = window;
  }
  if (!d.window || !(d.context = SDL_GL_CreateContext(d.window))) {
    error_ = "No OpenGL 3.3 context could be made.";
    Release();
    return false;
  }
  SDL_GL_MakeCurrent(d.window, d.context);
  // libepoxy reports the version as major × 10 + minor, so 33 is 3.3.
  if (epoxy_gl_version() < 33) {
    error_ = "OpenGL 3.3 is not available.";
    Release();
    return false;
  }
  d.program = MakeProgram(false);
  d.sprite_program = MakeProgram(true);
  if (!d.program || !d.sprite_program) {
    error_ = "The drawing program could not be made.";
    Release();
    return false;
  }
  // Needs both programs linked, and runs before any uniform is set, since it only records
  // locations.
  d.FindSpriteUniforms();
  glUseProgram(d.sprite_program);
  // Both samplers read texture unit 0, the only unit the device binds.
  glUniform1i(glGetUniformLocation(d.sprite_program, "uTex"), 0);
  glUseProgram(d.program);
  auto loc = [&](const char* n) { return glGetUniformLocation(d.program, n); };
  d.u_world = loc("uWorld");
  d.u_view = loc("uView");
  d.u_proj = loc("uProj");
  d.u_pixel = loc("uPixel");
  d.u_lighting = loc("uLighting");
  d.u_light_mask = loc("uLightMask");
  d.u_light_pos = loc("uLightPos");
  d.u_light_color = loc("uLightColor");
  d.u_light_att = loc("uLightAtt");
  d.u_has_tex = loc("uHasTex");
  d.u_modulate = loc("uModulate");
  d.u_flat = loc("uFlat");
  d.u_alpha_test = loc("uAlphaTest");
  d.u_alpha_ref = loc("uAlphaRef");
  d.u_fog = loc("uFog");
  d.u_fog_color = loc("uFogColor");
  d.u_fog_range = loc("uFogRange");
  d.u_rows = loc("uRows");
  // 1 for drawing into targets; Present sets -1 only while the overlay is drawn into the window.
  glUniform1f(d.u_rows, 1.0f);
  // Lets the vertex shader's gl_PointSize set point size, which sprites depend on.
  glEnable(GL_PROGRAM_POINT_SIZE);
  GLfloat point_range[2] = {1, 1};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, point_range);
  // The largest point the driver rasterises, kept for callers that size sprites.
  max_point_size_ = point_range[1];
  glUniform1i(loc("uTex"), 0);

  glGenVertexArrays(1, &d.vao);
  glBindVertexArray(d.vao);
  glGenBuffers(1, &d.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
  const GLsizei stride = sizeof(RVertex);
  glEnableVertexAttribArray(0);
  // Attribute locations 0 to 3 match the layout qualifiers in the vertex shader.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(RVertex, x));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(RVertex, nx));
  glEnableVertexAttribArray(2);
  // 0xAARRGGBB in memory is B, G, R, A.
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        (void*)offsetof(RVertex, color));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(RVertex, u));
  glGenBuffers(1, &d.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);  // kept by the vertex array

  glGenSamplers(1, &d.sampler);
  // One sampler object on unit 0 overrides each texture's own filtering and wrap, so the sampler
  // state is shared by every texture.
  glBindSampler(0, d.sampler);
  glActiveTexture(GL_TEXTURE0);
  // The first corner supplies the flat colour, matching the index order Draw builds.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  // Pixels are 32-bit words, so rows of any width meet a 4-byte alignment.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_);

  // Set before Reset because Reset, Flush and SetViewport all check it through Live.
  ready_ = true;
  if (!Reset(width, height)) {
    error_ = "The back buffer could not be made.";
    Release();
    return false;
  }
  // Apply every state once, whatever the stored values are.
  blend_ = {};
  sampler_ = {};
  d.applied_sampler = {};
  raster_ = {};
  shade_ = {};
  glEnable(GL_BLEND);
  glBlendFunc(BlendFactor(blend_.src), BlendFactor(blend_.dst));
  glSamplerParameteri(d.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(d.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(d.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(d.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glUniform1i(d.u_alpha_test, 0);
  glUniform1f(d.u_alpha_ref, 0);
  glUniform1i(d.u_flat, 0);
  glUniform1i(d.u_modulate, 1);
  glUniform1i(d.u_lighting, 0);
  glUniform1i(d.u_fog, 0);
  glUniform3f(d.u_fog_color, 0, 0, 0);
  glUniform2f(d.u_fog_range, 0, 1);
  glUniform1i(d.u_light_mask, 0);
  glUniform1i(d.u_has_tex, 0);
  d.light_mask = 0;
  for (int i = 0; i < 8; ++i) {
    d.lights[i] = RLight{};
    // Writes the defaults into all eight elements of each light uniform array.
    SetLight(i, RLight{});
  }
  const GLint locs[3] = {d.u_world, d.u_view, d.u_proj};
  for (int i = 0; i < 3; ++i) {
    transforms_[i] = MatrixIdentity();
    glUniformMatrix4fv(locs[i], 1, GL_FALSE, &transforms_[i].m[0][0]);
  }
  return true;
}

// Recreates the back buffer at no less than 1x1, makes it the target, turns the scissor off,
// clears it to opaque black with depth 1, and sets a full viewport. Pending primitives are flushed
// first into the old buffer.
bool CRenderDevice::Reset(int width, int height) {
  DriverWork driver_work;
  if (!impl_ || !ready_) return false;
  Flush();
  Impl& d = *impl_;
  width = std::max(1, width);
  height = std::max(1, height);
  DropBackBuffer(d.back_fbo, d.back_color, d.back_depth);
  if (!MakeBackBuffer(d.back_fbo, d.back_color, d.back_depth, width, height)) return false;
  back_w_ = width;
  back_h_ = height;
  target_ = 0;
  scissor_on_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, d.back_fbo);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetViewport(0, 0, width, height);
  return true;
}

// Deletes GL objects only while the context exists, making it current first. It destroys the
// window only when Create made it. With no Impl, it only clears ready_.
void CRenderDevice::Release() {
  if (!impl_) {
    ready_ = false;
    return;
  }
  Impl& d = *impl_;
  if (d.context) {
    SDL_GL_MakeCurrent(d.window, d.context);
    for (auto& [h, t] : d.textures) {
      if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
      if (t.depth) glDeleteRenderbuffers(1, &t.depth);
      glDeleteTextures(1, &t.tex);
    }
    DropBackBuffer(d.back_fbo, d.back_color, d.back_depth);
    if (d.vbo) glDeleteBuffers(1, &d.vbo);
    if (d.ibo) glDeleteBuffers(1, &d.ibo);
    if (d.vao) glDeleteVertexArrays(1, &d.vao);
    if (d.sampler) glDeleteSamplers(1, &d.sampler);
    if (d.program) glDeleteProgram(d.program);
    if (d.sprite_program) glDeleteProgram(d.sprite_program);
    SDL_GL_DeleteContext(d.context);
  }
  if (own_window_ && d.window) SDL_DestroyWindow(d.window);
  if (d.video_started_here) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  delete impl_;
  impl_ = nullptr;
  ready_ = false;
  back_w_ = back_h_ = 0;
  target_ = 0;
  scissor_on_ = false;
  viewport_ = {};
}

void CRenderDevice::SetVSync(bool on) {
  // Only a window passed in by the caller is ever swapped, so the hidden window gets no swap
  // interval.
  if (ready_ && !own_window_) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void CRenderDevice::SetBlend(const RBlendState& s) {
  // An unchanged state costs no flush; a change flushes so the primitives gathered so far keep the
  // blend they were drawn under.
  if (!Live() || s == blend_) return;
  Flush();
  blend_ = s;
  ++stats_.state_changes;
  glBlendFunc(BlendFactor(s.src), BlendFactor(s.dst));
}

// Only recorded here; ApplyDrawState sends it to OpenGL when a primitive is next added.
void CRenderDevice::SetSampler(const RSamplerState& s) {
  if (!Live()) return;
  sampler_ = s;
}

// Brings OpenGL's texture and sampler to the wanted ones before a primitive
// is added, drawing what was gathered under the old ones first.
void CRenderDevice::ApplyDrawState() {
  Impl& d = *impl_;
  // Changing texture flushes the batch first, because one batch is drawn with one texture.
  if (d.wanted != d.bound) {
    Flush();
    d.bound = d.wanted;
    auto it = d.textures.find(d.bound);
    glBindTexture(GL_TEXTURE_2D, it != d.textures.end() ? it->second.tex : 0);
    glUniform1i(d.u_has_tex, d.bound != 0);
  }
  const RSamplerState& s = sampler_;
  if (s == d.applied_sampler) return;
  Flush();
  ++stats_.state_changes;
  // Only the parameters that differ are sent to the sampler object.
  if (s.linear != d.applied_sampler.linear) {
    const GLint f = s.linear ? GL_LINEAR : GL_NEAREST;
    glSamplerParameteri(d.sampler, GL_TEXTURE_MIN_FILTER, f);
    glSamplerParameteri(d.sampler, GL_TEXTURE_MAG_FILTER, f);
  }
  if (s.wrap != d.applied_sampler.wrap) {
    const GLint w = s.wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(d.sampler, GL_TEXTURE_WRAP_S, w);
    glSamplerParameteri(d.sampler, GL_TEXTURE_WRAP_T, w);
  }
  d.applied_sampler = s;
}

// Flushes before any change so pending primitives keep the old depth, alpha, cull and shading
// settings; only the fields that differ are sent.
void CRenderDevice::SetRaster(const RRasterState& s) {
  if (!Live() || s == raster_) return;
  Flush();
  ++stats_.state_changes;
  Impl& d = *impl_;
  if (s.depth_test != raster_.depth_test) {
    if (s.depth_test)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
  }
  if (s.alpha_test != raster_.alpha_test) glUniform1i(d.u_alpha_test, s.alpha_test);
  if (s.alpha_ref != raster_.alpha_ref) glUniform1f(d.u_alpha_ref, s.alpha_ref);
  if (s.cull_ccw != raster_.cull_ccw) {
    // Row 0 of every target is the top of the image, so a face that turns
    // counter-clockwise on the screen is clockwise in OpenGL's window space.
    if (s.cull_ccw)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
  }
  if (s.flat != raster_.flat) glUniform1i(d.u_flat, s.flat);
  raster_ = s;
}

// Same pattern as SetRaster: flush, then send only the fields that differ. The fog colour's alpha
// is dropped.
void CRenderDevice::SetShade(const RShadeState& s) {
  if (!Live() || s == shade_) return;
  Flush();
  ++stats_.state_changes;
  Impl& d = *impl_;
  if (s.texture_blend != shade_.texture_blend) glUniform1i(d.u_modulate, s.texture_blend);
  if (s.lighting != shade_.lighting) glUniform1i(d.u_lighting, s.lighting);
  if (s.fog != shade_.fog) glUniform1i(d.u_fog, s.fog);
  if (s.fog_color != shade_.fog_color) {
    float c[4];
    ColorOf(s.fog_color, c);
    glUniform3f(d.u_fog_color, c[0], c[1], c[2]);
  }
  if (s.fog_start != shade_.fog_start || s.fog_end != shade_.fog_end)
    glUniform2f(d.u_fog_range, s.fog_start, s.fog_end);
  shade_ = s;
}

// Flushes even when the light is unchanged. Element i of each light array is addressed as the
// array's location plus i.
void CRenderDevice::SetLight(int index, const RLight& light) {
  if (!Live() || index < 0 || index >= 8) return;
  Impl& d = *impl_;
  Flush();
  d.lights[index] = light;
  const bool point = light.type == RLightType::Point;
  const RVector3 p = point ? light.position : light.direction;
  glUniform4f(d.u_light_pos + index, p.x, p.y, p.z, point ? 1.0f : 0.0f);
  glUniform3f(d.u_light_color + index, light.r, light.g, light.b);
  glUniform4f(d.u_light_att + index, light.range, light.attenuation0, light.attenuation1,
              light.attenuation2);
}

// The mask is computed first; when the bit is already as asked, the call returns without flushing.
void CRenderDevice::EnableLight(int index, bool on) {
  if (!Live() || index < 0 || index >= 8) return;
  Impl& d = *impl_;
  const int mask = on ? (d.light_mask | (1 << index)) : (d.light_mask & ~(1 << index));
  if (mask == d.light_mask) return;
  Flush();
  d.light_mask = mask;
  glUniform1i(d.u_light_mask, mask);
}

// `which` indexes world, view and projection as 0, 1 and 2, the order of locs below.
void CRenderDevice::SetTransform(RTransform which, const RMatrix& m) {
  if (!Live()) return;
  const int i = static_cast<int>(which);
  if (transforms_[i] == m) return;
  Flush();
  transforms_[i] = m;
  const GLint locs[3] = {impl_->u_world, impl_->u_view, impl_->u_proj};
  // Row-major rows read as OpenGL columns: the shader's M * v is v x M.
  glUniformMatrix4fv(locs[i], 1, GL_FALSE, &m.m[0][0]);
}

// Negative sizes reach GL as 0; uPixel is 1/size, for example 1/640 for a 640-wide viewport, and 0
// when a size is not positive.
void CRenderDevice::SetViewport(int x, int y, int w, int h) {
  if (!Live()) return;
  if (viewport_.x == x && viewport_.y == y && viewport_.w == w && viewport_.h == h) return;
  Flush();
  viewport_ = {x, y, w, h};
  glViewport(x, y, std::max(w, 0), std::max(h, 0));
  glDepthRange(0.0, 1.0);
  glUniform2f(impl_->u_pixel, w > 0 ? 1.0f / w : 0.0f, h > 0 ? 1.0f / h : 0.0f);
}

RTextureHandle CRenderDevice::CreateTexture(int width, int height, bool render_target,
                                            int* texture_width, int* texture_height) {
  // Non-positive sizes, and sizes over GL_MAX_TEXTURE_SIZE, return 0 before any GL call.
  if (!Live() || width <= 0 || height <= 0 || width > max_texture_ || height > max_texture_)
    return 0;
  Flush();
  Impl& d = *impl_;
  TextureInfo t;
  t.w = width;
  t.h = height;
  t.render_target = render_target;
  glGenTextures(1, &t.tex);
  glBindTexture(GL_TEXTURE_2D, t.tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // One mip level, with each pixel a 32-bit 0xAARRGGBB word, the same format FillTexture and
  // ReadTexture use.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &t.tex);
    // Rebinds by handle, which is also the GL name, before giving up.
    glBindTexture(GL_TEXTURE_2D, d.bound);
    return 0;
  }
  if (render_target) {
    // A render-target texture has no depth buffer: with the depth test on,
    // drawing into it lands in drawing order, and nothing from an earlier
    // use of the surface can hide what is drawn now.
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
      // A new target starts as transparent black over the whole texture, with the scissor briefly
      // off; the scissor is turned back on only if it was on.
      glClearColor(0, 0, 0, 0);
      glDisable(GL_SCISSOR_TEST);
      glClear(GL_COLOR_BUFFER_BIT);
      if (scissor_on_) glEnable(GL_SCISSOR_TEST);
    }
    // Drawing returns to the current target whether or not the new framebuffer was complete.
    glBindFramebuffer(GL_FRAMEBUFFER, d.TargetFbo(target_));
    if (!ok) {
      glDeleteFramebuffers(1, &t.fbo);
      glDeleteTextures(1, &t.tex);
      return 0;
    }
  }
  const RTextureHandle handle = t.tex;
  // Texture names are nonzero, so a handle never equals the 0 that means "none".
  d.textures[handle] = t;
  // Keep the bound texture as it was.
  auto it = d.textures.find(d.bound);
  glBindTexture(GL_TEXTURE_2D, it != d.textures.end() ? it->second.tex : 0);
  if (texture_width) *texture_width = width;
  if (texture_height) *texture_height = height;
  return handle;
}

bool CRenderDevice::FillTexture(RTextureHandle t, int x, int y, int w, int h,
                                const std::uint32_t* pixels, int pitch) {
  if (!Live()) return false;
  Impl& d = *impl_;
  auto it = d.textures.find(t);
  // The rectangle must lie wholly inside the texture; nothing is uploaded otherwise.
  if (it == d.textures.end() || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > it->second.w ||
      y + h > it->second.h)
    return false;
  Flush();
  glBindTexture(GL_TEXTURE_2D, it->second.tex);
  // pitch is counted in pixels, not bytes: a pitch of 256 with w 64 skips 192 pixels after each
  // row. The row length goes back to 0 afterwards so other uploads read tightly packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  auto b = d.textures.find(d.bound);
  glBindTexture(GL_TEXTURE_2D, b != d.textures.end() ? b->second.tex : 0);
  return true;
}

void CRenderDevice::FreeTexture(RTextureHandle t) {
  if (!Live()) return;
  Impl& d = *impl_;
  auto it = d.textures.find(t);
  if (it == d.textures.end()) return;
  // Flushes before deleting so pending primitives that use the texture are drawn first. A freed
  // target returns drawing to the back buffer, and wanted and bound drop to 0.
  Flush();
  if (target_ == t) SetRenderTarget(0);
  if (d.wanted == t) d.wanted = 0;
  if (d.bound == t) {
    d.bound = 0;
    glBindTexture(GL_TEXTURE_2D, 0);
    glUniform1i(d.u_has_tex, 0);
  }
  if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
  if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
  glDeleteTextures(1, &it->second.tex);
  d.textures.erase(it);
}

void CRenderDevice::BindTexture(RTextureHandle t) {
  if (!Live()) return;
  Impl& d = *impl_;
  auto it = d.textures.find(t);
  // An unknown handle becomes 0, so the next primitives draw untextured.
  if (it == d.textures.end()) t = 0;
  d.wanted = t;
}

bool CRenderDevice::SetRenderTarget(RTextureHandle t) {
  if (!Live()) return false;
  Impl& d = *impl_;
  if (t != 0) {
    auto it = d.textures.find(t);
    // Only 0 or a texture made as a render target is accepted; anything else returns false and
    // keeps the current target.
    if (it == d.textures.end() || !it->second.render_target) return false;
  }
  if (t == target_) return true;
  Flush();
  target_ = t;
  glBindFramebuffer(GL_FRAMEBUFFER, d.TargetFbo(t));
  return true;
}

void CRenderDevice::Clear(std::uint32_t argb) {
  DriverWork driver_work;
  if (!Live()) return;
  Flush();
  float c[4];
  ColorOf(argb, c);
  // Like the old device, a clear fills the viewport only (a view's port).
  glEnable(GL_SCISSOR_TEST);
  // The scissor is set straight from the viewport's coordinates; a negative size counts as 0.
  glScissor(viewport_.x, viewport_.y, std::max(viewport_.w, 0), std::max(viewport_.h, 0));
  glClearColor(c[0], c[1], c[2], c[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // Re-applies the caller's scissor, since the clear left the scissor test off.
  if (scissor_on_) ApplyScissor();
}

void CRenderDevice::ClearDepth() {
  DriverWork driver_work;
  if (!Live()) return;
  Flush();
  // Clears depth over the whole buffer whatever the viewport or scissor. The depth mask is turned
  // on for the clear and left on.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (scissor_on_) glEnable(GL_SCISSOR_TEST);
}

// Puts the vertices into the CPU batch; nothing reaches GL until Flush. A kind change flushes
// first. Incomplete counts are cut: a LineList of 5 adds 4 vertices, a TriangleList of 7 adds 6,
// and a fan or strip of fewer than 3 adds nothing. A LineStrip of 4 becomes 3 separate segments, 6
// vertices.
void CRenderDevice::Draw(RPrimitive type, const RVertex* v, int count) {
  if (!Live() || !v || count <= 0) return;
  ApplyDrawState();
  Impl& d = *impl_;
  BatchKind kind;
  switch (type) {
    case RPrimitive::PointList: kind = BatchKind::Points; break;
    case RPrimitive::LineList:
    case RPrimitive::LineStrip: kind = BatchKind::Lines; break;
    default: kind = BatchKind::Triangles; break;
  }
  if (kind != d.kind) {
    Flush();
    d.kind = kind;
  }
  auto& b = d.batch;
  switch (type) {
    case RPrimitive::PointList:
      b.insert(b.end(), v, v + count);
      break;
    case RPrimitive::LineList:
      b.insert(b.end(), v, v + (count & ~1));
      break;
    case RPrimitive::LineStrip:
      for (int i = 0; i + 1 < count; ++i) {
        b.push_back(v[i]);
        b.push_back(v[i + 1]);
      }
      break;
    default: {
      // The triangles' corners in the order they were always drawn in: the
      // first corner of each is the one flat shading takes its colour from.
      auto& index = d.indices;
      // Indices are offsets into the batch, so they start at the number of vertices already
      // gathered.
      const auto base = static_cast<std::uint32_t>(b.size());
      if (type == RPrimitive::TriangleList) {
        const int n = count - count % 3;
        b.insert(b.end(), v, v + n);
        for (int i = 0; i < n; ++i) index.push_back(base + std::uint32_t(i));
        break;
      }
      if (count < 3) break;
      b.insert(b.end(), v, v + count);
      for (std::uint32_t i = 0; i + 2 < std::uint32_t(count); ++i) {
        if (type == RPrimitive::TriangleFan) {
          // Triangle i of a fan is (i+1, i+2, 0), so its first corner, the flat colour, is i+1.
          index.insert(index.end(), {base + i + 1, base + i + 2, base});
        } else {
          // Odd triangles of a strip swap their last two vertices: the
          // winding stays that of the strip and the first vertex (flat
          // shading) stays vertex i.
          const bool odd = (i & 1) != 0;
          // For example triangle 1 of a strip is (1, 3, 2) and triangle 2 is (2, 3, 4).
          index.insert(index.end(),
                       {base + i, base + (odd ? i + 2 : i + 1), base + (odd ? i + 1 : i + 2)});
        }
      }
      break;
    }
  }
}

// Each vertex is one sprite: aPos is one corner and aNormal.xy the opposite corner at the same z,
// as the sprite shader reads them.
void CRenderDevice::DrawSprites(const RVertex* v, int count) {
  if (!Live() || !v || count <= 0) return;
  ApplyDrawState();
  Impl& d = *impl_;
  if (d.kind != BatchKind::Sprites) {
    Flush();
    d.kind = BatchKind::Sprites;
  }
  d.batch.insert(d.batch.end(), v, v + count);
}

// Pixels per world unit when world × view × projection maps x and y independently, without
// perspective; 0 when lit, while drawing into the window, or otherwise. For example, identity
// world and view with projection m00 2/640, m11 -2/480 and a 640x480 viewport give sx = sy = 1.
float CRenderDevice::SpritePixelScale() const {
  if (!ready_ || shade_.lighting || window_rows_ > 0) return 0;
  const RMatrix m = MatrixMultiply(MatrixMultiply(transforms_[0], transforms_[1]), transforms_[2]);
  // x and y must each land on their own axis, with no division by w.
  if (m.m[0][1] != 0 || m.m[1][0] != 0 || m.m[0][3] != 0 || m.m[1][3] != 0 || m.m[2][3] != 0 ||
      m.m[3][3] != 1)
    return 0;
  // Clip y runs up, image rows down.
  const float sx = m.m[0][0] * float(viewport_.w) / 2, sy = -m.m[1][1] * float(viewport_.h) / 2;
  // The negated comparisons also reject NaN.
  if (!(sx > 0) || !(sy > 0)) return 0;
  return std::max(sx, sy);
}

// Uploads the batch and draws it by kind, then empties it. For triangles the counter grows by the
// index count, not the vertex count. Sprites switch to the sprite program, copy the shared
// uniforms, set uPort and switch back.
void CRenderDevice::Flush() {
  DriverWork driver_work;
  if (!Live()) return;
  Impl& d = *impl_;
  if (d.batch.empty()) return;
  const std::size_t bytes = d.batch.size() * sizeof(RVertex);
  glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
  // Fresh storage for every batch: the software rasteriser would otherwise
  // wait for the draws still reading the old contents.
  glBufferData(GL_ARRAY_BUFFER, bytes, d.batch.data(), GL_STREAM_DRAW);
  ++stats_.batches;
  if (d.kind == BatchKind::Triangles) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, d.indices.size() * sizeof(std::uint32_t),
                 d.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indices.size()), GL_UNSIGNED_INT, nullptr);
    stats_.vertices += d.indices.size();
  } else if (d.kind == BatchKind::Sprites) {
    glUseProgram(d.sprite_program);
    d.CopySpriteUniforms();
    // As OpenGL's viewport transform has it.
    const RRect& p = viewport_;
    // For a viewport at (0, 0) of 640x480 this sets (320, 240, 320, 240).
    glUniform4f(d.u_port, float(p.w) / 2, float(p.h) / 2, float(p.x) + float(p.w) / 2,
                float(p.y) + float(p.h) / 2);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(d.batch.size()));
    glUseProgram(d.program);
    stats_.vertices += d.batch.size();
  } else {
    glDrawArrays(d.kind == BatchKind::Points ? GL_POINTS : GL_LINES, 0,
                 static_cast<GLsizei>(d.batch.size()));
    stats_.vertices += d.batch.size();
  }
  d.batch.clear();
  d.indices.clear();
}

bool CRenderDevice::ReadPixels(int x, int y, int w, int h, std::uint32_t* out) {
  DriverWork driver_work;
  if (!Live() || w <= 0 || h <= 0 || x < 0 || y < 0) return false;
  Impl& d = *impl_;
  // Bounds come from the current target: the back buffer's size, or the target texture's.
  int tw = back_w_, th = back_h_;
  if (target_) {
    auto& t = d.textures[target_];
    tw = t.w;
    th = t.h;
  }
  if (x + w > tw || y + h > th) return false;
  Flush();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.TargetFbo(target_));
  glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
  if (target_ == 0)
    for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i) out[i] |= 0xFF000000u;
  return true;
}

bool CRenderDevice::ReadTexture(RTextureHandle t, std::vector<std::uint32_t>& out, int* w, int* h) {
  DriverWork driver_work;
  if (!Live()) return false;
  Impl& d = *impl_;
  auto it = d.textures.find(t);
  if (it == d.textures.end()) return false;
  Flush();
  // The output holds the whole texture, rows as stored; the texture binding is then restored to
  // the bound one.
  out.resize(std::size_t(it->second.w) * std::size_t(it->second.h));
  glBindTexture(GL_TEXTURE_2D, it->second.tex);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
  auto b = d.textures.find(d.bound);
  glBindTexture(GL_TEXTURE_2D, b != d.textures.end() ? b->second.tex : 0);
  if (w) *w = it->second.w;
  if (h) *h = it->second.h;
  return true;
}

void CRenderDevice::SetScissor(bool on, RRect r) {
  if (!Live()) return;
  // A request that matches the current state returns without flushing; while off, the rectangle
  // does not matter. Turning it off still stores r.
  if (on == scissor_on_ && (!on || (r.x == scissor_.x && r.y == scissor_.y && r.w == scissor_.w &&
                                    r.h == scissor_.h)))
    return;
  Flush();
  scissor_on_ = on;
  scissor_ = r;
  if (!on) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  ApplyScissor();
}

void CRenderDevice::ApplyScissor() {
  // Targets hold row 0 at OpenGL's y = 0; the window holds it at the top.
  const RRect& r = scissor_;
  // In the window, row 0 is at the top: with 600 rows, a rectangle at y 10 of height 50 becomes GL
  // y 540.
  const int y = window_rows_ > 0 ? window_rows_ - (r.y + std::max(r.h, 0)) : r.y;
  glScissor(r.x, y, std::max(r.w, 0), std::max(r.h, 0));
  glEnable(GL_SCISSOR_TEST);
}

// Returns the wanted texture, which may not yet be applied to GL.
RTextureHandle CRenderDevice::BoundTexture() const { return impl_ ? impl_->wanted : 0; }

int CRenderDevice::LiveTextures() const {
  return impl_ ? static_cast<int>(impl_->textures.size()) : 0;
}

int CRenderDevice::LiveFramebuffers() const {
  if (!impl_) return 0;
  int n = 0;
  for (const auto& [h, t] : impl_->textures) n += t.fbo != 0;
  return n;
}

namespace {
// Sums are done in 64 bits, so an x near INT_MAX plus w cannot wrap around and pass the check.
bool RectInside(const TextureInfo& t, int x, int y, int w, int h) {
  return w > 0 && h > 0 && x >= 0 && y >= 0 && std::int64_t{x} + w <= t.w &&
         std::int64_t{y} + h <= t.h;
}
}  // namespace

// Both textures must be render targets and both rectangles inside their textures. The copy is
// pixel for pixel with no scaling, and the scissor is turned off because it would clip the blit.
bool CRenderDevice::CopyTargetRect(RTextureHandle dst, int x, int y, RTextureHandle src, int xs,
                                   int ys, int w, int h) {
  DriverWork driver_work;
  if (!Live()) return false;
  Impl& d = *impl_;
  auto di = d.textures.find(dst), si = d.textures.find(src);
  if (di == d.textures.end() || si == d.textures.end() || !di->second.fbo || !si->second.fbo ||
      !RectInside(di->second, x, y, w, h) || !RectInside(si->second, xs, ys, w, h))
    return false;
  Flush();
  // Both targets hold row 0 at OpenGL's y = 0, so the rectangles map as they are.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, si->second.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, di->second.fbo);
  glBlitFramebuffer(xs, ys, xs + w, ys + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Drawing returns to the current target and the caller's scissor is re-applied.
  glBindFramebuffer(GL_FRAMEBUFFER, d.TargetFbo(target_));
  if (scissor_on_) ApplyScissor();
  return true;
}

bool CRenderDevice::ReadTargetRect(RTextureHandle t, int x, int y, int w, int h,
                                   std::uint32_t* out) {
  DriverWork driver_work;
  if (!Live() || !out) return false;
  Impl& d = *impl_;
  auto it = d.textures.find(t);
  // Only render-target textures can be read this way, and the rectangle must lie inside the
  // texture.
  if (it == d.textures.end() || !it->second.fbo || !RectInside(it->second, x, y, w, h))
    return false;
  Flush();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, it->second.fbo);
  glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
  glBindFramebuffer(GL_FRAMEBUFFER, d.TargetFbo(target_));
  return true;
}

// With its own hidden window the device only flushes. Otherwise it scales client coordinates to
// the drawable size (e.g. 2 on a 2x display), fills the window with the border colour, and blits
// src of the back buffer into dst. It then runs the overlay, swaps, and restores the target, GL
// viewport and scissor. Returns false if any GL error is pending.
bool CRenderDevice::Present(RRect src, RRect dst, int client_w, int client_h,
                            std::uint32_t border_argb, void (*overlay)(void*), void* context) {
  DriverWork driver_work;
  if (!Live()) return false;
  if (own_window_) {
    Flush();
    return true;
  }
  Impl& d = *impl_;
  Flush();
  const bool scissor_was_on = scissor_on_;
  const RRect scissor_was = scissor_;
  // The scissor would clip the border clear and the blit, so it is off until the end.
  if (scissor_on_) SetScissor(false);
  int draw_w = client_w, draw_h = client_h;
  SDL_GL_GetDrawableSize(d.window, &draw_w, &draw_h);
  const double sx = client_w > 0 ? double(draw_w) / client_w : 1.0;
  const double sy = client_h > 0 ? double(draw_h) / client_h : 1.0;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.back_fbo);
  float c[4];
  ColorOf(border_argb, c);
  glViewport(0, 0, draw_w, draw_h);
  glClearColor(c[0], c[1], c[2], 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Target rows run from the top; the window's rows from the bottom.
  const int x0 = int(dst.x * sx + 0.5), x1 = int((dst.x + dst.w) * sx + 0.5);
  // y0 is above y1, which turns the image over: with draw_h 600 and dst y 0, h 600, the blit runs
  // from 600 down to 0.
  const int y0 = draw_h - int(dst.y * sy + 0.5), y1 = draw_h - int((dst.y + dst.h) * sy + 0.5);
  glBlitFramebuffer(src.x, src.y, src.x + src.w, src.y + src.h, x0, y0, x1, y1,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  if (overlay) {
    // The window becomes the target: drawing turns the other way up so that
    // its row 0 stays at the top.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const RRect viewport_was = viewport_;
    window_rows_ = std::max(draw_h, 1);
    glUniform1f(d.u_rows, -1.0f);
    // Cleared so SetViewport cannot skip the window viewport when the stored values happen to
    // match.
    viewport_ = {};
    SetViewport(0, 0, draw_w, draw_h);
    overlay(context);
    Flush();
    // A scissor the overlay set applies to the window only and is dropped here.
    if (scissor_on_) SetScissor(false);
    window_rows_ = 0;
    glUniform1f(d.u_rows, 1.0f);
    SetViewport(viewport_was.x, viewport_was.y, viewport_was.w, viewport_was.h);
  }
  SDL_GL_SwapWindow(d.window);
  glBindFramebuffer(GL_FRAMEBUFFER, d.TargetFbo(target_));
  // The blit set GL's viewport without changing viewport_, so GL is set back directly from the
  // cached values.
  glViewport(viewport_.x, viewport_.y, std::max(viewport_.w, 0), std::max(viewport_.h, 0));
  if (scissor_was_on) SetScissor(true, scissor_was);
  return glGetError() == GL_NO_ERROR;
}
