// Textured quads drawn through the drawing device on the off-screen context,
// beside the same quads drawn by a minimal raw OpenGL loop (the limit: one
// buffer upload and one draw call per frame, no state tracking).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <vector>

#include "platform/Platform_Render.h"

namespace {

// kW and kH must stay 640 and 480 while the raw vertex shader divides by 320 and 240; kQuad is
// both the quad side and the texture side.
constexpr int kW = 640, kH = 480, kQuad = 32;

// Bit 2 of x ^ y flips every 4 pixels, giving 4 x 4 squares: x = 5, y = 0 gives 5 & 4 = 4 and the
// first value, while x = 3, y = 0 gives 0 and the second.
std::vector<std::uint32_t> Checker() {
  std::vector<std::uint32_t> px(kQuad * kQuad);
  for (int y = 0; y < kQuad; ++y)
    for (int x = 0; x < kQuad; ++x) px[y * kQuad + x] = ((x ^ y) & 4) ? 0xFFFFFFFFu : 0x80FF0000u;
  return px;
}

// The eye sits over the screen centre at z = -16000, looking at z = 0; the far plane of 32000
// keeps that plane inside the volume, and the negative height turns y downward, as in the raw
// shader.
void Camera(CRenderDevice& d) {
  d.SetViewport(0, 0, kW, kH);
  d.SetTransform(RTransform::View,
                 MatrixLookAtLH({kW / 2.0f, kH / 2.0f, -16000}, {kW / 2.0f, kH / 2.0f, 0}, {0, 1, 0}));
  d.SetTransform(RTransform::Projection, MatrixOrthoLH(kW, -kH, 1, 32000));
}

// Quads through the device; with two textures every quad changes texture
// and so ends a batch.
void DeviceQuads(benchmark::State& state, bool alternate) {
  CRenderDevice& d = RenderDevice();
  if (!d.Create(nullptr, kW, kH)) {
    state.SkipWithError("no device");
    return;
  }
  Camera(d);
  d.SetSampler({false, false});  // point filtering, as the raw loop
  const auto px = Checker();
  RTextureHandle tex[2];
  for (auto& t : tex) {
    // Both textures get identical pixels, so the two-texture variant differs from the one-texture
    // one only in its texture changes.
    t = d.CreateTexture(kQuad, kQuad, false, nullptr, nullptr);
    d.FillTexture(t, 0, 0, kQuad, kQuad, px.data(), kQuad);
  }
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    d.Clear(0xFF000000);
    for (int i = 0; i < n; ++i) {
      d.BindTexture(tex[alternate ? (i & 1) : 0]);
      // The moduli 608 and 448 keep each quad inside the target, e.g. i = 20 gives 740 % 608 = 132
      // and 1820 % 448 = 28; the raw loop uses the same positions without the half-pixel shift.
      const float x = float((i * 37) % (kW - kQuad)) - 0.5f, y = float((i * 91) % (kH - kQuad)) - 0.5f;
      // From the values given, the first two fields are the position, the seventh is the colour
      // and the last two are the texture coordinates.
      RVertex v[4];
      v[0] = {x, y, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0};
      v[1] = {x + kQuad, y, 0, 0, 0, 0, 0xFFFFFFFF, 1, 0};
      // Strip order top-left, top-right, bottom-left, bottom-right makes the same two triangles
      // the raw loop lists as six vertices.
      v[2] = {x, y + kQuad, 0, 0, 0, 0, 0xFFFFFFFF, 0, 1};
      v[3] = {x + kQuad, y + kQuad, 0, 0, 0, 0, 0xFFFFFFFF, 1, 1};
      d.Draw(RPrimitive::TriangleStrip, v, 4);
    }
    // Flush sends the batched quads, and glFinish waits for the GPU, so each timed frame includes
    // the drawing and not only its queueing.
    d.Flush();
    glFinish();
  }
  // One item is one quad.
  state.SetItemsProcessed(state.iterations() * n);
  d.Release();
}

void BM_DeviceQuads(benchmark::State& state) { DeviceQuads(state, false); }
void BM_DeviceQuadsTwoTextures(benchmark::State& state) { DeviceQuads(state, true); }

// Maps pixels to clip space: x 0 to -1 and 640 to 1, y 0 to 1 and 480 to -1.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
out vec2 vUV;
void main() { vUV = aUV; gl_Position = vec4(aPos.x / 320.0 - 1.0, 1.0 - aPos.y / 240.0, 0.0, 1.0); }
)";
const char* kFs = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
out vec4 c;
void main() { c = texture(uTex, vUV); }
)";

// The same quads with nothing between the loop and OpenGL.
void BM_RawOpenGLQuads(benchmark::State& state) {
  CRenderDevice& d = RenderDevice();
  if (!d.Create(nullptr, kW, kH)) {  // for its context and back buffer
    state.SkipWithError("no device");
    return;
  }
  auto shader = [](GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint prog = glCreateProgram();
  glAttachShader(prog, shader(GL_VERTEX_SHADER, kVs));
  glAttachShader(prog, shader(GL_FRAGMENT_SHADER, kFs));
  glLinkProgram(prog);
  glUseProgram(prog);
  GLuint vao, vbo, tex;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  // A stride of 16 bytes is four floats per vertex: position at offset 0 and texture coordinates
  // at offset 8, as in each row of q.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, (void*)8);
  const auto px = Checker();
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // With GL_BGRA and GL_UNSIGNED_INT_8_8_8_8_REV, each 32-bit word is read with alpha in its top
  // byte, then red, green and blue.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuad, kQuad, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               px.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Unbinding any sampler object from unit 0 makes the texture's own nearest filtering apply.
  glBindSampler(0, 0);
  // Source-alpha blending, so the translucent checker squares are blended.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const int n = static_cast<int>(state.range(0));
  // Kept outside the loop so clear() keeps its capacity: 1000 quads need 24000 floats, allocated
  // only in the first frame.
  std::vector<float> verts;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    verts.clear();
    for (int i = 0; i < n; ++i) {
      const float x = float((i * 37) % (kW - kQuad)), y = float((i * 91) % (kH - kQuad));
      const float q[6][4] = {{x, y, 0, 0},         {x + kQuad, y, 1, 0}, {x, y + kQuad, 0, 1},
                             {x + kQuad, y, 1, 0}, {x, y + kQuad, 0, 1}, {x + kQuad, y + kQuad, 1, 1}};
      for (auto& p : q) verts.insert(verts.end(), p, p + 4);
    }
    // The frame's only upload re-specifies the whole buffer, and the single glDrawArrays below
    // draws n * 6 vertices.
    glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(float), verts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, n * 6);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * n);
  glDeleteTextures(1, &tex);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(prog);
  d.Release();
}

}  // namespace

// UseRealTime measures wall-clock time, which includes the wait inside glFinish.
BENCHMARK(BM_DeviceQuads)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceQuadsTwoTextures)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawOpenGLQuads)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
