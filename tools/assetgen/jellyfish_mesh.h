// The jellyfish body: a closed bell around the origin, written in the demo's ".q3d" mesh format
// (16-byte header V / E / T, E extra words, V x (x y z u v) floats, T x (3 uint16 + 1 pad byte),
// little-endian). Triangles run counter-clockwise seen from outside. Each vertex grows one
// tentacle along its normal in the jellyfish scene, so the rings are dense below the rim
// (tentacles hang and spread) and sparse on the dome.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct BodyVertex {
  float x, y, z, u, v;
};

struct BodyMesh {
  std::vector<BodyVertex> vertices;
  std::vector<std::array<uint16_t, 3>> triangles;
};

BodyMesh BuildJellyfishBody();

// Every triangle's normal points away from the origin (the bell is star-shaped about it).
bool FacesOutward(const BodyMesh& mesh);

std::vector<uint8_t> EncodeQ3d(const BodyMesh& mesh);
