#include "jellyfish_mesh.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

// One ring of the bell's profile: distance from the axis, height, vertex count, and a twist in
// fractions of a step so neighbouring rings interleave.
struct Ring {
  float rho;
  float y;
  int count;
  float twist;
};

// A round dome with few vertices over a shallow convex underside that carries most of them.
// Each vertex grows a tentacle along its normal: the underside's hang down and fan out a little
// with the curve, the rim's (where dome and underside meet) reach out and down, and only the
// dome's few rise.
constexpr Ring kRings[] = {
    {0.72f, 0.65f, 5, 0.0f},    // dome
    {1.0f, -0.42f, 10, 0.25f},  // rim
    {0.72f, -0.6f, 10, 0.75f},  // underside
    {0.44f, -0.7f, 7, 0.25f},
    {0.2f, -0.75f, 4, 0.5f},
};
constexpr float kTopRadius = 0.93f;     // apex height
constexpr float kBottomRadius = 0.77f;  // depth of the underside's centre

BodyVertex OnBell(float rho, float y, float phi) {
  return {rho * std::cos(phi), y, rho * std::sin(phi), phi / (2 * kPi), std::atan2(rho, y) / kPi};
}

}  // namespace

BodyMesh BuildJellyfishBody() {
  BodyMesh mesh;
  auto add = [&](const BodyVertex& v) {
    mesh.vertices.push_back(v);
    return uint16_t(mesh.vertices.size() - 1);
  };
  auto tri = [&](uint16_t a, uint16_t b, uint16_t c) { mesh.triangles.push_back({a, b, c}); };

  const uint16_t apex = add({0, kTopRadius, 0, 0.5f, 0});
  std::vector<uint16_t> firstOfRing;
  for (const Ring& ring : kRings) {
    firstOfRing.push_back(uint16_t(mesh.vertices.size()));
    for (int j = 0; j < ring.count; ++j) {
      add(OnBell(ring.rho, ring.y, (j + ring.twist) * 2 * kPi / ring.count));
    }
  }
  const uint16_t bottom = add({0, -kBottomRadius, 0, 0.5f, 1});

  // With phi growing around the bell and the profile running down from the apex,
  // (A, A + dphi, A one ring down) runs counter-clockwise seen from outside.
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
    const BodyVertex& a = mesh.vertices[t[0]];
    const BodyVertex& b = mesh.vertices[t[1]];
    const BodyVertex& c = mesh.vertices[t[2]];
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
  for (const BodyVertex& v : mesh.vertices) {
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
