// The drawing device: the one place that talks to OpenGL. It offers the
// operations the graphics layer expects of a fixed-function 3D device
// (render states, textures, transforms, lights, primitives drawn from memory,
// present, read-back) and reproduces that device's conventions:
//
// - transforms are row-vector matrices (Platform_Matrix.h), left-handed, with
//   clip depth 0..1; pixel centres lie on integer screen coordinates, and
//   texel (0, 0) and pixel row 0 are the top of an image;
// - colours are 32-bit 0xAARRGGBB values (vertex colours, clears, pixels);
// - the back buffer has no alpha channel: it reads back as opaque and
//   destination-alpha blending sees 1.
//
// Render states are small values; the device compares each with the state in
// force and touches OpenGL only for what changed. Primitives are gathered
// into batches that are drawn when a state, the texture or the target
// changes, or before anything reads or presents pixels.
//
// The device runs on a visible window or, with no window, on a hidden one of
// its own (SDL's off-screen driver with EGL when there is no display), so
// headless runs and tests draw exactly what a player would see.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Platform_Matrix.h"

struct SDL_Window;

enum class RPrimitive {
  PointList = 1,
  LineList = 2,
  LineStrip = 3,
  TriangleList = 4,
  TriangleStrip = 5,
  TriangleFan = 6
};

// One vertex as the drawing code builds it.
struct RVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  std::uint32_t color = 0xFFFFFFFF;  // 0xAARRGGBB
  float u = 0, v = 0;
};

// Blend factors by their device numbers: 1 zero, 2 one, 3 source colour,
// 4 inverse source colour, 5 source alpha, 6 inverse source alpha,
// 7 destination alpha, 8 inverse destination alpha, 9 destination colour,
// 10 inverse destination colour, 11 source alpha saturated.
struct RBlendState {
  int src = 5, dst = 6;
  bool operator==(const RBlendState&) const = default;
};

struct RSamplerState {
  bool linear = true;  // linear magnification and minification, else point
  bool wrap = false;   // wrap addressing in u and v, else clamp
  bool operator==(const RSamplerState&) const = default;
};

struct RRasterState {
  bool depth_test = false;   // less-or-equal against the depth buffer, writing depth
  bool alpha_test = false;   // fragments pass when alpha > alpha_ref
  float alpha_ref = 0;       // 0..1
  bool cull_ccw = false;     // cull faces that are counter-clockwise on the screen
  bool flat = false;         // flat shading: each triangle takes its first vertex's colour
  bool operator==(const RRasterState&) const = default;
};

struct RShadeState {
  bool texture_blend = true;  // texture x vertex colour, else the texture alone
  bool lighting = false;       // vertex colour lit by the enabled lights (no ambient term)
  bool fog = false;           // linear fog on the eye-space depth
  std::uint32_t fog_color = 0;
  float fog_start = 0, fog_end = 1;
  bool operator==(const RShadeState&) const = default;
};

enum class RLightType { Point = 1, Directional = 3 };

struct RLight {
  RLightType type = RLightType::Directional;
  float r = 1, g = 1, b = 1;  // diffuse colour, 0..1
  RVector3 position;
  RVector3 direction{0, 0, 1};
  float range = 0;
  float attenuation0 = 1, attenuation1 = 0, attenuation2 = 0;
  bool operator==(const RLight& o) const;
};

enum class RTransform { World = 0, View = 1, Projection = 2 };

// A device texture: 0 is no texture.
using RTextureHandle = std::uint32_t;

struct RRect {
  int x = 0, y = 0, w = 0, h = 0;
};

class CRenderDevice {
 public:
  // Makes the OpenGL context on window (null: on a hidden window of the
  // device's own) and a back buffer of width x height pixels. False with the
  // reason in LastError() when OpenGL 3.3 cannot be had.
  bool Create(SDL_Window* window, int width, int height);
  // Drops every texture and the context.
  void Release();
  bool Exists() const { return ready_; }
  const char* LastError() const { return error_; }
  // A new back buffer of width x height (contents cleared to black). Textures
  // survive; render-target textures keep their pixels too.
  bool Reset(int width, int height);
  int BackBufferWidth() const { return back_w_; }
  int BackBufferHeight() const { return back_h_; }
  bool Headless() const { return own_window_; }
  // Whether the window's image is only refreshed by presenting.
  void SetVSync(bool on);

  // Render states; each applies only what differs from the state in force
  // (the sampler state and the texture only once a primitive is drawn
  // under them).
  void SetBlend(const RBlendState& s);
  void SetSampler(const RSamplerState& s);
  void SetRaster(const RRasterState& s);
  void SetShade(const RShadeState& s);
  const RBlendState& Blend() const { return blend_; }
  const RSamplerState& Sampler() const { return sampler_; }
  const RRasterState& Raster() const { return raster_; }
  const RShadeState& Shade() const { return shade_; }
  void SetLight(int index, const RLight& light);  // index 0..7
  void EnableLight(int index, bool on);
  void SetTransform(RTransform which, const RMatrix& m);
  const RMatrix& Transform(RTransform which) const { return transforms_[static_cast<int>(which)]; }
  // The viewport in pixels of the current target, depth range 0..1.
  void SetViewport(int x, int y, int w, int h);
  RRect Viewport() const { return viewport_; }

  // Textures hold 0xAARRGGBB pixels, row 0 at the top. The device takes any
  // size up to MaxTextureSize(); the size it allocates is reported back.
  RTextureHandle CreateTexture(int width, int height, bool render_target, int* texture_width,
                               int* texture_height);
  // Copies a w x h block of pixels (pitch in pixels) to (x, y) of level 0.
  bool FillTexture(RTextureHandle t, int x, int y, int w, int h, const std::uint32_t* pixels,
                   int pitch);
  void FreeTexture(RTextureHandle t);
  // The texture drawn by the next primitives (0: none; drawing then uses
  // opaque white in place of the texture).
  void BindTexture(RTextureHandle t);
  int MaxTextureSize() const { return max_texture_; }

  // Drawing goes to a render-target texture, or to the back buffer with 0.
  bool SetRenderTarget(RTextureHandle t);
  RTextureHandle RenderTarget() const { return target_; }

  // Fills the viewport of the current target with colour (0xAARRGGBB).
  void Clear(std::uint32_t argb);
  void ClearDepth();
  void Draw(RPrimitive type, const RVertex* vertices, int count);
  // Draws each vertex as a point sprite standing for an upright quad:
  // (x, y) its top-left corner and (nx, ny) its bottom-right corner, at
  // depth z, with the bound texture spread over it from (0, 0) to (u, v) and
  // the vertex colour. It draws exactly the pixels and colours that quad
  // draws as two triangles, as long as the transforms map it upright and
  // unmirrored (SpritePixelScale() above 0) and it spans at most
  // MaxSpriteSize() - 1 pixels.
  void DrawSprites(const RVertex* vertices, int count);
  float MaxSpriteSize() const { return max_point_size_; }
  // The most pixels one unit of x or of y spans on the target when the
  // transforms in force map the plane upright, unturned and unmirrored
  // (no projection either) and lighting is off; 0 otherwise, when quads
  // cannot be drawn as sprites.
  float SpritePixelScale() const;
  // Draws what has been gathered so far.
  void Flush();

  // Reads the rectangle (x, y, w, h) of the current target into out (w x h
  // pixels, rows from the top, 0xAARRGGBB). False when the rectangle is not
  // inside the target.
  bool ReadPixels(int x, int y, int w, int h, std::uint32_t* out);
  // Reads a whole texture (render targets and images alike).
  bool ReadTexture(RTextureHandle t, std::vector<std::uint32_t>& out, int* w, int* h);

  // Shows the source rectangle of the back buffer scaled into dest of the
  // window's client area (client_w x client_h), the rest painted in
  // border_argb. Does nothing on the device's own hidden window.
  //
  // With an overlay, overlay(context) draws over the presented image before
  // it is shown (the game's windows drawn inside the game window): during
  // the call the target is the window itself, the viewport covers its
  // drawable area with row 0 at the top, and the states it changes stay
  // changed, so the overlay puts back what it alters.
  bool Present(RRect source, RRect dest, int client_w, int client_h, std::uint32_t border_argb,
               void (*overlay)(void* context) = nullptr, void* context = nullptr);

  // Drawing is cut to a rectangle of the current target (pixels, row 0 at
  // the top) while the scissor is on.
  void SetScissor(bool on, RRect rect = {});
  bool ScissorOn() const { return scissor_on_; }
  RRect ScissorRect() const { return scissor_; }
  // The texture drawn by the next primitives.
  RTextureHandle BoundTexture() const;

  // Counters for tests and benchmarks.
  struct Stats {
    std::uint64_t batches = 0;
    std::uint64_t vertices = 0;
    std::uint64_t state_changes = 0;
  };
  const Stats& Counters() const { return stats_; }
  // Live device objects: every texture, and the framebuffers of the
  // render-target textures (the back buffer not counted).
  int LiveTextures() const;
  int LiveFramebuffers() const;

  // Copies the rectangle (xs, ys, w, h) of render target src to (x, y) of
  // render target dst, unscaled and unblended. False unless both are render
  // targets and both rectangles lie inside them.
  bool CopyTargetRect(RTextureHandle dst, int x, int y, RTextureHandle src, int xs, int ys, int w,
                      int h);
  // Reads the rectangle (x, y, w, h) of render target t into out (w x h
  // pixels, rows from the top, 0xAARRGGBB, alpha kept). False unless the
  // rectangle lies inside it.
  bool ReadTargetRect(RTextureHandle t, int x, int y, int w, int h, std::uint32_t* out);

  ~CRenderDevice();

 private:
  bool Live();
  void ApplyScissor();
  void ApplyDrawState();
  struct Impl;
  Impl* impl_ = nullptr;
  bool ready_ = false;
  bool own_window_ = false;
  const char* error_ = "";
  int back_w_ = 0, back_h_ = 0;
  int max_texture_ = 0;
  float max_point_size_ = 1;
  RBlendState blend_;
  RSamplerState sampler_;
  RRasterState raster_;
  RShadeState shade_;
  RMatrix transforms_[3];
  RRect viewport_;
  RTextureHandle target_ = 0;
  bool scissor_on_ = false;
  RRect scissor_;
  int window_rows_ = 0;  // drawable height while an overlay draws on the window, else 0
  Stats stats_;
  friend struct DeviceAccess;
};

// The program's one device.
CRenderDevice& RenderDevice();
