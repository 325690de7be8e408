// The far level of light shafts summed in two levels. Each pixel takes NUM_SAMPLES samples on the
// way from it to the light, the k-th at stride^k of its distance from the light (the first on the
// pixel itself), weighted by stride^k, and writes their weighted mean. The "radial" pass then
// reads this picture at its own few samples, evenly spaced (`spacing` of the way apart) from its
// pixel towards the light: its sample i and this pass's k read the source at (1 - i spacing) x
// stride^k of the pixel's distance. With the stride at 1 - spacing x (near samples), each k is
// one block of near samples, the blocks join end to end down to where the one-level pass stops,
// each as long as the distance left, so the points crowd towards the light, and the weights give
// each point the length of ray it stands for.
//
// A sum of samples leans towards the end of the ray its samples start from, by half their
// spacing. The one-level pass's samples are evenly spaced (evenSpacing); a block k here is moved
// towards the pixel by half the difference of its own spacing and that one, so that the sum leans
// the same way as the one-level pass's (nearCentre: 1 less the mean place of the near samples,
// which all share this shift).
//
// The pass runs at the size of the shafts; lodBias has each fetch read the mipmap level the
// one-level pass reads there, on average over the near samples that share it.
uniform sampler2D tex0;
uniform int NUM_SAMPLES;
uniform float stride;
uniform float spacing;
uniform float evenSpacing;
uniform float nearCentre;
uniform float lodBias;
uniform vec2 lightPositionOnScreen;  // texture space of tex0
varying vec2 uv;

const int kMaxSamples = 64;

void main() {
  vec2 toPixel = uv - lightPositionOnScreen;
  float weight = 1.0;  // stride^k
  float weights = 0.0;
  vec4 sum = vec4(0.0);
  for (int k = 0; k < kMaxSamples; ++k) {
    if (k >= NUM_SAMPLES) break;
    float shift = 0.5 * (spacing - evenSpacing / weight) / nearCentre;
    sum += texture2D(tex0, lightPositionOnScreen + toPixel * (weight * (1.0 + shift)), lodBias) * weight;
    weights += weight;
    weight *= stride;
  }
  fragColour = sum / max(weights, 1.0);
}
