// The swaying strands of the demo's creatures (the octopus and the jellyfish): one cubic curve
// from a fixed base to a tip that swings with the clock. It does NOT draw anything: each scene
// samples the paths with Evaluate and draws them its own way.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/bezier_path.h"
#include "geometry/float3.h"

struct Tentacle {
  Float3 base;       // first point of the path; never moves
  Float3 tip;        // rest position of the last point
  float length = 0;  // factor applied when the tip was computed
  BezierPath path;   // second point and second control are rewritten by AnimateTentacles
  Float3 control0;   // control of the base, as baked into the path; never moves
  Float3 control1;   // rest position of the tip's control
  Float3 frequency;  // angular rate of the sway per axis
};

// Both builders draw from the shared generator; the order of draws shapes every creature, so
// callers reseed before the first one. A triple fills z first, x last.
// Octopus: base (0, 0, 0), length 1, the tip a drawn triple in [-1, 1], the frequency 1 + r per
// axis. 14 draws.
Tentacle BuildOctopusTentacle();
// Jellyfish: base on a body vertex, length 2, the tip (position + normal) * 2, the frequency
// 2.5 r per axis. 11 draws.
Tentacle BuildJellyfishTentacle(const Float3& position, const Float3& normal);

// The sway: every tip and its control move by (sin(phi fx), sin(phi fy), sin(phi fz)) from rest,
// with phi = timeMs * 0.0009. A function of the absolute time only, not of the frame rate.
void AnimateTentacles(std::vector<Tentacle>& tentacles, int32_t timeMs);
