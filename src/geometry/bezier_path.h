// A piecewise cubic curve through a list of points, each point with one absolute control point.
// Points are staged, then baked into fixed arrays once. It does NOT reflect control points or
// resample the curve: every path in the demo is one cubic segment between two points.
#pragma once

#include <vector>

#include "geometry/float3.h"

struct BezierPath {
  std::vector<Float3> points;    // count entries after Bake
  std::vector<Float3> controls;  // control i belongs to point i; count entries after Bake
  std::vector<Float3> stagedPoints;
  std::vector<Float3> stagedControls;
  int count = 0;

  // Moves the staged lists into points and controls. A control list shorter than the point list
  // leaves the missing controls at (0, 0, 0); extra staged controls are dropped.
  void Bake();
  // The curve at t: the first point at 0, the last at 1. t above 1 counts as 1; below 0 or NaN
  // as 0. A one-point path returns that point, an empty one (0, 0, 0).
  Float3 Evaluate(float t) const;
};
