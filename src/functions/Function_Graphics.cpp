// The graphics family of built-in functions, registered in one place in its
// listed order: display, window and screen; drawing state and colours;
// shapes; primitive lists; textures; sprites and backgrounds; tiles. The
// drawing, colour, shape, primitive, sprite and background handlers live
// here; the display and texture handlers in Function_Display.cpp.
#include <cstdint>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Room_Class.h"
#include "functions/Function_Display.h"
#include "functions/Function_Families.h"
#include "functions/Function_Tiles.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"

namespace {

// FN gives each handler the full FunctionHandler signature: self, other, an unnamed int, result
// and args. The maybe_unused marks let bodies ignore self, result or args. Handlers read their
// arguments by fixed index and never look at the count themselves.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

// Real stores a number through SetReal. Colour values that come back as integers are cast to
// double before they are stored.
void Real(RValue& r, double v) { r.SetReal(v); }

// ---- Drawing state and colours -------------------------------------------------

FN(F_DrawSetColor) { DrawSetColor(ArgInt64(args[0])); }
FN(F_DrawSetAlpha) { DrawSetAlpha(ArgReal(args[0])); }
// The getters return the drawing colour and alpha last set by draw_set_color and draw_set_alpha,
// read back through the drawing layer.
FN(F_DrawGetColor) { Real(result, DrawGetColor()); }
FN(F_DrawGetAlpha) { Real(result, DrawGetAlpha()); }
// The table maps both make_color and make_color_rgb to this handler, so the two names behave the
// same.
FN(F_MakeColorRgb) {
  Real(result, double(MakeColorRgb(ArgInt64(args[0]), ArgInt64(args[1]), ArgInt64(args[2]))));
}
FN(F_MakeColorHsv) {
  Real(result, double(MakeColorHsv(ArgInt64(args[0]), ArgInt64(args[1]), ArgInt64(args[2]))));
}
// The red, green and blue parts each come back as an integer from the colour helpers and are
// returned as reals. Hue, saturation and value are already reals.
FN(F_ColorGetRed) { Real(result, double(ColorGetRed(ArgInt64(args[0])))); }
FN(F_ColorGetGreen) { Real(result, double(ColorGetGreen(ArgInt64(args[0])))); }
FN(F_ColorGetBlue) { Real(result, double(ColorGetBlue(ArgInt64(args[0])))); }
FN(F_ColorGetHue) { Real(result, ColorGetHue(ArgInt64(args[0]))); }
FN(F_ColorGetSaturation) { Real(result, ColorGetSaturation(ArgInt64(args[0]))); }
FN(F_ColorGetValue) { Real(result, ColorGetValue(ArgInt64(args[0]))); }
// The two colours are read as integers and the mixing amount as a real. The merged colour is
// returned as a real.
FN(F_MergeColor) {
  Real(result, double(MergeColor(ArgInt64(args[0]), ArgInt64(args[1]), ArgReal(args[2]))));
}
// Both blend-mode setters read their modes as 32-bit integers and hand them to the drawing layer
// unchanged.
FN(F_DrawSetBlendMode) { DrawSetBlendMode(ArgInt32(args[0])); }
FN(F_DrawSetBlendModeExt) { DrawSetBlendModeExt(ArgInt32(args[0]), ArgInt32(args[1])); }
// draw_clear takes only a colour. draw_clear_alpha also passes a real alpha as its second
// argument.
FN(F_DrawClear) { DrawClear(ArgInt32(args[0])); }
FN(F_DrawClearAlpha) { DrawClearAlpha(ArgInt32(args[0]), ArgReal(args[1])); }
FN(F_DrawSetCirclePrecision) { DrawSetCirclePrecision(ArgInt32(args[0])); }

// ---- Shapes --------------------------------------------------------------------

#define A(i) ArgReal(args[i])
// A(i), defined just above, reads argument i as a real. Coordinates and sizes pass through
// unconverted, and the flag arguments go through ArgBool.
FN(F_DrawPoint) { DrawPoint(A(0), A(1)); }
FN(F_DrawLine) { DrawLine(A(0), A(1), A(2), A(3)); }
FN(F_DrawLineWidth) { DrawLineWidth(A(0), A(1), A(2), A(3), A(4)); }
// In each of these shape handlers the last argument is read as a bool and passed as the final
// parameter of the drawing call.
FN(F_DrawRectangle) { DrawRectangle(A(0), A(1), A(2), A(3), ArgBool(args[4])); }
FN(F_DrawRoundrect) { DrawRoundRect(A(0), A(1), A(2), A(3), ArgBool(args[4])); }
FN(F_DrawTriangle) { DrawTriangle(A(0), A(1), A(2), A(3), A(4), A(5), ArgBool(args[6])); }
FN(F_DrawCircle) { DrawCircle(A(0), A(1), A(2), ArgBool(args[3])); }
FN(F_DrawEllipse) { DrawEllipse(A(0), A(1), A(2), A(3), ArgBool(args[4])); }
FN(F_DrawArrow) { DrawArrow(A(0), A(1), A(2), A(3), A(4)); }
FN(F_DrawButton) { DrawButton(A(0), A(1), A(2), A(3), ArgBool(args[4])); }
// draw_healthbar reads 11 arguments, matching its table entry: five reals, three 64-bit integers,
// one 32-bit integer and two bools, in that order.
FN(F_DrawHealthbar) {
  DrawHealthbar(A(0), A(1), A(2), A(3), A(4), ArgInt64(args[5]), ArgInt64(args[6]),
                ArgInt64(args[7]), ArgInt32(args[8]), ArgBool(args[9]), ArgBool(args[10]));
}
// DrawPath returns false when it draws nothing. The handler then reports a non-fatal action error
// (false) and leaves the result untouched.
FN(F_DrawPath) {
  if (!DrawPath(ArgInt32(args[0]), A(1), A(2), ArgBool(args[3])))
    ReportActionError("Trying to drawn non-existing path.", false);
}
// The _color variants add colour arguments read as 64-bit integers after the coordinates. The
// rectangle and triangle take one colour per corner, and the point takes one.
FN(F_DrawPointColor) { DrawPointColor(A(0), A(1), ArgInt64(args[2])); }
FN(F_DrawLineColor) { DrawLineColor(A(0), A(1), A(2), A(3), ArgInt64(args[4]), ArgInt64(args[5])); }
FN(F_DrawLineWidthColor) {
  DrawLineWidthColor(A(0), A(1), A(2), A(3), A(4), ArgInt64(args[5]), ArgInt64(args[6]));
}
FN(F_DrawRectangleColor) {
  DrawRectangleColor(A(0), A(1), A(2), A(3), ArgInt64(args[4]), ArgInt64(args[5]),
                     ArgInt64(args[6]), ArgInt64(args[7]), ArgBool(args[8]));
}
FN(F_DrawRoundrectColor) {
  DrawRoundRectColor(A(0), A(1), A(2), A(3), ArgInt64(args[4]), ArgInt64(args[5]),
                     ArgBool(args[6]));
}
FN(F_DrawTriangleColor) {
  DrawTriangleColor(A(0), A(1), A(2), A(3), A(4), A(5), ArgInt64(args[6]), ArgInt64(args[7]),
                    ArgInt64(args[8]), ArgBool(args[9]));
}
FN(F_DrawCircleColor) {
  DrawCircleColor(A(0), A(1), A(2), ArgInt64(args[3]), ArgInt64(args[4]), ArgBool(args[5]));
}
FN(F_DrawEllipseColor) {
  DrawEllipseColor(A(0), A(1), A(2), A(3), ArgInt64(args[4]), ArgInt64(args[5]), ArgBool(args[6]));
}

// ---- Primitive lists ---------------------------------------------------------

FN(F_DrawPrimitiveBegin) { DrawPrimitiveBegin(ArgInt32(args[0]), -1); }
// The plain draw_primitive_begin, just above, passes -1 as the texture. The _texture variant
// passes the caller's texture id as the second argument.
FN(F_DrawPrimitiveBeginTexture) { DrawPrimitiveBegin(ArgInt32(args[0]), ArgInt32(args[1])); }
FN(F_DrawPrimitiveEnd) { DrawPrimitiveEnd(); }
FN(F_DrawVertex) { DrawVertex(A(0), A(1)); }
// DrawDeviceColor combines the colour in argument 2 with the alpha in argument 3 into one device
// colour. Texture coordinates are fixed at 0, 0 because this vertex has no texture.
FN(F_DrawVertexColor) {
  DrawVertexArgb(A(0), A(1), 0, 0, DrawDeviceColor(ArgInt64(args[2]), A(3)));
}
// The vertex takes its colour from the current drawing colour and alpha, so a textured vertex uses
// whatever draw_set_color and draw_set_alpha last set.
FN(F_DrawVertexTexture) { DrawVertexArgb(A(0), A(1), A(2), A(3), DrawCurrentDeviceColor()); }
FN(F_DrawVertexTextureColor) {
  DrawVertexArgb(A(0), A(1), A(2), A(3), DrawDeviceColor(ArgInt64(args[4]), A(5)));
}

// ---- Sprites and backgrounds -------------------------------------------------

// A subimage below 0 means the calling instance's current image.
int Subimage(CInstance* self, const RValue& v) {
  // Zero and above pass through unchanged. A negative subimage, such as -1, becomes the calling
  // instance's CurrentImage(), or 0 when the handler has no instance.
  const int i = ArgInt32(v);
  if (i >= 0) return i;
  return self ? self->CurrentImage() : 0;
}
// Each sprite drawing call returns whether it drew. A false return becomes a non-fatal action
// error, and the handler's result is never set.
void NoSprite(bool drawn) {
  if (!drawn) ReportActionError("Trying to draw non-existing sprite.", false);
}
void NoBackground(bool drawn) {
  if (!drawn) ReportActionError("Trying to draw non-existing background.", false);
}
// The tiled handlers cover an area bounded by these sizes. Without a current room both are 0.
double RoomWidth() { return g_current_room ? g_current_room->width : 0; }
double RoomHeight() { return g_current_room ? g_current_room->height : 0; }

// draw_sprite's four arguments are the sprite, the subimage (resolved through Subimage), then x
// and y as reals.
FN(F_DrawSprite) { NoSprite(DrawSprite(ArgInt32(args[0]), Subimage(self, args[1]), A(2), A(3))); }
FN(F_DrawSpriteExt) {
  NoSprite(DrawSpriteExt(ArgInt32(args[0]), Subimage(self, args[1]), A(2), A(3), A(4), A(5), A(6),
                         ArgInt32(args[7]), A(8)));
}
// The plain stretched variant puts the fixed values 0xFFFFFF and 1 in the two positions where the
// _ext variant passes arguments 6 and 7.
FN(F_DrawSpriteStretched) {
  NoSprite(DrawSpriteStretched(ArgInt32(args[0]), Subimage(self, args[1]), A(2), A(3), A(4), A(5),
                               0xFFFFFF, 1));
}
FN(F_DrawSpriteStretchedExt) {
  NoSprite(DrawSpriteStretched(ArgInt32(args[0]), Subimage(self, args[1]), A(2), A(3), A(4), A(5),
                               ArgInt32(args[6]), A(7)));
}
// The plain part variant passes 1, 1, 0xFFFFFF, 1 in the four positions where draw_sprite_part_ext
// passes arguments 8 to 11. The part rectangle in arguments 2 to 5 is read as integers.
FN(F_DrawSpritePart) {
  NoSprite(DrawSpritePart(ArgInt32(args[0]), Subimage(self, args[1]), ArgInt32(args[2]),
                          ArgInt32(args[3]), ArgInt32(args[4]), ArgInt32(args[5]), A(6), A(7), 1, 1,
                          0xFFFFFF, 1));
}
FN(F_DrawSpritePartExt) {
  NoSprite(DrawSpritePart(ArgInt32(args[0]), Subimage(self, args[1]), ArgInt32(args[2]),
                          ArgInt32(args[3]), ArgInt32(args[4]), ArgInt32(args[5]), A(6), A(7), A(8),
                          A(9), ArgInt32(args[10]), A(11)));
}
// draw_sprite_general takes all 16 arguments: four integer part bounds, five reals, four integer
// colours and a final real.
FN(F_DrawSpriteGeneral) {
  NoSprite(DrawSpriteGeneral(ArgInt32(args[0]), Subimage(self, args[1]), ArgInt32(args[2]),
                             ArgInt32(args[3]), ArgInt32(args[4]), ArgInt32(args[5]), A(6), A(7),
                             A(8), A(9), A(10), ArgInt32(args[11]), ArgInt32(args[12]),
                             ArgInt32(args[13]), ArgInt32(args[14]), A(15)));
}
// The plain tiled variant fixes 1, 1, 0xFFFFFF, 1 where the _ext variant reads arguments 4 to 7.
// Both then pass 0, 0 and the room's width and height.
FN(F_DrawSpriteTiled) {
  NoSprite(DrawSpriteTiled(ArgInt32(args[0]), Subimage(self, args[1]), A(2), A(3), 1, 1, 0xFFFFFF,
                           1, 0, 0, RoomWidth(), RoomHeight()));
}
FN(F_DrawSpriteTiledExt) {
  NoSprite(DrawSpriteTiled(ArgInt32(args[0]), Subimage(self, args[1]), A(2), A(3), A(4), A(5),
                           ArgInt32(args[6]), A(7), 0, 0, RoomWidth(), RoomHeight()));
}
// Backgrounds take no subimage, so each background handler reads its arguments one position
// earlier than the matching sprite handler.
FN(F_DrawBackground) { NoBackground(DrawBackground(ArgInt32(args[0]), A(1), A(2))); }
FN(F_DrawBackgroundExt) {
  NoBackground(
      DrawBackgroundExt(ArgInt32(args[0]), A(1), A(2), A(3), A(4), A(5), ArgInt32(args[6]), A(7)));
}
// Like the sprite versions, the plain stretched and part background handlers fix 0xFFFFFF and 1,
// or 1, 1, 0xFFFFFF, 1, where their _ext forms read arguments.
FN(F_DrawBackgroundStretched) {
  NoBackground(DrawBackgroundStretched(ArgInt32(args[0]), A(1), A(2), A(3), A(4), 0xFFFFFF, 1));
}
FN(F_DrawBackgroundStretchedExt) {
  NoBackground(
      DrawBackgroundStretched(ArgInt32(args[0]), A(1), A(2), A(3), A(4), ArgInt32(args[5]), A(6)));
}
FN(F_DrawBackgroundPart) {
  NoBackground(DrawBackgroundPart(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]),
                                  ArgInt32(args[3]), ArgInt32(args[4]), A(5), A(6), 1, 1, 0xFFFFFF,
                                  1));
}
FN(F_DrawBackgroundPartExt) {
  NoBackground(DrawBackgroundPart(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]),
                                  ArgInt32(args[3]), ArgInt32(args[4]), A(5), A(6), A(7), A(8),
                                  ArgInt32(args[9]), A(10)));
}
FN(F_DrawBackgroundGeneral) {
  NoBackground(DrawBackgroundGeneral(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]),
                                     ArgInt32(args[3]), ArgInt32(args[4]), A(5), A(6), A(7), A(8),
                                     A(9), ArgInt32(args[10]), ArgInt32(args[11]),
                                     ArgInt32(args[12]), ArgInt32(args[13]), A(14)));
}
// Background tiling passes two extra true flags after the room size, which DrawSpriteTiled does
// not take.
FN(F_DrawBackgroundTiled) {
  NoBackground(DrawBackgroundTiled(ArgInt32(args[0]), A(1), A(2), 1, 1, 0xFFFFFF, 1, 0, 0,
                                   RoomWidth(), RoomHeight(), true, true));
}
FN(F_DrawBackgroundTiledExt) {
  NoBackground(DrawBackgroundTiled(ArgInt32(args[0]), A(1), A(2), A(3), A(4), ArgInt32(args[5]),
                                   A(6), 0, 0, RoomWidth(), RoomHeight(), true, true));
}
#undef A
#undef FN

// One registry entry holds the script-visible name, the handler (possibly one declared in
// Function_Display.h) and the argument count given to RegisterFunction.
struct RGraphicsFunction {
  const char* name;
  FunctionHandler handler;
  int argc;
};

// The family in its registry order.
const RGraphicsFunction kGraphicsFunctions[] = {
    // Display, window and screen.
    {"display_get_width", &F_DisplayGetWidth, 0},
    {"display_get_height", &F_DisplayGetHeight, 0},
    {"display_get_colordepth", &F_DisplayGetColordepth, 0},
    {"display_get_frequency", &F_DisplayGetFrequency, 0},
    {"display_set_size", &F_DisplaySetSize, 2},
    {"display_set_colordepth", &F_DisplaySetColordepth, 1},
    {"display_set_frequency", &F_DisplaySetFrequency, 1},
    {"display_set_all", &F_DisplaySetAll, 4},
    {"display_test_all", &F_DisplayTestAll, 4},
    {"display_reset", &F_DisplayReset, 0},
    {"display_mouse_get_x", &F_DisplayMouseGetX, 0},
    {"display_mouse_get_y", &F_DisplayMouseGetY, 0},
    {"display_mouse_set", &F_DisplayMouseSet, 2},
    {"window_set_visible", &F_WindowSetVisible, 1},
    {"window_get_visible", &F_WindowGetVisible, 0},
    {"window_set_fullscreen", &F_WindowSetFullscreen, 1},
    {"window_get_fullscreen", &F_WindowGetFullscreen, 0},
    {"window_set_showborder", &F_WindowSetShowborder, 1},
    {"window_get_showborder", &F_WindowGetShowborder, 0},
    {"window_set_showicons", &F_WindowSetShowicons, 1},
    {"window_get_showicons", &F_WindowGetShowicons, 0},
    {"window_set_stayontop", &F_WindowSetStayontop, 1},
    {"window_get_stayontop", &F_WindowGetStayontop, 0},
    {"window_set_sizeable", &F_WindowSetSizeable, 1},
    {"window_get_sizeable", &F_WindowGetSizeable, 0},
    {"window_set_caption", &F_WindowSetCaption, 1},
    {"window_get_caption", &F_WindowGetCaption, 0},
    {"window_set_cursor", &F_WindowSetCursor, 1},
    {"window_get_cursor", &F_WindowGetCursor, 0},
    {"window_set_color", &F_WindowSetColor, 1},
    {"window_get_color", &F_WindowGetColor, 0},
    {"window_set_position", &F_WindowSetPosition, 2},
    {"window_set_size", &F_WindowSetSize, 2},
    {"window_set_rectangle", &F_WindowSetRectangle, 4},
    {"window_center", &F_WindowCenter, 0},
    {"window_default", &F_WindowDefault, 0},
    {"window_get_x", &F_WindowGetX, 0},
    {"window_get_y", &F_WindowGetY, 0},
    {"window_get_width", &F_WindowGetWidth, 0},
    {"window_get_height", &F_WindowGetHeight, 0},
    {"window_set_region_size", &F_WindowSetRegionSize, 3},
    {"window_get_region_width", &F_WindowGetRegionWidth, 0},
    {"window_get_region_height", &F_WindowGetRegionHeight, 0},
    {"window_set_region_scale", &F_WindowSetRegionScale, 2},
    {"window_get_region_scale", &F_WindowGetRegionScale, 0},
    {"window_mouse_get_x", &F_WindowMouseGetX, 0},
    {"window_mouse_get_y", &F_WindowMouseGetY, 0},
    {"window_mouse_set", &F_WindowMouseSet, 2},
    {"window_view_mouse_get_x", &F_WindowViewMouseGetX, 1},
    {"window_view_mouse_get_y", &F_WindowViewMouseGetY, 1},
    {"window_view_mouse_set", &F_WindowViewMouseSet, 3},
    {"window_views_mouse_get_x", &F_WindowViewsMouseGetX, 0},
    {"window_views_mouse_get_y", &F_WindowViewsMouseGetY, 0},
    {"window_views_mouse_set", &F_WindowViewsMouseSet, 2},
    {"set_synchronization", &F_SetSynchronization, 1},
    {"set_automatic_draw", &F_SetAutomaticDraw, 1},
    {"screen_redraw", &F_ScreenRedraw, 0},
    {"screen_refresh", &F_ScreenRefresh, 0},
    {"screen_wait_vsync", &F_ScreenWaitVsync, 0},
    {"screen_save", &F_ScreenSave, 1},
    {"screen_save_part", &F_ScreenSavePart, 5},
    {"draw_getpixel", &F_DrawGetpixel, 2},
    // Drawing state and colours.
    {"draw_set_color", &F_DrawSetColor, 1},
    {"draw_set_alpha", &F_DrawSetAlpha, 1},
    {"draw_get_color", &F_DrawGetColor, 0},
    {"draw_get_alpha", &F_DrawGetAlpha, 0},
    {"make_color", &F_MakeColorRgb, 3},
    {"make_color_rgb", &F_MakeColorRgb, 3},
    {"make_color_hsv", &F_MakeColorHsv, 3},
    {"color_get_red", &F_ColorGetRed, 1},
    {"color_get_green", &F_ColorGetGreen, 1},
    {"color_get_blue", &F_ColorGetBlue, 1},
    {"color_get_hue", &F_ColorGetHue, 1},
    {"color_get_saturation", &F_ColorGetSaturation, 1},
    {"color_get_value", &F_ColorGetValue, 1},
    {"merge_color", &F_MergeColor, 3},
    {"draw_set_blend_mode", &F_DrawSetBlendMode, 1},
    {"draw_set_blend_mode_ext", &F_DrawSetBlendModeExt, 2},
    {"draw_clear", &F_DrawClear, 1},
    {"draw_clear_alpha", &F_DrawClearAlpha, 2},
    {"draw_set_circle_precision", &F_DrawSetCirclePrecision, 1},
    // Shapes.
    {"draw_point", &F_DrawPoint, 2},
    {"draw_line", &F_DrawLine, 4},
    {"draw_line_width", &F_DrawLineWidth, 5},
    {"draw_rectangle", &F_DrawRectangle, 5},
    {"draw_roundrect", &F_DrawRoundrect, 5},
    {"draw_triangle", &F_DrawTriangle, 7},
    {"draw_circle", &F_DrawCircle, 4},
    {"draw_ellipse", &F_DrawEllipse, 5},
    {"draw_arrow", &F_DrawArrow, 5},
    {"draw_button", &F_DrawButton, 5},
    {"draw_healthbar", &F_DrawHealthbar, 11},
    {"draw_path", &F_DrawPath, 4},
    {"draw_point_color", &F_DrawPointColor, 3},
    {"draw_line_color", &F_DrawLineColor, 6},
    {"draw_line_width_color", &F_DrawLineWidthColor, 7},
    {"draw_rectangle_color", &F_DrawRectangleColor, 9},
    {"draw_roundrect_color", &F_DrawRoundrectColor, 7},
    {"draw_triangle_color", &F_DrawTriangleColor, 10},
    {"draw_circle_color", &F_DrawCircleColor, 6},
    {"draw_ellipse_color", &F_DrawEllipseColor, 7},
    // Primitive lists.
    {"draw_primitive_begin", &F_DrawPrimitiveBegin, 1},
    {"draw_primitive_begin_texture", &F_DrawPrimitiveBeginTexture, 2},
    {"draw_primitive_end", &F_DrawPrimitiveEnd, 0},
    {"draw_vertex", &F_DrawVertex, 2},
    {"draw_vertex_color", &F_DrawVertexColor, 4},
    {"draw_vertex_texture", &F_DrawVertexTexture, 4},
    {"draw_vertex_texture_color", &F_DrawVertexTextureColor, 6},
    // Textures.
    {"sprite_get_texture", &F_SpriteGetTexture, 2},
    {"background_get_texture", &F_BackgroundGetTexture, 1},
    {"texture_exists", &F_TextureExists, 1},
    {"texture_set_interpolation", &F_TextureSetInterpolation, 1},
    {"texture_set_blending", &F_TextureSetBlending, 1},
    {"texture_set_repeat", &F_TextureSetRepeat, 1},
    {"texture_get_width", &F_TextureGetWidth, 1},
    {"texture_get_height", &F_TextureGetHeight, 1},
    {"texture_preload", &F_TexturePreload, 1},
    {"texture_set_priority", &F_TextureSetPriority, 2},
    // Text: draw_set_font .. draw_text_ext_transformed_color go here.
    // Sprites and backgrounds.
    {"draw_sprite", &F_DrawSprite, 4},
    {"draw_sprite_ext", &F_DrawSpriteExt, 9},
    {"draw_sprite_stretched", &F_DrawSpriteStretched, 6},
    {"draw_sprite_stretched_ext", &F_DrawSpriteStretchedExt, 8},
    {"draw_sprite_part", &F_DrawSpritePart, 8},
    {"draw_sprite_part_ext", &F_DrawSpritePartExt, 12},
    {"draw_sprite_general", &F_DrawSpriteGeneral, 16},
    {"draw_sprite_tiled", &F_DrawSpriteTiled, 4},
    {"draw_sprite_tiled_ext", &F_DrawSpriteTiledExt, 8},
    {"draw_background", &F_DrawBackground, 3},
    {"draw_background_ext", &F_DrawBackgroundExt, 8},
    {"draw_background_stretched", &F_DrawBackgroundStretched, 5},
    {"draw_background_stretched_ext", &F_DrawBackgroundStretchedExt, 7},
    {"draw_background_part", &F_DrawBackgroundPart, 7},
    {"draw_background_part_ext", &F_DrawBackgroundPartExt, 11},
    {"draw_background_general", &F_DrawBackgroundGeneral, 15},
    {"draw_background_tiled", &F_DrawBackgroundTiled, 3},
    {"draw_background_tiled_ext", &F_DrawBackgroundTiledExt, 7},
    // Tiles: tile_get_x .. tile_layer_depth follow (Function_Tiles.cpp).
};

}  // namespace

void RegisterGraphicsFunctions() {
  // Entries are registered in array order, and the tile functions are registered after the whole
  // table, so they come last in the family.
  for (const RGraphicsFunction& f : kGraphicsFunctions) RegisterFunction(f.name, f.handler, f.argc);
  RegisterTileFunctions();
}
