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
