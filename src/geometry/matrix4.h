// A 4 x 4 single-precision matrix with the operations of the fixed-function matrix stack, so a
// scene can place many small objects on the CPU and hand GL one vertex array for all of them.
// It does NOT invert, project or look at: cameras stay on the GL's own stack.
#pragma once

#include "geometry/float3.h"

struct Matrix4 {
  float m[16];  // column-major, as GL stores it: m[column * 4 + row]

  static Matrix4 Identity();

  // Each multiplies the matrix on the right, as glTranslatef, glScalef and glRotatef do, with the
  // same single-precision arithmetic, so a point goes through the last operation first.
  void Translate(float x, float y, float z);
  void Scale(float x, float y, float z);
  void Rotate(float degrees, float x, float y, float z);  // the axis need not be normalised

  Float3 TransformPoint(const Float3& p) const;   // w = 1
  Float3 TransformVector(const Float3& v) const;  // w = 0: no translation
};
