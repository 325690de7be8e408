// A scene whose state is one plain value: the scene is its state (a struct of listed fields,
// core/listed_fields.h) plus what its Init loads (programs, textures, events, buffers, what it
// draws with), which stays out of the value. Reset assigns a fresh value; the state dump is
// written from the list, so a new field is compared without another edit.
#pragma once

#include "core/scene.h"
#include "scenes/state_dump.h"

template <typename S>
class SceneWithState : public Scene, public S {
 public:
  using State = S;

  S& state() { return *this; }
  const S& state() const { return *this; }

  void DescribeState(StateDump* out) const override { Describe(out, "", state()); }
};
