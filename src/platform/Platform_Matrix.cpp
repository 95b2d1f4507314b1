/*
 * Builds 4x4 transform matrices in the row-vector convention, stored as m[row][column] with the
 * translation in row 3. The camera helpers build left-handed projections that map the near plane
 * to depth 0 and the far plane to 1. Matrices are combined with MatrixMultiply in application
 * order and applied with MatrixTransformPoint, which does the perspective divide. Each function
 * returns a new value and keeps no state; each builder starts from the identity that RMatrix holds
 * by default.
 */
#include "platform/Platform_Matrix.h"

#include <cmath>

RMatrix MatrixIdentity() { return RMatrix{}; }

RMatrix MatrixMultiply(const RMatrix& a, const RMatrix& b) {
  RMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      // Each entry is row i of a times column j of b, so a row vector p gives p·a·b and a is
      // applied first.
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

RMatrix MatrixTranslation(float x, float y, float z) {
  RMatrix r;
  // The point's w of 1 multiplies row 3, so this row adds (x, y, z) to every point.
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

RMatrix MatrixScaling(float x, float y, float z) {
  RMatrix r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

RMatrix MatrixRotationX(float angle) {
  RMatrix r;
  const float c = std::cos(angle), s = std::sin(angle);
  // With an angle of pi/2, the y axis row (0, 1, 0) maps to (0, 0, 1): y turns into z.
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

RMatrix MatrixRotationY(float angle) {
  RMatrix r;
  const float c = std::cos(angle), s = std::sin(angle);
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

RMatrix MatrixRotationZ(float angle) {
  RMatrix r;
  const float c = std::cos(angle), s = std::sin(angle);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

namespace {
RVector3 Sub(RVector3 a, RVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RVector3 Cross(RVector3 a, RVector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(RVector3 a, RVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RVector3 Normalize(RVector3 a) {
  const float len = std::sqrt(Dot(a, a));
  if (len == 0) return a;
  return {a.x / len, a.y / len, a.z / len};
}
}  // namespace

RMatrix MatrixRotationAxis(RVector3 axis, float angle) {
  const float len = std::sqrt(Dot(axis, axis));
  // The negated test also sends a NaN length to the identity.
  if (!(len > 0)) return RMatrix{};
  const float x = axis.x / len, y = axis.y / len, z = axis.z / len;
  const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  RMatrix r;
  // This is the axis-angle rotation formula laid out for row vectors, with the s terms placed so
  // that the matrix matches MatrixRotationX/Y/Z about the unit axes.
  r.m[0][0] = t * x * x + c, r.m[0][1] = t * x * y + s * z, r.m[0][2] = t * x * z - s * y;
  r.m[1][0] = t * x * y - s * z, r.m[1][1] = t * y * y + c, r.m[1][2] = t * y * z + s * x;
  r.m[2][0] = t * x * z + s * y, r.m[2][1] = t * y * z - s * x, r.m[2][2] = t * z * z + c;
  return r;
}

RMatrix MatrixLookAtLH(RVector3 eye, RVector3 at, RVector3 up) {
  // Take eye (0,0,-5), at the origin and up (0,1,0). This gives z = (0,0,1), x = up × z = (1,0,0)
  // and y = z × x = (0,1,0). Row 3 becomes (0,0,5), so the eye lands at the origin looking along
  // +z.
  const RVector3 z = Normalize(Sub(at, eye));
  const RVector3 x = Normalize(Cross(up, z));
  const RVector3 y = Cross(z, x);
  RMatrix r;
  r.m[0][0] = x.x, r.m[0][1] = y.x, r.m[0][2] = z.x;
  r.m[1][0] = x.y, r.m[1][1] = y.y, r.m[1][2] = z.y;
  r.m[2][0] = x.z, r.m[2][1] = y.z, r.m[2][2] = z.z;
  r.m[3][0] = -Dot(x, eye), r.m[3][1] = -Dot(y, eye), r.m[3][2] = -Dot(z, eye);
  return r;
}

RMatrix MatrixOrthoLH(float w, float h, float zn, float zf) {
  RMatrix r;
  r.m[0][0] = 2 / w;
  r.m[1][1] = 2 / h;
  // Together with row 3 this gives depth = (z - zn) / (zf - zn): 0 at zn and 1 at zf.
  r.m[2][2] = 1 / (zf - zn);
  r.m[3][2] = zn / (zn - zf);
  return r;
}

RMatrix MatrixPerspectiveLH(float w, float h, float zn, float zf) {
  RMatrix r;
  r.m[0][0] = 2 * zn / w;
  r.m[1][1] = 2 * zn / h;
  // Setting m[2][3] to 1 and m[3][3] to 0 makes w equal to the view z. With zn=1 and zf=10, z=1
  // gives (10-10)/9 = 0, and z=10 gives 90/9/10 = 1 after the divide.
  r.m[2][2] = zf / (zf - zn);
  r.m[2][3] = 1;
  r.m[3][2] = zn * zf / (zn - zf);
  r.m[3][3] = 0;
  return r;
}

RMatrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
  // This is the cotangent of half the field of view; fovy = pi/2 gives 1.
  const float ys = 1 / std::tan(fovy / 2);
  RMatrix r;
  r.m[0][0] = ys / aspect;
  r.m[1][1] = ys;
  r.m[2][2] = zf / (zf - zn);
  r.m[2][3] = 1;
  r.m[3][2] = zn * zf / (zn - zf);
  r.m[3][3] = 0;
  return r;
}

RVector3 MatrixTransformPoint(const RMatrix& m, RVector3 p) {
  float out[4];
  for (int j = 0; j < 4; ++j)
    out[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
  // The divide is skipped when w is 0, which leaves the raw coordinates, and when w is 1, where it
  // would change nothing.
  if (out[3] != 0 && out[3] != 1) return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
  return {out[0], out[1], out[2]};
}
