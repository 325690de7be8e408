/*
 * Records a placement as a short list of matrix-stack calls and replays them. Add appends each
 * call to a fixed array of kMaxCalls entries. Matrix replays every call on an identity through
 * ApplyTo. Turn replays the rotations alone, so directions skip translation and scale.
 */
#include "geometry/placement.h"

#include <cassert>

Placement& Placement::Add(const Call& call) {
  assert(count_ < kMaxCalls && "a placement holds at most kMaxCalls calls");
  calls_[count_++] = call;
  return *this;
}

Placement& Placement::Translate(float x, float y, float z) { return Add({Call::kTranslate, 0.0f, x, y, z}); }

Placement& Placement::Rotate(float degrees, float x, float y, float z) {
  return Add({Call::kRotate, degrees, x, y, z});
}

// The factor goes into x, y and z, so ApplyTo hands it to Matrix4::Scale as three equal factors.
Placement& Placement::Scale(float factor) { return Add({Call::kScale, 0.0f, factor, factor, factor}); }

Placement& Placement::Then(const Placement& next) {
  for (const Call& call : next) Add(call);
  return *this;
}

Matrix4 Placement::Matrix() const {
  Matrix4 m = Matrix4::Identity();
  ApplyTo(&m);
  return m;
}

void Placement::ApplyTo(Matrix4* m) const {
  for (const Call& call : *this) {
    switch (call.kind) {
      case Call::kTranslate: m->Translate(call.x, call.y, call.z); break;
      case Call::kRotate: m->Rotate(call.degrees, call.x, call.y, call.z); break;
      case Call::kScale: m->Scale(call.x, call.y, call.z); break;
    }
  }
}

// Rotations are applied in their recorded order; translations and scales between them are dropped.
Matrix4 Placement::Turn() const {
  Matrix4 m = Matrix4::Identity();
  for (const Call& call : *this) {
    if (call.kind == Call::kRotate) m.Rotate(call.degrees, call.x, call.y, call.z);
  }
  return m;
}
