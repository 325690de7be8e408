// The ring boxes: dark violet flesh under a net of veins that glow in the given colour, lit by
// one point light with a soft glint. A slow wave of light runs through the veins with time, so
// the rings look alive even when the music rests.
uniform sampler2D tex0;  // veins
uniform vec4 light;      // eye-space position in xyz
uniform vec3 color;      // colour the veins glow in
uniform float time;      // clock ms x 0.0001

varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec2 uv;

void main() {
  vec3 n = normalize(eyeNormal);  // the boxes may come scaled: normalise here
  if (!gl_FrontFacing) n = -n;
  vec3 surface = texture2D(tex0, uv * 0.5).rgb;  // half the net on a face: veins large enough to read
  // the veins are the bright, blue parts of the picture
  float vein = clamp((surface.b - 0.3) * 1.6, 0.0, 1.0);

  vec3 toLight = light.xyz - eyePosition;
  float distance = length(toLight);
  vec3 l = toLight / distance;
  float diffuse = max(dot(n, l), 0.0);
  vec3 v = normalize(-eyePosition);
  float glint = pow(max(dot(reflect(-l, n), v), 0.0), 24.0);
  float attenuation = 1.0 / (1.0 + 0.0015 * distance * distance);

  // a wave about 1.3 s long crossing each box
  float wave = 0.55 + 0.45 * sin(time * 48.0 - uv.x * 6.2832 + uv.y * 2.0);

  vec3 lit = surface * (0.35 + 1.4 * diffuse * attenuation);
  lit += (color * 0.6 + vec3(0.25, 0.15, 0.1)) * vein * wave;
  lit += vec3(0.45, 0.5, 0.8) * glint * attenuation;
  fragColour = vec4(lit, 1.0);
}
