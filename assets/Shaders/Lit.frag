#version 300 es
precision highp float;
precision highp sampler2DShadow;

in vec3 vNormal;
in vec2 vUV;
in vec4 vTint;
in vec3 vShadowPos;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 uLightDir;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;

out vec4 fragColor;

float Lightness(float facing) {
  vec3 p = vShadowPos;
  if (uShadowStrength <= 0.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0)
    return 1.0;
  // Faces turned away from the light are in their own shadow; looking them
  // up would only add acne.
  if (facing <= 0.0) return 1.0 - uShadowStrength;
  float bias = 0.0015 + 0.004 * (1.0 - facing);
  // One filtered tap: it compares the 2x2 texels around the point and blends
  // them, a soft edge a texel wide. Each further tap costs a software
  // rasteriser as much as the rest of the shading.
  float lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
  return 1.0 - uShadowStrength * (1.0 - lit);
}

void main() {
#ifdef NO_TEXTURE
  // A material without an image: white texels would change nothing.
  vec4 base = _Color * vTint;
#else
  vec4 base = texture(_MainTex, vUV) * _Color * vTint;
#endif
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  float facing = dot(n, uLightDir);
  // Half-lambert wrap keeps the dark side readable on a small screen.
  float wrap = max(facing, 0.0) * 0.75 + 0.25 * (facing * 0.5 + 0.5);
  vec3 light = uAmbient + uLightColor * wrap * Lightness(facing);
  fragColor = vec4(base.rgb * light, base.a);
}
