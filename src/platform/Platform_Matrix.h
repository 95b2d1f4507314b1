// 4x4 matrices in the row-vector convention of the drawing device: a point
// is a row (x, y, z, 1) multiplied on the left, so a chain of transforms reads
// left to right (world, then view, then projection). The camera helpers build
// left-handed matrices: x right, y up, z away from the viewer, depth 0 at the
// near plane and 1 at the far plane.
#pragma once

struct RMatrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  bool operator==(const RMatrix&) const = default;
};

struct RVector3 {
  float x = 0, y = 0, z = 0;
};

RMatrix MatrixIdentity();
// a then b: the product a x b.
RMatrix MatrixMultiply(const RMatrix& a, const RMatrix& b);
RMatrix MatrixTranslation(float x, float y, float z);
RMatrix MatrixScaling(float x, float y, float z);
// Rotations by an angle in radians, clockwise when looking along the axis
// towards the origin (the left-handed sense).
RMatrix MatrixRotationX(float angle);
RMatrix MatrixRotationY(float angle);
RMatrix MatrixRotationZ(float angle);
// The same sense about any axis (normalised here; a zero axis gives the
// identity).
RMatrix MatrixRotationAxis(RVector3 axis, float angle);
// A view from eye towards at with the given up direction.
RMatrix MatrixLookAtLH(RVector3 eye, RVector3 at, RVector3 up);
// An orthographic projection of a w x h box centred on the view axis.
RMatrix MatrixOrthoLH(float w, float h, float zn, float zf);
// A perspective projection whose near plane is w x h.
RMatrix MatrixPerspectiveLH(float w, float h, float zn, float zf);
// A perspective projection from a vertical field of view (radians) and the
// width-to-height aspect.
RMatrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf);
// The point p (w = 1) transformed, divided by its w.
RVector3 MatrixTransformPoint(const RMatrix& m, RVector3 p);
