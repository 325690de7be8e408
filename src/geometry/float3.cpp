#include "geometry/float3.h"

#include <cmath>

Float3 normalize(Float3& v) {
  // the squared length is summed in double and rounded once, then the root is taken in float
  const float squared = float((double(v.x) * v.x + double(v.y) * v.y) + double(v.z) * v.z);
  const float length = std::sqrt(squared);
  if (length == 0.0f) return Float3();
  v.x = v.x / length;
  v.y = v.y / length;
  v.z = v.z / length;
  return v;
}
