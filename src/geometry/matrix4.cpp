#include "geometry/matrix4.h"

#include <cmath>

Matrix4 Matrix4::Identity() {
  Matrix4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return r;
}

void Matrix4::Translate(float x, float y, float z) {
  for (int row = 0; row < 4; ++row) {
    m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
  }
}

void Matrix4::Scale(float x, float y, float z) {
  for (int row = 0; row < 4; ++row) {
    m[row] *= x;
    m[4 + row] *= y;
    m[8 + row] *= z;
  }
}

void Matrix4::Rotate(float degrees, float x, float y, float z) {
  const float length = std::sqrt(x * x + y * y + z * z);
  if (length <= 1.0e-4f) return;  // no axis: the GL leaves the matrix alone too
  x /= length;
  y /= length;
  z /= length;
  const float radians = degrees * float(kPi / 180.0);
  const float s = std::sin(radians);
  const float c = std::cos(radians);
  const float oneC = 1.0f - c;

  float r[16] = {};  // column-major rotation about the unit axis
  r[0] = oneC * x * x + c;
  r[4] = oneC * x * y - z * s;
  r[8] = oneC * z * x + y * s;
  r[1] = oneC * x * y + z * s;
  r[5] = oneC * y * y + c;
  r[9] = oneC * y * z - x * s;
  r[2] = oneC * z * x - y * s;
  r[6] = oneC * y * z + x * s;
  r[10] = oneC * z * z + c;
  r[15] = 1.0f;

  // this = this * r; r's last row and column are those of the identity
  float out[16];
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      out[column * 4 + row] = m[row] * r[column * 4] + m[4 + row] * r[column * 4 + 1] + m[8 + row] * r[column * 4 + 2];
    }
    out[12 + row] = m[12 + row];
  }
  for (int i = 0; i < 16; ++i) m[i] = out[i];
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 p;
  for (int i = 0; i < 4; ++i) {
    const float ai0 = a.m[i], ai1 = a.m[4 + i], ai2 = a.m[8 + i], ai3 = a.m[12 + i];
    for (int j = 0; j < 4; ++j) {
      p.m[j * 4 + i] = ai0 * b.m[j * 4] + ai1 * b.m[j * 4 + 1] + ai2 * b.m[j * 4 + 2] + ai3 * b.m[j * 4 + 3];
    }
  }
  return p;
}

void Matrix4::Multiply(const Matrix4& right) { *this = *this * right; }

namespace {

// The utility library's normalisation: a square root in double, stored in single, each component
// divided by it.
void Normalise(float v[3]) {
  const float r = float(std::sqrt(double(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
  if (r == 0.0f) return;
  v[0] /= r;
  v[1] /= r;
  v[2] /= r;
}

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void Matrix4::LookAt(const Float3& eye, const Float3& centre, const Float3& up) {
  // the differences are taken in double (the library's arguments are doubles) and stored in single
  float forward[3] = {float(double(centre.x) - double(eye.x)), float(double(centre.y) - double(eye.y)),
                      float(double(centre.z) - double(eye.z))};
  float upward[3] = {up.x, up.y, up.z};
  Normalise(forward);
  float side[3];
  Cross(forward, upward, side);
  Normalise(side);
  Cross(side, forward, upward);

  Matrix4 view = Identity();
  view.m[0] = side[0];
  view.m[4] = side[1];
  view.m[8] = side[2];
  view.m[1] = upward[0];
  view.m[5] = upward[1];
  view.m[9] = upward[2];
  view.m[2] = -forward[0];
  view.m[6] = -forward[1];
  view.m[10] = -forward[2];
  Multiply(view);
  Translate(-eye.x, -eye.y, -eye.z);
}

Matrix4 Matrix4::Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
  const double radians = double(fovDegrees) / 2 * 3.14159265358979323846 / 180;
  const double deltaZ = double(farPlane) - double(nearPlane);
  const double sine = std::sin(radians);
  Matrix4 p = Identity();
  if (deltaZ == 0 || sine == 0 || aspect == 0) return p;  // the library leaves the matrix alone
  const double cotangent = std::cos(radians) / sine;
  p.m[0] = float(cotangent / double(aspect));
  p.m[5] = float(cotangent);
  p.m[10] = float(-(double(farPlane) + double(nearPlane)) / deltaZ);
  p.m[11] = -1.0f;
  p.m[14] = float(-2 * double(nearPlane) * double(farPlane) / deltaZ);
  p.m[15] = 0.0f;
  return p;
}

Matrix4 Matrix4::Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
  Matrix4 o = Identity();
  o.m[0] = 2.0f / (right - left);
  o.m[12] = -(right + left) / (right - left);
  o.m[5] = 2.0f / (top - bottom);
  o.m[13] = -(top + bottom) / (top - bottom);
  o.m[10] = -2.0f / (farPlane - nearPlane);
  o.m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return o;
}

Matrix3 Matrix4::NormalMatrix() const {
  // the inverse of the upper 3 x 3 by its cofactors, transposed: the cofactors over the determinant
  const float a = m[0], b = m[4], c = m[8];
  const float d = m[1], e = m[5], f = m[9];
  const float g = m[2], h = m[6], i = m[10];
  const float co[9] = {e * i - f * h, f * g - d * i, d * h - e * g,   // cofactors of a, b, c
                       c * h - b * i, a * i - c * g, b * g - a * h,   // of d, e, f
                       b * f - c * e, c * d - a * f, a * e - b * d};  // of g, h, i
  const float det = a * co[0] + b * co[1] + c * co[2];
  Matrix3 n;
  if (det == 0.0f) {
    const float upper[9] = {a, d, g, b, e, h, c, f, i};
    for (int k = 0; k < 9; ++k) n.m[k] = upper[k];
    return n;
  }
  const float inv = 1.0f / det;
  // (M^-1)^T has the cofactor of element (row r, column c) at (r, c)
  n.m[0] = co[0] * inv;  // row 0, column 0
  n.m[3] = co[1] * inv;  // row 0, column 1
  n.m[6] = co[2] * inv;
  n.m[1] = co[3] * inv;
  n.m[4] = co[4] * inv;
  n.m[7] = co[5] * inv;
  n.m[2] = co[6] * inv;
  n.m[5] = co[7] * inv;
  n.m[8] = co[8] * inv;
  return n;
}

Float3 Matrix4::TransformPoint(const Float3& p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Float3 Matrix4::TransformVector(const Float3& v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
          m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}
