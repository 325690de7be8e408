#include "geometry/tentacle.h"

#include <cmath>

#include "geometry/random.h"

namespace {

// Three draws: the first goes to z, the last to x.
Float3 DrawTriple() {
  Float3 v;
  v.z = RandomFloat();
  v.y = RandomFloat();
  v.x = RandomFloat();
  return v;
}

Float3 DrawSignedTriple() {
  Float3 v;
  v.z = 2.0f * RandomFloat() - 1.0f;
  v.y = 2.0f * RandomFloat() - 1.0f;
  v.x = 2.0f * RandomFloat() - 1.0f;
  return v;
}

Float3 Weighted(const Float3& w, const Float3& offset) { return {w.x * offset.x, w.y * offset.y, w.z * offset.z}; }

// The steps both builders share once the tip is known: the frequency triple (mapped by the
// creature's rule), the two control points pulled in along the tip, then pushed off it at random
// (less along the tip's own direction), and the baked path. 11 draws.
template <typename FrequencyRule>
Tentacle Finish(const Float3& base, float length, const Float3& tip, FrequencyRule rule) {
  Tentacle t;
  t.base = base;
  t.length = length;
  t.tip = tip;
  const Float3 f = DrawTriple();
  t.frequency = Float3(rule(f.x), rule(f.y), rule(f.z));
  t.control0 = t.tip * RandomFloat();
  t.control1 = t.tip * RandomFloat();
  Float3 n = t.tip;
  normalize(n);
  const Float3 w(1.0f - n.x, 1.0f - n.y, 1.0f - n.z);  // signed: a tip along -x doubles the x offset
  t.control0 += Weighted(w, DrawSignedTriple());
  t.control1 += Weighted(w, DrawSignedTriple());
  t.path.stagedPoints.push_back(t.base);
  t.path.stagedPoints.push_back(t.tip);
  t.path.stagedControls.push_back(t.control0);
  t.path.stagedControls.push_back(t.control1);
  t.path.Bake();
  return t;
}

}  // namespace

Tentacle BuildOctopusTentacle() {
  const float length = 1.0f;
  const Float3 tip = DrawSignedTriple() * length;
  return Finish(Float3(), length, tip, [](float r) { return (0.5f * r + 0.5f) * 2.0f; });
}

Tentacle BuildJellyfishTentacle(const Float3& position, const Float3& normal) {
  const float length = 2.0f;
  return Finish(position, length, (position + normal) * length, [](float r) { return 2.5f * r; });
}

void AnimateTentacles(std::vector<Tentacle>& tentacles, int32_t timeMs) {
  const float phi = float(double(timeMs) * 0.0009);
  for (Tentacle& t : tentacles) {
    const Float3 s(std::sin(phi * t.frequency.x), std::sin(phi * t.frequency.y), std::sin(phi * t.frequency.z));
    if (t.path.count < 2) continue;
    t.path.controls[1] = t.control1 + s;
    t.path.points[1] = t.tip + s;
  }
}
