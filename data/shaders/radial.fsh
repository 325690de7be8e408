// Light shafts: screen-space volumetric light scattering. Every pixel takes NUM_SAMPLES samples
// on the way towards the light (density is the fraction of that way covered), each weighted by
// weight and dimmed by decay per step; exposure scales the sum.
//
// A hundred fetches a pixel make this the dearest pass on a software renderer, so the loop is
// kept lean: weight and exposure scale the sum once at the end, and without decay (the usual
// case) the samples go four to a loop turn with no weight at all, which leaves the loop test a
// quarter as often. Both ways give the same sum.
uniform sampler2D tex0;
uniform int NUM_SAMPLES;
uniform float exposure;
uniform float decay;
uniform float density;
uniform float weight;
uniform vec2 lightPositionOnScreen;  // texture space of tex0
varying vec2 uv;

const int kMaxSamples = 256;

void main() {
  vec2 at = uv;
  int samples = NUM_SAMPLES < kMaxSamples ? NUM_SAMPLES : kMaxSamples;
  vec2 delta = (at - lightPositionOnScreen) * (density / float(samples > 1 ? samples : 1));
  vec4 sum = vec4(0.0);
  if (decay == 1.0) {
    int fours = samples / 4;
    for (int i = 0; i < kMaxSamples / 4; ++i) {
      if (i >= fours) break;
      sum += texture2D(tex0, at - delta);
      sum += texture2D(tex0, at - 2.0 * delta);
      sum += texture2D(tex0, at - 3.0 * delta);
      at -= 4.0 * delta;
      sum += texture2D(tex0, at);
    }
    for (int i = 0; i < 3; ++i) {
      if (i >= samples - 4 * fours) break;
      at -= delta;
      sum += texture2D(tex0, at);
    }
  } else {
    float illumination = 1.0;
    for (int i = 0; i < kMaxSamples; ++i) {
      if (i >= samples) break;
      at -= delta;
      sum += texture2D(tex0, at) * illumination;
      illumination *= decay;
    }
  }
  fragColour = sum * (weight * exposure);
}
