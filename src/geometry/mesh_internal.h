// The body mesh loader's checks on a file image already in memory, for the loader's tests and
// fuzzing. The demo itself only loads the fixed path through LoadMesh (geometry/mesh.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/mesh.h"

// The same result, mesh and log line (naming the demo's mesh path) as LoadMesh gives for a file
// holding exactly these bytes.
int LoadMeshFromBytes(const uint8_t* data, size_t size, Mesh& mesh);
