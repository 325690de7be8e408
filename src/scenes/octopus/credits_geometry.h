// Where the credits roll puts its picture: a square at the camera's focus, drawn through a
// perspective of its own, that shows a window of the credits picture which scrolls as the roll
// goes. The roll draws with these values and the credits picture is laid out for them (its
// generator reads them too). It does NOT move the square: the roll's stage machine does.
#pragma once

namespace CreditsGeometry {
constexpr float kFovDegrees = 65.0f;    // the roll's own vertical field of view
constexpr float kCameraDistance = 1.0f; // eye at z = 1, looking down -z at the square on z = 0
constexpr float kHalfSide = 0.6f;       // the square before its scale
constexpr float kScale = 3.0f;          // the square is drawn scaled by this
// the texture window's lower-left corner at no scroll and no wobble; it spans 1 x 1 of the picture
constexpr float kWindowS = 0.14f, kWindowT = 0.38f;
}  // namespace CreditsGeometry
