// A 4 x 4 single-precision matrix with the operations of the fixed-function matrix stack and of
// the GL utility library's cameras, so a scene can place its objects and its camera on the CPU and
// hand the programs the very products the GL's own stack would have made. It does NOT touch GL.
#pragma once

#include "geometry/float3.h"

// A 3 x 3 matrix for directions (the normal matrix), column-major.
struct Matrix3 {
  float m[9];
};

struct Matrix4 {
  float m[16];  // column-major, as GL stores it: m[column * 4 + row]

  static Matrix4 Identity();

  // Each multiplies the matrix on the right, as glTranslatef, glScalef and glRotatef do, with the
  // same single-precision arithmetic, so a point goes through the last operation first.
  void Translate(float x, float y, float z);
  void Scale(float x, float y, float z);
  void Rotate(float degrees, float x, float y, float z);  // the axis need not be normalised
  // this * right, as glMultMatrixf does (each element summed in the order the GL sums it).
  void Multiply(const Matrix4& right);
  // Multiplies on the right by the camera gluLookAt makes: eye at `eye` looking at `centre`, with
  // `up` the way up (worked in single precision, as the utility library does, then the eye's
  // translation as glTranslated gives it).
  void LookAt(const Float3& eye, const Float3& centre, const Float3& up);

  // The GL utility library's perspective matrix: vertical field of view in degrees, width over
  // height, the near and far planes (worked in double precision, then stored in single, as
  // glMultMatrixd stores it).
  static Matrix4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
  // glOrtho's matrix (what gluOrtho2D gives with near -1 and far 1).
  static Matrix4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

  Float3 TransformPoint(const Float3& p) const;   // w = 1
  Float3 TransformVector(const Float3& v) const;  // w = 0: no translation
  // The upper 3 x 3 inverted and transposed: what turns normals as this matrix turns surfaces.
  // A matrix that flattens space (no inverse) gives its upper 3 x 3 as it is.
  Matrix3 NormalMatrix() const;
};

// a * b: the product the GL forms of its projection and model-view matrices.
Matrix4 operator*(const Matrix4& a, const Matrix4& b);
