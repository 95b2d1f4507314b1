// 3D mode: the mode switch and its flags, the 3D vertex list, the ready-made
// shapes, cameras, the world transform and its stack, lights, and drawing
// the recorded models. Everything draws through the one device; the render
// states it changes (hidden-surface removal, culling, lighting, shading,
// fog) are the display's shared states, so a device reset puts them back.
// The transforms and lights live in the device only and are not restored
// after a reset.
#pragma once

#include <cstdint>

#include "graphics/Graphics_Model.h"
#include "platform/Platform_Matrix.h"
#include "platform/Platform_Render.h"

// ---- Mode --------------------------------------------------------------

// Switches 3D mode on or off; perspective and hidden-surface removal follow
// the mode. Nothing happens when the mode is already so. A device that
// cannot be reset shows "Failed to use 3D mode.", goes back to 2D and gives
// false.
bool D3dSetMode(bool on);
bool D3dMode();
// The drawing depth: clamped to -16000..16000 in 3D mode, always 0 outside.
void D3dSetDepth(double depth);

// ---- Vertex list -------------------------------------------------------

inline constexpr int kD3dVertexMax = 1001;

// Empties the list; kind 1 points .. 6 triangle fan; texture -1 for none.
void D3dPrimitiveBegin(int kind, int texture);
// Appends a vertex; ignored once the list holds kD3dVertexMax.
void D3dAddVertex(const RVertex& v);
// A vertex in the current drawing colour and alpha, normal (0, 0, 0) and
// texture coordinates (0, 0); callers fill in what they were given.
RVertex D3dPlainVertex(double x, double y, double z);
// Draws the list when it makes at least one primitive of its kind; the
// list stays as it is.
void D3dPrimitiveEnd();
int D3dVertexCount();
const RVertex& D3dVertexAt(int i);

// ---- Shapes ------------------------------------------------------------
// Each draws with texture repeat on and puts the previous repeat setting
// back, in the current drawing colour and alpha; hrepeat and vrepeat scale
// the texture coordinates.

struct RD3dBox {
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
};
void D3dDrawBlock(const RD3dBox& b, int texture, double hrepeat, double vrepeat);
void D3dDrawWall(const RD3dBox& b, int texture, double hrepeat, double vrepeat);
void D3dDrawFloor(const RD3dBox& b, int texture, double hrepeat, double vrepeat);
// Steps are clamped to 3..128.
void D3dDrawCylinder(const RD3dBox& b, int texture, double hrepeat, double vrepeat, bool closed,
                     int steps);
void D3dDrawCone(const RD3dBox& b, int texture, double hrepeat, double vrepeat, bool closed,
                 int steps);
void D3dDrawEllipsoid(const RD3dBox& b, int texture, double hrepeat, double vrepeat, int steps);

// ---- Entries of a kind ---------------------------------------------------
// The drawing functions and the models share one reading of the values of
// each kind (Graphics_Model.h): a vertex kind's position, then its normal,
// texture coordinates and colour with alpha, as far as the kind has them; a
// shape's corners, repeats, then the closed flag and steps.

// Appends the vertex of kind 2..9 moved by (dx, dy, dz).
void D3dAddVertexOfKind(int kind, const double* values, double dx, double dy, double dz);
// Draws the shape of kind 10..15 with both corners moved by (dx, dy, dz).
void D3dDrawShapeOfKind(int kind, const double* values, int texture, double dx, double dy,
                        double dz);

// ---- Cameras -----------------------------------------------------------

// The view from `from` towards `to` with the up vector; the projection
// stays.
void D3dSetView(RVector3 from, RVector3 to, RVector3 up);
// Perspective projection from a vertical field of view in degrees.
void D3dSetPerspectiveProjection(double angle, double aspect, double znear, double zfar);

// ---- World transform ---------------------------------------------------

// Rotations by an angle in degrees, in the sense of the 2D drawing
// (counter-clockwise on the screen for z).
RMatrix D3dRotationX(double degrees);
RMatrix D3dRotationY(double degrees);
RMatrix D3dRotationZ(double degrees);
RMatrix D3dRotationAxis(double xa, double ya, double za, double degrees);
void D3dTransformSet(const RMatrix& m);
// world := world x m: m applies after the transforms already in place.
void D3dTransformAdd(const RMatrix& m);

inline constexpr int kTransformStackSlots = 1001;
void D3dTransformStackClear();
bool D3dTransformStackEmpty();
// False when full; else the world matrix goes on top.
bool D3dTransformStackPush();
// False when empty; else the world takes the top matrix, which is dropped.
bool D3dTransformStackPop();
// False when empty; else the world takes the top matrix, which stays.
bool D3dTransformStackTop();
// False when empty; else the top matrix is dropped.
bool D3dTransformStackDiscard();

// ---- Lights ------------------------------------------------------------

inline constexpr int kD3dLights = 8;
// Indices outside 0..kD3dLights-1 are ignored. Colours are game colours.
void D3dLightDefineDirection(int index, double dx, double dy, double dz, std::int64_t colour);
void D3dLightDefinePoint(int index, double x, double y, double z, double range,
                         std::int64_t colour);
void D3dLightEnable(int index, bool on);

// ---- Models ------------------------------------------------------------

CModelTable& D3dModels();
// Replays the entries with (x, y, z) added to every position and the
// texture for every list and shape.
void D3dModelDraw(const C3D_Model& model, double x, double y, double z, int texture);
