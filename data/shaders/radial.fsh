#version 120
// Light shafts: screen-space volumetric light scattering. Every pixel takes NUM_SAMPLES samples
// on the way towards the light (density is the fraction of that way covered), each weighted by
// weight and dimmed by decay per step; exposure scales the sum.
uniform sampler2D tex0;
uniform int NUM_SAMPLES;
uniform float exposure;
uniform float decay;
uniform float density;
uniform float weight;
uniform vec2 lightPositionOnScreen;  // texture space of tex0

const int kMaxSamples = 256;

void main() {
  vec2 uv = gl_TexCoord[0].st;
  int samples = NUM_SAMPLES < kMaxSamples ? NUM_SAMPLES : kMaxSamples;
  vec2 delta = (uv - lightPositionOnScreen) * (density / float(samples > 1 ? samples : 1));
  float illumination = 1.0;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < kMaxSamples; ++i) {
    if (i >= samples) break;
    uv -= delta;
    sum += texture2D(tex0, uv) * (illumination * weight);
    illumination *= decay;
  }
  gl_FragColor = sum * exposure;
}
