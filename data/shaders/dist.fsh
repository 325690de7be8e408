// The distortion pulse on the music's hits: "time" is the strength, 30 at a hit falling to 0,
// where the image passes through untouched. A ring ripple spreads from the centre, glitch bands
// tear sideways and the colour channels split, all fading with the strength.
uniform sampler2D tex0;
// Where the ripple and the tears squeeze the picture, its reading falls into its smaller mipmap
// levels, which nothing draws: black there. tex1 says where, as the GL picks the level: opaque
// on level 0, transparent below.
uniform sampler2D tex1;
uniform float time;        // strength, 0..30
uniform vec2 resolution;   // picture band in pixels
uniform vec3 tex0Border;   // the tears reach past the edges, where the picture fades to black

varying vec2 uv;

float Hash(float n) { return fract(sin(n) * 43758.5453); }


void main() {
  float k = clamp(time / 30.0, 0.0, 1.0);
  float aspect = resolution.x / resolution.y;

  vec2 p = uv - 0.5;
  p.x *= aspect;
  float r = length(p);
  vec2 dir = r > 0.0001 ? p / r : vec2(0.0);
  float ripple = sin(r * 38.0 - time * 0.9) * 0.025 * k * k;
  vec2 offset = dir * ripple;
  offset.x /= aspect;

  float row = floor(uv.y * 48.0);
  float tear = step(0.82, Hash(row + floor(time))) * (Hash(row * 3.1) - 0.5) * 0.08 * k;
  vec2 q = uv + offset + vec2(tear, 0.0);

  float split = 0.008 * k;
  vec3 c;
  c.r = texture2D(tex0, q + vec2(split, 0.0)).r * BorderWeight(q + vec2(split, 0.0), tex0Border);
  c.g = texture2D(tex0, q).g * BorderWeight(q, tex0Border);
  c.b = texture2D(tex0, q - vec2(split, 0.0)).b * BorderWeight(q - vec2(split, 0.0), tex0Border);
  fragColour = vec4(c * (texture2D(tex1, q).a * (1.0 + 1.2 * k)), 1.0);
}
