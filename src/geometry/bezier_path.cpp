#include "geometry/bezier_path.h"

#include <cmath>

void BezierPath::Bake() {
  count = int(stagedPoints.size());
  points.assign(size_t(count), Float3());
  controls.assign(size_t(count), Float3());
  for (int i = 0; i < count; ++i) points[size_t(i)] = stagedPoints[size_t(i)];
  for (size_t i = 0; i < stagedControls.size() && i < size_t(count); ++i) controls[i] = stagedControls[i];
  stagedPoints.clear();  // capacity stays
  stagedControls.clear();
}

Float3 BezierPath::Evaluate(float t) const {
  if (count <= 0) return Float3();
  if (count == 1) return points[0];
  if (!(t >= 0.0f)) t = 0.0f;  // negative or NaN
  if (t > 1.0f) t = 1.0f;

  // Every operation below is single precision, in this order: the tentacles are defined bit for
  // bit by it.
  const float h = float(count - 1) * t;
  int i = int(std::floor(h));
  if (i > count - 2) i = count - 2;
  const float u = h - float(i);
  const float a = 1.0f - u;
  const float b0 = (a * a) * a;
  const float b1 = (3.0f * u) * (a * a);
  const float b2 = (3.0f * (u * u)) * a;
  const float b3 = (u * u) * u;
  const Float3& p0 = points[size_t(i)];
  const Float3& p1 = points[size_t(i) + 1];
  const Float3& c0 = controls[size_t(i)];
  const Float3& c1 = controls[size_t(i) + 1];
  return ((p0 * b0 + c0 * b1) + c1 * b2) + p1 * b3;
}
