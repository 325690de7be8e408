#include "geometry/mesh.h"
#include "geometry/mesh_internal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/file_read.h"
#include "core/log.h"
#include "core/messages.h"

const char kMeshPath[] = "data//ico.q3d";

namespace {

constexpr size_t kHeaderBytes = 16;
constexpr size_t kVertexBytes = 20;    // x y z u v
constexpr size_t kTriangleBytes = 7;   // three uint16 indices and one ignored byte

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

float F32(const uint8_t* p) {
  const uint32_t bits = U32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

struct Header {
  uint32_t vertexCount, extraCount, triangleCount;
};

// The reason a header is refused, or null. Sizes are worked out in 64 bits: with the counts
// bounded they cannot wrap, and the file is checked against them before anything is allocated.
const char* CheckCounts(const Header& h) {
  if (h.vertexCount > kMeshMaxVertices) return Messages::kLogMeshVertexCount;
  if (h.extraCount > kMeshMaxExtraWords) return Messages::kLogMeshExtraCount;
  if (h.triangleCount > kMeshMaxTriangles) return Messages::kLogMeshTriangleCount;
  return nullptr;
}

uint64_t BodyBytes(const Header& h) {
  return 4ull * h.extraCount + kVertexBytes * uint64_t(h.vertexCount) + kTriangleBytes * uint64_t(h.triangleCount);
}

// Fills the mesh from the blocks after the header, which hold at least BodyBytes(h) bytes.
// Returns the reason it refuses them, or null.
const char* Decode(const Header& h, const uint8_t* body, Mesh& mesh) {
  mesh.vertexCount = h.vertexCount;
  mesh.triangleCount = h.triangleCount;
  mesh.indexCount = 3 * h.triangleCount;  // bounded above, so no wrap
  mesh.extraCount = h.extraCount;

  mesh.extra.resize(h.extraCount);
  for (uint32_t i = 0; i < h.extraCount; ++i, body += 4) mesh.extra[i] = U32(body);

  mesh.vertices.resize(h.vertexCount);
  for (MeshVertex& v : mesh.vertices) {
    v.position = Float3(F32(body), F32(body + 4), F32(body + 8));
    v.texCoord[0] = F32(body + 12);
    v.texCoord[1] = F32(body + 16);
    body += kVertexBytes;
  }

  mesh.indices.resize(mesh.indexCount);
  for (uint32_t t = 0; t < h.triangleCount; ++t, body += kTriangleBytes) {
    for (int k = 0; k < 3; ++k) {
      const uint16_t index = U16(body + 2 * k);
      if (index >= h.vertexCount) return Messages::kLogMeshIndex;
      mesh.indices[3 * size_t(t) + size_t(k)] = index;
    }
    // the seventh byte of the record is padding
  }
  return nullptr;
}

// The whole file image: header, counts, size, blocks, indices. Returns the reason it refuses
// the bytes, or null with the mesh filled.
const char* Parse(const uint8_t* data, size_t size, Mesh& mesh) {
  if (size < kHeaderBytes) return Messages::kLogMeshShortHeader;
  // word 0 is not interpreted
  const Header h{U32(data + 4), U32(data + 8), U32(data + 12)};
  if (const char* reason = CheckCounts(h)) return reason;
  if (size - kHeaderBytes < BodyBytes(h)) return Messages::kLogMeshShort;  // trailing bytes are fine
  return Decode(h, data + kHeaderBytes, mesh);
}

int Fail(Mesh& mesh, const char* reason) {
  mesh = Mesh();
  LogError(reason, kMeshPath);
  return 0;
}

}  // namespace

int LoadMeshFromBytes(const uint8_t* data, size_t size, Mesh& mesh) {
  mesh = Mesh();
  if (const char* reason = Parse(data, size, mesh)) return Fail(mesh, reason);
  return 1;
}

int LoadMesh(Mesh& mesh) {
  std::string why;
  FileRead opened = FileRead::kRead;
  const int fd = OpenPlainFile(kMeshPath, kMaxMeshFileBytes, &why, nullptr, &opened);
  if (opened == FileRead::kMissing) return Fail(mesh, Messages::kLogFileNotFound);
  if (fd < 0) {
    mesh = Mesh();
    LogError(Messages::kLogMeshUnreadable, (std::string(kMeshPath) + " (" + why + ")").c_str());
    return 0;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    close(fd);
    return Fail(mesh, Messages::kLogMeshRead);
  }

  // the header first: nothing is allocated for the blocks until the counts are in range and
  // the file is known to hold what they announce
  std::vector<uint8_t> bytes(kHeaderBytes);
  bytes.resize(std::fread(bytes.data(), 1, kHeaderBytes, file));
  const char* reason = nullptr;
  long size = -1;
  if (std::ferror(file)) {
    reason = Messages::kLogMeshRead;
  } else if (bytes.size() == kHeaderBytes) {
    const Header h{U32(bytes.data() + 4), U32(bytes.data() + 8), U32(bytes.data() + 12)};
    reason = CheckCounts(h);
    if (!reason && std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (!reason && (size < 0 || std::fseek(file, long(kHeaderBytes), SEEK_SET) != 0)) {
      reason = Messages::kLogMeshRead;
    }
    if (!reason && uint64_t(size) - kHeaderBytes >= BodyBytes(h)) {
      // the blocks, not the trailing bytes; a file that shrank since is caught by Parse
      bytes.resize(kHeaderBytes + size_t(BodyBytes(h)));
      const size_t read = std::fread(bytes.data() + kHeaderBytes, 1, bytes.size() - kHeaderBytes, file);
      if (std::ferror(file)) reason = Messages::kLogMeshRead;
      bytes.resize(kHeaderBytes + read);
    }
  }
  std::fclose(file);
  if (reason) return Fail(mesh, reason);
  return LoadMeshFromBytes(bytes.data(), bytes.size(), mesh);
}

void ComputeVertexNormals(Mesh& mesh) {
  const size_t vertexCount = mesh.vertices.size();
  const size_t indexCount = std::min<size_t>(mesh.indexCount, mesh.indices.size()) / 3 * 3;
  for (size_t i = 0; i < indexCount; i += 3) {
    const uint16_t i0 = mesh.indices[i], i1 = mesh.indices[i + 1], i2 = mesh.indices[i + 2];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    const Float3& p0 = mesh.vertices[i0].position;
    const Float3& p1 = mesh.vertices[i1].position;
    const Float3& p2 = mesh.vertices[i2].position;
    Float3 n = cross(p2 - p1, p0 - p1);  // front-facing for counter-clockwise triangles
    normalize(n);
    mesh.vertices[i0].normal += n;
    mesh.vertices[i1].normal += n;
    mesh.vertices[i2].normal += n;
  }
  for (MeshVertex& v : mesh.vertices) normalize(v.normal);
}

std::vector<Float3> TriangleCorners(const Mesh& mesh) {
  const size_t count = std::min<size_t>(mesh.indexCount, mesh.indices.size()) / 3 * 3;
  std::vector<Float3> corners;
  corners.reserve(count);
  for (size_t i = 0; i < count; i += 3) {
    const uint16_t* t = &mesh.indices[i];
    if (t[0] >= mesh.vertices.size() || t[1] >= mesh.vertices.size() || t[2] >= mesh.vertices.size()) continue;
    for (int k = 0; k < 3; ++k) corners.push_back(mesh.vertices[t[k]].position);
  }
  return corners;
}
