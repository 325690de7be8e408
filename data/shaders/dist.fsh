#version 110
// The distortion pulse on the music's hits: "time" is the strength, 30 at a hit falling to 0,
// where the image passes through untouched. A ring ripple spreads from the centre, glitch bands
// tear sideways and the colour channels split, all fading with the strength.
uniform sampler2D tex0;
uniform float time;        // strength, 0..30
uniform vec2 resolution;   // picture band in pixels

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
  c.r = texture2D(tex0, q + vec2(split, 0.0)).r;
  c.g = texture2D(tex0, q).g;
  c.b = texture2D(tex0, q - vec2(split, 0.0)).b;
  gl_FragColor = vec4(c * (1.0 + 1.2 * k), 1.0);
}
