// A three-component single-precision vector with the few operations the geometry and the scenes
// need. It does NOT do matrices, dot products or anything the matrix stack already does.
#pragma once

constexpr double kPi = 3.14159265358979323846;

struct Float3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Float3() = default;
  Float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  Float3& operator+=(const Float3& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
};

inline Float3 operator+(const Float3& a, const Float3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Float3 operator-(const Float3& a, const Float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Float3 operator*(const Float3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// Each component is worked out in double and rounded to float once: the products of two floats
// are exact in double, so only the final rounding remains.
inline Float3 cross(const Float3& a, const Float3& b) {
  return {float(double(a.y) * b.z - double(a.z) * b.y),
          float(double(a.z) * b.x - double(a.x) * b.z),
          float(double(a.x) * b.y - double(a.y) * b.x)};
}

// Scales v to length 1 in place and returns it; a zero vector stays zero (no division).
Float3 normalize(Float3& v);
