// 2D drawing: the drawing state (colour, alpha, circle precision, depth,
// blend mode), untextured shapes, primitive lists, textured quads on a
// texture id, and sprites and backgrounds drawn through them.
//
// Coordinates are room coordinates; the camera in force maps them to the
// screen. Game colours are 0xBBGGRR integers (red in the low byte); device
// colours are 0xAARRGGBB. Angles of the texture operations are in radians,
// those of sprites and backgrounds in degrees.
#pragma once

#include <cstdint>

// ---- Colours -----------------------------------------------------------

// The device colour of game colour c with alpha a (clamped to 0..1).
std::uint32_t DrawDeviceColor(std::int64_t c, double a);

// The colour functions of the script language; channels are not clamped
// where they are composed.
std::int64_t MakeColorRgb(std::int64_t r, std::int64_t g, std::int64_t b);
std::int64_t MakeColorHsv(std::int64_t h, std::int64_t s, std::int64_t v);
std::int64_t ColorGetRed(std::int64_t c);
std::int64_t ColorGetGreen(std::int64_t c);
std::int64_t ColorGetBlue(std::int64_t c);
int ColorGetHue(std::int64_t c);
int ColorGetSaturation(std::int64_t c);
int ColorGetValue(std::int64_t c);
std::int64_t MergeColor(std::int64_t c1, std::int64_t c2, double amount);

// ---- Drawing state -----------------------------------------------------

// The z of every 2D vertex.
void SetDrawDepth(double depth);
double DrawDepth();

void DrawSetColor(std::int64_t colour);
// The game colour (alpha dropped).
std::int32_t DrawGetColor();
// The current colour as a device colour, alpha included.
std::uint32_t DrawCurrentDeviceColor();
void DrawSetAlpha(double alpha);
double DrawGetAlpha();
// Rounded to a multiple of 4 between 4 and 64.
void DrawSetCirclePrecision(int n);
int DrawCirclePrecision();
// 0 normal, 1 add, 2 max, 3 subtract (others: normal).
void DrawSetBlendMode(int mode);
// Factors by their numbers 1 (zero) to 11 (source alpha saturated).
void DrawSetBlendModeExt(int source, int destination);
// Back to the initial state: black, opaque, precision 24.
void DrawResetState();

// The whole render target filled with the colour, opaque.
void DrawClear(int colour);
void DrawClearAlpha(int colour, double alpha);

// ---- Untextured shapes -------------------------------------------------
// Plain forms use the current colour and alpha; colour forms take game
// colours drawn with the current alpha.

void DrawPoint(double x, double y);
void DrawPointColor(double x, double y, std::int64_t c);
void DrawLine(double x1, double y1, double x2, double y2);
void DrawLineColor(double x1, double y1, double x2, double y2, std::int64_t c1, std::int64_t c2);
void DrawLineWidth(double x1, double y1, double x2, double y2, double w);
void DrawLineWidthColor(double x1, double y1, double x2, double y2, double w, std::int64_t c1,
                        std::int64_t c2);
void DrawRectangle(double x1, double y1, double x2, double y2, bool outline);
void DrawRectangleColor(double x1, double y1, double x2, double y2, std::int64_t c1,
                        std::int64_t c2, std::int64_t c3, std::int64_t c4, bool outline);
void DrawRoundRect(double x1, double y1, double x2, double y2, bool outline);
// c1 at the centre, c2 on the rim.
void DrawRoundRectColor(double x1, double y1, double x2, double y2, std::int64_t c1,
                        std::int64_t c2, bool outline);
void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline);
void DrawTriangleColor(double x1, double y1, double x2, double y2, double x3, double y3,
                       std::int64_t c1, std::int64_t c2, std::int64_t c3, bool outline);
void DrawEllipse(double x1, double y1, double x2, double y2, bool outline);
void DrawEllipseColor(double x1, double y1, double x2, double y2, std::int64_t c1, std::int64_t c2,
                      bool outline);
void DrawCircle(double x, double y, double r, bool outline);
void DrawCircleColor(double x, double y, double r, std::int64_t c1, std::int64_t c2, bool outline);
void DrawArrow(double x1, double y1, double x2, double y2, double size);
void DrawButton(double x1, double y1, double x2, double y2, bool up);
// direction: 0 from the left, 1 from the right, 2 from the top, 3 from the bottom.
void DrawHealthbar(double x1, double y1, double x2, double y2, double amount,
                   std::int64_t back_colour, std::int64_t min_colour, std::int64_t max_colour,
                   int direction, bool show_back, bool show_border);
// False when the path does not exist (the caller reports it).
bool DrawPath(int path, double x, double y, bool absolute);

// ---- Primitive lists ---------------------------------------------------

inline constexpr int kPrimitiveListMax = 1001;

// Empties the list; kind 1 points .. 6 triangle fan; texture -1 for none.
void DrawPrimitiveBegin(int kind, int texture);
// A vertex with u = v = 0 in the current colour and alpha.
void DrawVertex(double x, double y);
// A vertex with its own device colour; ignored once the list is full.
void DrawVertexArgb(double x, double y, double u, double v, std::uint32_t argb);
void DrawPrimitiveEnd();
int DrawPrimitiveCount();  // vertices in the list

// ---- Textured quads on a texture id ------------------------------------
// Each does nothing for an id that does not exist, switches the device to
// clamped addressing and draws with the current drawing depth.

void DrawTextureQuad(int texture, double x, double y);
void DrawTextureQuadExt(int texture, double x, double y, double xscale, double yscale, double angle,
                        int colour, double alpha, double ox, double oy);
// Upright quads drawn as point sprites, one primitive a quad in place of two
// triangles, exactly the same pixels in exactly the same colours.
// DrawQuadSpriteScale() is the most pixels a unit spans under the
// transforms in force, 0 when quads cannot go as sprites (turned, mirrored
// or projected transforms, or lighting on). TextureQuadFitsSprite tells
// whether DrawTextureQuadExt's quad with these arguments can go as a
// sprite: upright, not mirrored and not too large for a sprite, with
// pixel_scale above 0. DrawTextureQuadAsSprite then draws what
// DrawTextureQuadExt draws with the same arguments and returns true;
// otherwise it draws nothing and returns false.
double DrawQuadSpriteScale();
bool TextureQuadFitsSprite(int texture, double xscale, double yscale, double angle,
                           double pixel_scale);
bool DrawTextureQuadAsSprite(int texture, double x, double y, double xscale, double yscale,
                             double angle, int colour, double alpha, double ox, double oy,
                             double pixel_scale);
void DrawTextureQuadPart(int texture, double left, double top, double width, double height,
                         double x, double y, double xscale, double yscale, double angle, int colour,
                         double alpha);
void DrawTextureQuadGeneral(int texture, double left, double top, double width, double height,
                            double x, double y, double xscale, double yscale, double angle, int c1,
                            int c2, int c3, int c4, double alpha);
void DrawTextureQuadTiled(int texture, double x, double y, double xscale, double yscale, int colour,
                          double alpha, double ox, double oy, double area_left, double area_top,
                          double area_width, double area_height, bool across, bool down);

// ---- Sprites and backgrounds -------------------------------------------
// Subimages are taken modulo the sprite's image count. Each returns false,
// drawing nothing, when the resource does not exist (callers report it in
// their own words); a sprite without images draws nothing.

bool DrawSprite(int sprite, int subimage, double x, double y);
bool DrawSpriteExt(int sprite, int subimage, double x, double y, double xscale, double yscale,
                   double angle_degrees, int colour, double alpha);
bool DrawSpriteStretched(int sprite, int subimage, double x, double y, double width, double height,
                         int colour, double alpha);
bool DrawSpritePart(int sprite, int subimage, int left, int top, int width, int height, double x,
                    double y, double xscale, double yscale, int colour, double alpha);
bool DrawSpriteGeneral(int sprite, int subimage, int left, int top, int width, int height, double x,
                       double y, double xscale, double yscale, double angle_degrees, int c1, int c2,
                       int c3, int c4, double alpha);
bool DrawSpriteTiled(int sprite, int subimage, double x, double y, double xscale, double yscale,
                     int colour, double alpha, double area_left, double area_top, double area_width,
                     double area_height);

bool DrawBackground(int background, double x, double y);
bool DrawBackgroundExt(int background, double x, double y, double xscale, double yscale,
                       double angle_degrees, int colour, double alpha);
bool DrawBackgroundStretched(int background, double x, double y, double width, double height,
                             int colour, double alpha);
bool DrawBackgroundPart(int background, int left, int top, int width, int height, double x,
                        double y, double xscale, double yscale, int colour, double alpha);
bool DrawBackgroundGeneral(int background, int left, int top, int width, int height, double x,
                           double y, double xscale, double yscale, double angle_degrees, int c1,
                           int c2, int c3, int c4, double alpha);
bool DrawBackgroundTiled(int background, double x, double y, double xscale, double yscale,
                         int colour, double alpha, double area_left, double area_top,
                         double area_width, double area_height, bool across, bool down);
