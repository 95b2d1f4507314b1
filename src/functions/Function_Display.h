// The handlers of the display, window, screen and texture functions
// (Function_Display.cpp); the graphics family registers them in its order.
#pragma once

#include <string>

#include "code/Variable_Value.h"

// Forward declarations are enough because the signatures use only references and pointers to these
// types.
class CBitmap32;
class CInstance;

// In secure mode only names in the current folder may be written; a name
// with a path is refused with a run-time error.
bool SecureWriteAllowed(const std::string& name);
// Writes a picture as PNG, or as a Windows bitmap when the name ends in
// ".bmp", under the rule above; write failures are ignored.
void SavePicture(const std::string& name, const CBitmap32& image);

// Declares each handler with the full registry signature; the definitions take the same
// parameters, with unused ones left unnamed.
#define ENCORE_DISPLAY_HANDLER(name) \
  void name(CInstance* self, CInstance* other, int argc, RValue& result, RValue* args)

// display_ handlers for the screen mode, the mode test and reset, and the mouse in screen
// coordinates.
ENCORE_DISPLAY_HANDLER(F_DisplayGetWidth);
ENCORE_DISPLAY_HANDLER(F_DisplayGetHeight);
ENCORE_DISPLAY_HANDLER(F_DisplayGetColordepth);
ENCORE_DISPLAY_HANDLER(F_DisplayGetFrequency);
ENCORE_DISPLAY_HANDLER(F_DisplaySetSize);
ENCORE_DISPLAY_HANDLER(F_DisplaySetColordepth);
ENCORE_DISPLAY_HANDLER(F_DisplaySetFrequency);
ENCORE_DISPLAY_HANDLER(F_DisplaySetAll);
ENCORE_DISPLAY_HANDLER(F_DisplayTestAll);
ENCORE_DISPLAY_HANDLER(F_DisplayReset);
ENCORE_DISPLAY_HANDLER(F_DisplayMouseGetX);
ENCORE_DISPLAY_HANDLER(F_DisplayMouseGetY);
ENCORE_DISPLAY_HANDLER(F_DisplayMouseSet);
// Window handlers, grouped as set and get pairs for each stored window property.
ENCORE_DISPLAY_HANDLER(F_WindowSetVisible);
ENCORE_DISPLAY_HANDLER(F_WindowGetVisible);
ENCORE_DISPLAY_HANDLER(F_WindowSetFullscreen);
ENCORE_DISPLAY_HANDLER(F_WindowGetFullscreen);
ENCORE_DISPLAY_HANDLER(F_WindowSetShowborder);
ENCORE_DISPLAY_HANDLER(F_WindowGetShowborder);
ENCORE_DISPLAY_HANDLER(F_WindowSetShowicons);
ENCORE_DISPLAY_HANDLER(F_WindowGetShowicons);
ENCORE_DISPLAY_HANDLER(F_WindowSetStayontop);
ENCORE_DISPLAY_HANDLER(F_WindowGetStayontop);
ENCORE_DISPLAY_HANDLER(F_WindowSetSizeable);
ENCORE_DISPLAY_HANDLER(F_WindowGetSizeable);
ENCORE_DISPLAY_HANDLER(F_WindowSetCaption);
ENCORE_DISPLAY_HANDLER(F_WindowGetCaption);
ENCORE_DISPLAY_HANDLER(F_WindowSetCursor);
ENCORE_DISPLAY_HANDLER(F_WindowGetCursor);
ENCORE_DISPLAY_HANDLER(F_WindowSetColor);
ENCORE_DISPLAY_HANDLER(F_WindowGetColor);
// Position, size, rectangle, centring and default take no result; the getters that follow read the
// client rectangle.
ENCORE_DISPLAY_HANDLER(F_WindowSetPosition);
ENCORE_DISPLAY_HANDLER(F_WindowSetSize);
ENCORE_DISPLAY_HANDLER(F_WindowSetRectangle);
ENCORE_DISPLAY_HANDLER(F_WindowCenter);
ENCORE_DISPLAY_HANDLER(F_WindowDefault);
ENCORE_DISPLAY_HANDLER(F_WindowGetX);
ENCORE_DISPLAY_HANDLER(F_WindowGetY);
ENCORE_DISPLAY_HANDLER(F_WindowGetWidth);
ENCORE_DISPLAY_HANDLER(F_WindowGetHeight);
// Region size and scale, each with its getter.
ENCORE_DISPLAY_HANDLER(F_WindowSetRegionSize);
ENCORE_DISPLAY_HANDLER(F_WindowGetRegionWidth);
ENCORE_DISPLAY_HANDLER(F_WindowGetRegionHeight);
ENCORE_DISPLAY_HANDLER(F_WindowSetRegionScale);
ENCORE_DISPLAY_HANDLER(F_WindowGetRegionScale);
// Mouse handlers in three coordinate systems: window client, one given view, and the first active
// view.
ENCORE_DISPLAY_HANDLER(F_WindowMouseGetX);
ENCORE_DISPLAY_HANDLER(F_WindowMouseGetY);
ENCORE_DISPLAY_HANDLER(F_WindowMouseSet);
ENCORE_DISPLAY_HANDLER(F_WindowViewMouseGetX);
ENCORE_DISPLAY_HANDLER(F_WindowViewMouseGetY);
ENCORE_DISPLAY_HANDLER(F_WindowViewMouseSet);
ENCORE_DISPLAY_HANDLER(F_WindowViewsMouseGetX);
ENCORE_DISPLAY_HANDLER(F_WindowViewsMouseGetY);
ENCORE_DISPLAY_HANDLER(F_WindowViewsMouseSet);
// Frame control and vertical sync, automatic drawing, screen capture and reading one pixel.
ENCORE_DISPLAY_HANDLER(F_SetSynchronization);
ENCORE_DISPLAY_HANDLER(F_SetAutomaticDraw);
ENCORE_DISPLAY_HANDLER(F_ScreenRedraw);
ENCORE_DISPLAY_HANDLER(F_ScreenRefresh);
ENCORE_DISPLAY_HANDLER(F_ScreenWaitVsync);
ENCORE_DISPLAY_HANDLER(F_ScreenSave);
ENCORE_DISPLAY_HANDLER(F_ScreenSavePart);
ENCORE_DISPLAY_HANDLER(F_DrawGetpixel);
// Texture ids of sprites and backgrounds, texture queries and preload, and the display-wide
// texture settings.
ENCORE_DISPLAY_HANDLER(F_SpriteGetTexture);
ENCORE_DISPLAY_HANDLER(F_BackgroundGetTexture);
ENCORE_DISPLAY_HANDLER(F_TextureExists);
ENCORE_DISPLAY_HANDLER(F_TextureGetWidth);
ENCORE_DISPLAY_HANDLER(F_TextureGetHeight);
ENCORE_DISPLAY_HANDLER(F_TexturePreload);
ENCORE_DISPLAY_HANDLER(F_TextureSetPriority);
ENCORE_DISPLAY_HANDLER(F_TextureSetInterpolation);
ENCORE_DISPLAY_HANDLER(F_TextureSetBlending);
ENCORE_DISPLAY_HANDLER(F_TextureSetRepeat);

#undef ENCORE_DISPLAY_HANDLER
