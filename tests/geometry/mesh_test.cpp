// The ".q3d" loader over small byte fixtures written to "data/ico.q3d" of a scratch folder, and
// the smooth normals of a small closed mesh.
#include "geometry/mesh.h"
#include "geometry/mesh_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/messages.h"
#include "jellyfish_mesh.h"
#include "test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutF32(Bytes& b, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(b, bits);
}

struct FixtureVertex {
  float x, y, z, u, v;
};
struct FixtureTriangle {
  uint16_t a, b, c;
  uint8_t pad;
};

Bytes Header(uint32_t word0, uint32_t v, uint32_t e, uint32_t t) {
  Bytes b;
  for (uint32_t w : {word0, v, e, t}) PutU32(b, w);
  return b;
}

Bytes Encode(const std::vector<FixtureVertex>& vertices, const std::vector<FixtureTriangle>& triangles,
             const std::vector<uint32_t>& extra, uint32_t word0 = 0) {
  Bytes b = Header(word0, uint32_t(vertices.size()), uint32_t(extra.size()), uint32_t(triangles.size()));
  for (uint32_t w : extra) PutU32(b, w);
  for (const FixtureVertex& v : vertices) {
    for (float f : {v.x, v.y, v.z, v.u, v.v}) PutF32(b, f);
  }
  for (const FixtureTriangle& t : triangles) {
    for (uint16_t i : {t.a, t.b, t.c}) {
      b.push_back(uint8_t(i & 0xFF));
      b.push_back(uint8_t(i >> 8));
    }
    b.push_back(t.pad);
  }
  return b;
}

// The corner of a cube cut off: four vertices, four triangles running counter-clockwise seen from
// outside, and two extra words.
const std::vector<FixtureVertex> kCornerVertices = {
    {0, 0, 0, 0.0f, 0.0f}, {1, 0, 0, 1.0f, 0.0f}, {0, 1, 0, 0.0f, 1.0f}, {0, 0, 1, 0.5f, 0.5f}};
const std::vector<FixtureTriangle> kCornerTriangles = {{0, 2, 1, 0}, {0, 1, 3, 0}, {0, 3, 2, 0}, {1, 2, 3, 0}};
const std::vector<uint32_t> kCornerExtra = {0xDEADBEEFu, 7u};

Bytes Corner() { return Encode(kCornerVertices, kCornerTriangles, kCornerExtra); }

Bytes RealMesh() { return EncodeQ3d(BuildJellyfishBody()); }

Bytes Truncated(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

Bytes WithIndex(Bytes b, size_t triangle, int corner, uint16_t index) {
  const size_t at = 16 + 4 * kCornerExtra.size() + 20 * kCornerVertices.size() + 7 * triangle + 2 * size_t(corner);
  b[at] = uint8_t(index & 0xFF);
  b[at + 1] = uint8_t(index >> 8);
  return b;
}

class MeshLoaderTest : public ::testing::Test {
 protected:
  // Writes the fixture where the loader looks and loads it into a mesh that starts out filled,
  // so a failure has to empty it.
  int Load(const Bytes& bytes, Mesh& mesh) {
    std::filesystem::create_directories("data");
    testutil::WriteBytes("data/ico.q3d", bytes);
    mesh.vertexCount = 99;
    mesh.vertices.resize(3);
    mesh.indices.resize(6);
    mesh.extra.resize(1);
    return LoadMesh(mesh);
  }
  testutil::ScratchDir scratch_;
};

void ExpectEmpty(const Mesh& mesh) {
  EXPECT_EQ(mesh.vertexCount + mesh.triangleCount + mesh.indexCount + mesh.extraCount, 0u);
  EXPECT_TRUE(mesh.vertices.empty() && mesh.indices.empty() && mesh.extra.empty());
}

void ExpectSame(const Mesh& a, const Mesh& b) {
  ASSERT_EQ(a.vertexCount, b.vertexCount);
  ASSERT_EQ(a.indexCount, b.indexCount);
  EXPECT_EQ(a.triangleCount, b.triangleCount);
  EXPECT_EQ(a.extra, b.extra);
  EXPECT_EQ(a.indices, b.indices);
  EXPECT_EQ(0, std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(MeshVertex)));
}

TEST_F(MeshLoaderTest, ReadsEveryFieldOfAWellFormedFile) {
  Mesh mesh;
  ASSERT_EQ(Load(Corner(), mesh), 1);
  EXPECT_TRUE(testutil::LogLines().empty());
  EXPECT_EQ(mesh.vertexCount, 4u);
  EXPECT_EQ(mesh.triangleCount, 4u);
  EXPECT_EQ(mesh.indexCount, 12u);
  EXPECT_EQ(mesh.extraCount, 2u);
  EXPECT_EQ(mesh.extra, kCornerExtra);
  EXPECT_EQ(mesh.indices, (std::vector<uint16_t>{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}));
  ASSERT_EQ(mesh.vertices.size(), 4u);
  const MeshVertex& v = mesh.vertices[3];
  EXPECT_EQ(v.position.z, 1.0f);
  EXPECT_EQ(v.texCoord[0], 0.5f);
  EXPECT_EQ(v.texCoord[1], 0.5f);
  EXPECT_EQ(v.normal.x + v.normal.y + v.normal.z, 0.0f);
  EXPECT_EQ(v.color[0] + v.color[1] + v.color[2] + v.color[3], 4.0f);
}

TEST_F(MeshLoaderTest, TheShippedBodyLoadsWithEveryVertexAndTriangle) {
  const BodyMesh body = BuildJellyfishBody();
  Mesh mesh;
  ASSERT_EQ(Load(EncodeQ3d(body), mesh), 1);
  EXPECT_TRUE(testutil::LogLines().empty());
  EXPECT_EQ(mesh.vertexCount, body.vertices.size());
  EXPECT_EQ(mesh.indexCount, 3 * body.triangles.size());
  EXPECT_EQ(mesh.vertices.back().position.y, body.vertices.back().y);
  EXPECT_EQ(mesh.indices.back(), body.triangles.back()[2]);
}

// What the format leaves free changes nothing: header word 0, the seventh byte of every
// triangle record and whatever follows the last triangle.
TEST_F(MeshLoaderTest, IgnoresWordZeroThePadBytesAndTrailingBytes) {
  Mesh plain;
  ASSERT_EQ(Load(Corner(), plain), 1);
  std::vector<FixtureTriangle> padded = kCornerTriangles;
  for (FixtureTriangle& t : padded) t.pad = 0xA5;
  Bytes trailing = Corner();
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
  const Bytes variants[] = {Encode(kCornerVertices, kCornerTriangles, kCornerExtra, 0xFFFFFFFFu),
                            Encode(kCornerVertices, padded, kCornerExtra), trailing};
  for (const Bytes& bytes : variants) {
    Mesh mesh;
    ASSERT_EQ(Load(bytes, mesh), 1);
    ExpectSame(mesh, plain);
  }
  EXPECT_TRUE(testutil::LogLines().empty());
}

TEST_F(MeshLoaderTest, EdgeSizesThatAreStillWellFormed) {
  struct Case {
    const char* name;
    Bytes bytes;
    uint32_t vertices, indices;
  };
  Bytes fullIndexRange = Header(0, 65536, 0, 1);
  fullIndexRange.resize(16 + 20 * 65536, 0);
  for (uint8_t b : {0xFF, 0xFF, 0x00, 0x00, 0xFE, 0xFF, 0x00}) fullIndexRange.push_back(b);
  const Case cases[] = {
      {"vertices only", Encode(kCornerVertices, {}, {}), 4, 0},
      {"nothing at all", Header(0, 0, 0, 0), 0, 0},
      {"65536 vertices, index 65535", fullIndexRange, 65536, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh;
    ASSERT_EQ(Load(c.bytes, mesh), 1);
    EXPECT_EQ(mesh.vertexCount, c.vertices);
    EXPECT_EQ(mesh.vertices.size(), c.vertices);
    EXPECT_EQ(mesh.indexCount, c.indices);
    EXPECT_EQ(mesh.indices.size(), c.indices);
  }
  EXPECT_TRUE(testutil::LogLines().empty());
}

// Every damaged file: one log line naming the file and the reason, failure, an empty mesh.
TEST_F(MeshLoaderTest, DamagedFilesFailWithOneLineAndAnEmptyMesh) {
  const Bytes good = Corner();
  const size_t extraEnd = 16 + 8, vertexEnd = extraEnd + 80;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty file", {}, Messages::kLogMeshShortHeader},
      {"cut in the header", Truncated(good, 11), Messages::kLogMeshShortHeader},
      {"cut in the extra words", Truncated(good, 16 + 6), Messages::kLogMeshShort},
      {"cut in the vertices", Truncated(good, extraEnd + 50), Messages::kLogMeshShort},
      {"cut in the triangles", Truncated(good, vertexEnd + 10), Messages::kLogMeshShort},
      {"last pad byte missing", Truncated(good, good.size() - 1), Messages::kLogMeshShort},
      {"index equal to V", WithIndex(good, 3, 2, 4), Messages::kLogMeshIndex},
      {"index 65535 of 4", WithIndex(good, 0, 0, 65535), Messages::kLogMeshIndex},
      {"any index with V = 0", Encode({}, {{0, 0, 0, 0}}, {}), Messages::kLogMeshIndex},
      {"65537 vertices", Header(0, 65537, 0, 0), Messages::kLogMeshVertexCount},
      {"V near 2^31", Header(0, 0x80000001u, 0, 0), Messages::kLogMeshVertexCount},
      {"V = 2^32 - 1", Header(0, 0xFFFFFFFFu, 0, 0), Messages::kLogMeshVertexCount},
      // 4 E wraps to 0 in 32 bits: a size check in 32 bits would pass this header
      {"E = 2^30", Header(0, 0, 0x40000000u, 0), Messages::kLogMeshExtraCount},
      {"E near 2^31", Header(0, 4, 0x7FFFFFFFu, 0), Messages::kLogMeshExtraCount},
      // 3 T = 2^32 + 2 wraps to 2 in 32 bits
      {"3T wrapping 32 bits", Header(0, 4, 0, 0x55555556u), Messages::kLogMeshTriangleCount},
      {"T near 2^31", Header(0, 4, 0, 0x80000000u), Messages::kLogMeshTriangleCount},
      // within every bound, but far more than the file holds
      {"counts a little too large", Header(0, 65536, 1u << 20, 1u << 21), Messages::kLogMeshShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenLog("demo.log");  // a fresh log for each case
    Mesh mesh;
    EXPECT_EQ(Load(c.bytes, mesh), 0);
    ExpectEmpty(mesh);
    const std::vector<std::string> line{std::string(c.reason) + " - data//ico.q3d"};
    EXPECT_EQ(testutil::LogLines(), line);
    // the same bytes from memory: the same refusal
    OpenLog("demo.log");
    EXPECT_EQ(LoadMeshFromBytes(c.bytes.data(), c.bytes.size(), mesh), 0);
    ExpectEmpty(mesh);
    EXPECT_EQ(testutil::LogLines(), line);
  }
}

TEST_F(MeshLoaderTest, AMissingFileIsLoggedAsNotFound) {
  Mesh mesh;
  EXPECT_EQ(LoadMesh(mesh), 0);
  ExpectEmpty(mesh);
  EXPECT_EQ(testutil::LogLines(), std::vector<std::string>{"File not found - data//ico.q3d"});
}

// --- Normals ---

void ExpectNear(const Float3& got, const Float3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-6);
  EXPECT_NEAR(got.y, want.y, 1e-6);
  EXPECT_NEAR(got.z, want.z, 1e-6);
}

// The corner: three faces on the axis planes (normals -x, -y, -z, area 1/2 each) and the slanted
// face (normal (1, 1, 1) / sqrt 3, area sqrt 3 / 2). Each face counts once, not by its area.
//   origin: -x - y - z, normalised: -(1, 1, 1) / sqrt 3 = -0.5773503 each
//   (1, 0, 0): -y - z + (1, 1, 1) / sqrt 3 = (0.5773503, -0.4226497, -0.4226497), length
//   0.8310228, normalised (0.6947466, -0.5085898, -0.5085898); the other two corners likewise.
// By area the slanted face would win and (1, 0, 0) would get the normal (1, 0, 0).
TEST(MeshNormals, ClosedCornerMatchesTheValuesWorkedOutByHand) {
  Mesh mesh;
  for (const FixtureVertex& v : kCornerVertices) {
    MeshVertex m;
    m.position = Float3(v.x, v.y, v.z);
    mesh.vertices.push_back(m);
  }
  mesh.vertices.push_back(MeshVertex());  // used by no triangle
  mesh.vertices.back().position = Float3(5, 5, 5);
  for (const FixtureTriangle& t : kCornerTriangles) mesh.indices.insert(mesh.indices.end(), {t.a, t.b, t.c});
  mesh.indices.insert(mesh.indices.end(), {1, 1, 2});  // degenerate: adds nothing
  mesh.vertexCount = 5;
  mesh.triangleCount = 5;
  mesh.indexCount = 15;

  ComputeVertexNormals(mesh);
  const float a = 0.5773503f, big = 0.6947466f, small = -0.5085898f;
  ExpectNear(mesh.vertices[0].normal, Float3(-a, -a, -a));
  ExpectNear(mesh.vertices[1].normal, Float3(big, small, small));
  ExpectNear(mesh.vertices[2].normal, Float3(small, big, small));
  ExpectNear(mesh.vertices[3].normal, Float3(small, small, big));
  ExpectNear(mesh.vertices[4].normal, Float3(0, 0, 0));
}

TEST(MeshNormals, TheShippedBodyGetsUnitNormalsPointingOutwards) {
  testutil::ScratchDir scratch;
  std::filesystem::create_directories("data");
  testutil::WriteBytes("data/ico.q3d", RealMesh());
  Mesh mesh;
  ASSERT_EQ(LoadMesh(mesh), 1);
  ComputeVertexNormals(mesh);
  for (const MeshVertex& v : mesh.vertices) {
    const Float3& n = v.normal;
    const Float3& p = v.position;
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-5);
    EXPECT_GT(n.x * p.x + n.y * p.y + n.z * p.z, 0.0f);
  }
}

// The corners a draw of the triangle list takes: whole triangles up to indexCount, in the list's
// order, a triangle naming a vertex the mesh lacks left out.
TEST(MeshCorners, TrianglesInListOrderUpToTheCountWithoutBadIndices) {
  Mesh mesh;
  for (int i = 0; i < 4; ++i) {
    MeshVertex m;
    m.position = Float3(float(i), float(10 * i), float(100 * i));
    mesh.vertices.push_back(m);
  }
  struct Case {
    const char* name;
    std::vector<uint16_t> indices;
    uint32_t indexCount;
    std::vector<int> corners;  // the vertices expected, in order
  };
  const Case cases[] = {
      {"two triangles", {0, 1, 2, 2, 3, 0}, 6, {0, 1, 2, 2, 3, 0}},
      {"count stops early", {0, 1, 2, 2, 3, 0}, 3, {0, 1, 2}},
      {"part of a triangle is none", {0, 1, 2, 2, 3, 0}, 5, {0, 1, 2}},
      {"count past the list", {3, 2, 1}, 9, {3, 2, 1}},
      {"index past the vertices", {0, 1, 4, 1, 2, 3}, 6, {1, 2, 3}},
      {"empty", {}, 0, {}},
  };
  for (const Case& c : cases) {
    mesh.indices = c.indices;
    mesh.indexCount = c.indexCount;
    const std::vector<Float3> corners = TriangleCorners(mesh);
    ASSERT_EQ(corners.size(), c.corners.size()) << c.name;
    for (size_t i = 0; i < corners.size(); ++i) {
      EXPECT_EQ(corners[i].x, mesh.vertices[size_t(c.corners[i])].position.x) << c.name << " corner " << i;
      EXPECT_EQ(corners[i].z, mesh.vertices[size_t(c.corners[i])].position.z) << c.name << " corner " << i;
    }
  }
}

}  // namespace
