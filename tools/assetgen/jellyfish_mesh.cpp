#include "jellyfish_mesh.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

// One ring of the bell's profile: polar angle from the top, distance from the origin, vertex
// count, and a twist in fractions of a step so neighbouring rings interleave.
struct Ring {
  float thetaDegrees;
  float radius;
  int count;
  float twist;
};

// Dome, rim and underside. The rim flares out past the dome; the underside curves back in so
// the lower half carries most of the vertices and therefore most of the tentacles.
constexpr Ring kRings[] = {
    {44, 0.97f, 6, 0.0f},    // dome
    {86, 1.04f, 12, 0.25f},  // shoulder
    {110, 1.12f, 12, 0.75f}, // flared rim
    {136, 0.8f, 12, 0.25f},  // underside
    {162, 0.58f, 6, 0.5f},   // mouth
};
constexpr float kTopRadius = 0.93f;
constexpr float kBottomRadius = 0.52f;

MeshVertex OnBell(float theta, float phi, float radius) {
  return {radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
          radius * std::sin(theta) * std::sin(phi), phi / (2 * kPi), theta / kPi};
}

}  // namespace

BodyMesh BuildJellyfishBody() {
  BodyMesh mesh;
  auto add = [&](const MeshVertex& v) {
    mesh.vertices.push_back(v);
    return uint16_t(mesh.vertices.size() - 1);
  };
  auto tri = [&](uint16_t a, uint16_t b, uint16_t c) { mesh.triangles.push_back({a, b, c}); };

  const uint16_t apex = add({0, kTopRadius, 0, 0.5f, 0});
  std::vector<uint16_t> firstOfRing;
  for (const Ring& ring : kRings) {
    firstOfRing.push_back(uint16_t(mesh.vertices.size()));
    for (int j = 0; j < ring.count; ++j) {
      add(OnBell(ring.thetaDegrees * kPi / 180, (j + ring.twist) * 2 * kPi / ring.count, ring.radius));
    }
  }
  const uint16_t bottom = add({0, -kBottomRadius, 0, 0.5f, 1});

  // With phi growing around the bell and theta growing downwards, (A, A + dphi, A + dtheta)
  // runs counter-clockwise seen from outside.
  const Ring& top = kRings[0];
  for (int j = 0; j < top.count; ++j) {
    tri(apex, uint16_t(firstOfRing[0] + (j + 1) % top.count), uint16_t(firstOfRing[0] + j));
  }
  const int ringCount = int(sizeof(kRings) / sizeof(kRings[0]));
  for (int r = 0; r + 1 < ringCount; ++r) {
    const Ring& upper = kRings[r];
    const Ring& lower = kRings[r + 1];
    auto U = [&](int i) { return uint16_t(firstOfRing[size_t(r)] + i % upper.count); };
    auto L = [&](int k) { return uint16_t(firstOfRing[size_t(r) + 1] + k % lower.count); };
    // walk both rings once around, always advancing the one whose next vertex comes first
    int i = 0, k = 0;
    while (i < upper.count || k < lower.count) {
      const float nextUpper = (i + 1 + upper.twist) / upper.count;
      const float nextLower = (k + 1 + lower.twist) / lower.count;
      if (k >= lower.count || (i < upper.count && nextUpper <= nextLower)) {
        tri(U(i), U(i + 1), L(k));
        ++i;
      } else {
        tri(U(i), L(k + 1), L(k));
        ++k;
      }
    }
  }
  const Ring& last = kRings[ringCount - 1];
  for (int j = 0; j < last.count; ++j) {
    tri(uint16_t(firstOfRing.back() + j), uint16_t(firstOfRing.back() + (j + 1) % last.count), bottom);
  }
  return mesh;
}

bool FacesOutward(const BodyMesh& mesh) {
  for (const auto& t : mesh.triangles) {
    const MeshVertex& a = mesh.vertices[t[0]];
    const MeshVertex& b = mesh.vertices[t[1]];
    const MeshVertex& c = mesh.vertices[t[2]];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3, cz = (a.z + b.z + c.z) / 3;
    if (nx * cx + ny * cy + nz * cz <= 0) return false;
  }
  return true;
}

namespace {

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>* out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(out, bits);
}

}  // namespace

std::vector<uint8_t> EncodeQ3d(const BodyMesh& mesh) {
  std::vector<uint8_t> out;
  PutU32(&out, 0);  // not interpreted by the loader
  PutU32(&out, uint32_t(mesh.vertices.size()));
  PutU32(&out, 0);  // no extra words
  PutU32(&out, uint32_t(mesh.triangles.size()));
  for (const MeshVertex& v : mesh.vertices) {
    for (float f : {v.x, v.y, v.z, v.u, v.v}) PutF32(&out, f);
  }
  for (const auto& t : mesh.triangles) {
    for (uint16_t index : t) {
      out.push_back(uint8_t(index & 0xFF));
      out.push_back(uint8_t(index >> 8));
    }
    out.push_back(0);
  }
  return out;
}
