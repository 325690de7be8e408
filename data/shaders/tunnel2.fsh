// Cold steel-blue tetrahedra lit by two swaying point lights ahead of the camera, with a white
// glint, fading into the dark with depth so the tunnel has an end.
uniform sampler2D tex0;  // surface pattern
uniform vec4 light1;     // eye-space position in xyz
uniform vec4 light2;

varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec2 uv;

vec3 Light(vec3 position, vec3 n, vec3 colour) {
  vec3 toLight = position - eyePosition;
  float distance = length(toLight);
  vec3 l = toLight / distance;
  float attenuation = 1.0 / (1.0 + 0.04 * distance + 0.006 * distance * distance);
  float diffuse = max(dot(n, l), 0.0);
  vec3 v = normalize(-eyePosition);
  float glint = pow(max(dot(reflect(-l, n), v), 0.0), 24.0);
  return colour * (diffuse * attenuation * 2.2) + vec3(glint * attenuation * 1.6);
}

void main() {
  vec3 n = normalize(eyeNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 surface = texture2D(tex0, uv).rgb;
  vec3 steel = vec3(0.45, 0.62, 0.85) * (0.55 + 0.6 * surface);
  vec3 lit = steel * 0.06;
  lit += steel * Light(light1.xyz, n, vec3(0.7, 0.85, 1.0));
  lit += steel * Light(light2.xyz, n, vec3(0.5, 0.7, 1.0));
  float fog = clamp((-eyePosition.z - 8.0) / 34.0, 0.0, 1.0);
  fragColour = vec4(lit * (1.0 - fog * fog), 1.0);
}
