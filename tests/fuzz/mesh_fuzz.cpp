// Fuzz target for the body mesh loader. Every input is loaded from memory with the loader's own
// checks and given normals as the jellyfish scene does it; every eighth (by size) is also written
// as "data/ico.q3d" in a scratch working folder and loaded through the file, which must agree.
// Beyond the sanitizers it checks what the loader promises: on success every count matches its
// array and every index is below the vertex count; on failure the mesh is empty.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "geometry/mesh.h"
#include "geometry/mesh_internal.h"

namespace {

std::filesystem::path scratch;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

// The log stays closed: LogError writes nothing, so millions of refused inputs leave no file.
bool EnterScratch() {
  char pattern[] = "/tmp/mesh-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  scratch = pattern;
  std::atexit(RemoveScratch);
  std::filesystem::current_path(scratch);
  std::filesystem::create_directories("data");
  return true;
}

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

bool Same(const Mesh& a, const Mesh& b) {
  return a.vertexCount == b.vertexCount && a.triangleCount == b.triangleCount && a.indexCount == b.indexCount &&
         a.extraCount == b.extraCount && a.indices == b.indices && a.extra == b.extra &&
         a.vertices.size() == b.vertices.size() &&
         (a.vertices.empty() ||
          std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(MeshVertex)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = EnterScratch();
  Check(ready);

  Mesh mesh;
  const int loaded = LoadMeshFromBytes(data, size, mesh);
  if (loaded) {
    Check(mesh.vertexCount <= kMeshMaxVertices && mesh.vertices.size() == mesh.vertexCount);
    Check(mesh.indexCount == 3ull * mesh.triangleCount && mesh.indices.size() == mesh.indexCount);
    Check(mesh.extra.size() == mesh.extraCount);
    for (uint16_t index : mesh.indices) Check(index < mesh.vertexCount);
  } else {
    Check(mesh.vertexCount + mesh.triangleCount + mesh.indexCount + mesh.extraCount == 0);
    Check(mesh.vertices.empty() && mesh.indices.empty() && mesh.extra.empty());
  }

  if (size % 8 == 0) {
    std::FILE* file = std::fopen("data/ico.q3d", "wb");
    Check(file != nullptr);
    Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
    Mesh fromFile;
    Check(LoadMesh(fromFile) == loaded);
    Check(Same(fromFile, mesh));
  }

  ComputeVertexNormals(mesh);
  return 0;
}
