// The jellyfish body "data/ico.q3d", parsed here from the file format itself: a 16-byte header
// (word 0 free, then vertex count V, extra word count E, triangle count T), E 32-bit words,
// V x 5 float32 (x y z u v), T x (3 uint16 indices + 1 ignored byte), little-endian, no padding.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "test_util.h"

namespace {

struct Vec {
  double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct ParsedMesh {
  uint32_t vertexCount = 0, extraCount = 0, triangleCount = 0;
  std::vector<Vec> positions;
  std::vector<std::array<uint16_t, 3>> triangles;
};

uint32_t U32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

float F32(const std::string& b, size_t at) {
  const uint32_t bits = U32(b, at);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

class JellyfishMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = testutil::ReadText(std::string(DEMO_RELEASE_DIR) + "/data/ico.q3d");
    ASSERT_GE(bytes_.size(), 16u);
    mesh_.vertexCount = U32(bytes_, 4);
    mesh_.extraCount = U32(bytes_, 8);
    mesh_.triangleCount = U32(bytes_, 12);
    const uint64_t expected = 16 + 4ull * mesh_.extraCount + 20ull * mesh_.vertexCount + 7ull * mesh_.triangleCount;
    ASSERT_EQ(bytes_.size(), expected) << "header counts and file size disagree";
    size_t at = 16 + 4 * size_t(mesh_.extraCount);
    for (uint32_t i = 0; i < mesh_.vertexCount; ++i, at += 20) {
      mesh_.positions.push_back({F32(bytes_, at), F32(bytes_, at + 4), F32(bytes_, at + 8)});
    }
    for (uint32_t i = 0; i < mesh_.triangleCount; ++i, at += 7) {
      std::array<uint16_t, 3> t;
      for (int k = 0; k < 3; ++k) t[size_t(k)] = uint16_t(uint8_t(bytes_[at + 2 * k]) | uint8_t(bytes_[at + 2 * k + 1]) << 8);
      mesh_.triangles.push_back(t);
    }
  }
  std::string bytes_;
  ParsedMesh mesh_;
};

TEST_F(JellyfishMesh, IndicesStayBelowTheVertexCountAndUseEveryVertex) {
  ASSERT_GT(mesh_.vertexCount, 3u);
  ASSERT_GT(mesh_.triangleCount, 0u);
  EXPECT_LE(mesh_.vertexCount, 65536u);
  std::vector<int> uses(mesh_.vertexCount, 0);
  for (const auto& t : mesh_.triangles) {
    for (uint16_t i : t) {
      ASSERT_LT(i, mesh_.vertexCount);
      ++uses[i];
    }
  }
  // an unused vertex would keep a zero normal and grow its tentacle from nowhere in particular
  for (uint32_t i = 0; i < mesh_.vertexCount; ++i) EXPECT_GT(uses[i], 0) << "vertex " << i;
}

TEST_F(JellyfishMesh, LiesAroundTheOriginWithFiniteCoordinates) {
  Vec low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
  for (const Vec& p : mesh_.positions) {
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  for (double side : {low.x, low.y, low.z}) EXPECT_LT(side, 0);
  for (double side : {high.x, high.y, high.z}) EXPECT_GT(side, 0);
  for (double side : {low.x, low.y, low.z, high.x, high.y, high.z}) EXPECT_LT(std::fabs(side), 2.0);
}

// Counter-clockwise seen from outside: the normal (P1 - P0) x (P2 - P0) of every triangle points
// away from the origin the body surrounds, and the surface is closed with every edge walked once
// each way, so no face is turned against its neighbours.
TEST_F(JellyfishMesh, EveryTriangleFacesOutwardsOnAClosedSurface) {
  std::map<std::pair<int, int>, int> directedEdges;
  for (const auto& t : mesh_.triangles) {
    const Vec p0 = mesh_.positions[t[0]], p1 = mesh_.positions[t[1]], p2 = mesh_.positions[t[2]];
    const Vec normal = Cross(Sub(p1, p0), Sub(p2, p0));
    const Vec centroid{(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3};
    EXPECT_GT(Dot(normal, centroid), 0) << "triangle " << t[0] << " " << t[1] << " " << t[2];
    for (int k = 0; k < 3; ++k) ++directedEdges[{t[size_t(k)], t[size_t((k + 1) % 3)]}];
  }
  for (const auto& [edge, count] : directedEdges) {
    EXPECT_EQ(count, 1) << "edge walked twice the same way";
    const auto reverse = directedEdges.find({edge.second, edge.first});
    EXPECT_TRUE(reverse != directedEdges.end()) << "open edge " << edge.first << "-" << edge.second;
  }
}

// The jellyfish scene grows each tentacle along the vertex normal, the normalised sum of the unit
// normals (P2 - P1) x (P0 - P1) of the triangles at the vertex: all of them must point outwards.
TEST_F(JellyfishMesh, VertexNormalsPointOutwards) {
  std::vector<Vec> normals(mesh_.vertexCount, Vec{0, 0, 0});
  for (const auto& t : mesh_.triangles) {
    const Vec p0 = mesh_.positions[t[0]], p1 = mesh_.positions[t[1]], p2 = mesh_.positions[t[2]];
    Vec n = Cross(Sub(p2, p1), Sub(p0, p1));
    const double len = std::sqrt(Dot(n, n));
    ASSERT_GT(len, 0) << "degenerate triangle";
    n = {n.x / len, n.y / len, n.z / len};
    for (uint16_t i : t) normals[i] = {normals[i].x + n.x, normals[i].y + n.y, normals[i].z + n.z};
  }
  for (uint32_t i = 0; i < mesh_.vertexCount; ++i) {
    const Vec& p = mesh_.positions[i];
    const double cosine = Dot(normals[i], p) / std::sqrt(Dot(normals[i], normals[i]) * Dot(p, p));
    EXPECT_GT(cosine, 0.3) << "vertex " << i;
  }
}

}  // namespace
