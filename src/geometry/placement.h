// Where one small object goes, written as the matrix-stack calls that put it there (translate,
// rotate about an axis, scale), in order. One placement function per kind of object feeds both the
// batched drawing, which places the vertices on the CPU with Matrix(), and the reference drawing,
// which makes the calls one object at a time (ApplyPlacement on the layer's model-view, or
// FixedApplyPlacement on the fixed pipeline's stack), so the two cannot drift apart. It does NOT
// call GL.
#pragma once

#include "geometry/float3.h"
#include "geometry/matrix4.h"

class Placement {
 public:
  Placement& Translate(float x, float y, float z);
  Placement& Translate(const Float3& to) { return Translate(to.x, to.y, to.z); }
  Placement& Rotate(float degrees, float x, float y, float z);  // the axis need not be normalised
  Placement& Scale(float factor);                                // the same on every axis
  Placement& Then(const Placement& next);                        // `next`'s calls after these

  Matrix4 Matrix() const;  // the product the matrix stack makes of the calls, in single precision
  void ApplyTo(Matrix4* matrix) const;  // the calls made on `matrix`, in order, as on a matrix stack
  Matrix4 Turn() const;    // the rotations alone: what directions (normals) go through

  struct Call {
    enum Kind { kTranslate, kRotate, kScale } kind;
    float degrees, x, y, z;  // degrees for a rotation; the factor in x for a scale
  };
  static constexpr int kMaxCalls = 8;
  const Call* begin() const { return calls_; }
  const Call* end() const { return calls_ + count_; }

 private:
  Placement& Add(const Call& call);
  Call calls_[kMaxCalls];
  int count_ = 0;
};
