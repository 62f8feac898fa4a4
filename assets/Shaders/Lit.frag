#version 300 es
precision highp float;
precision highp sampler2DShadow;

in vec3 vNormal;
in vec2 vUV;
in vec4 vTint;
in vec4 vShadowPos;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 uLightDir;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;

out vec4 fragColor;

float Lightness() {
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (uShadowStrength <= 0.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0)
    return 1.0;
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - 0.002));
  return 1.0 - uShadowStrength * (1.0 - lit / 9.0);
}

void main() {
  vec4 base = texture(_MainTex, vUV) * _Color * vTint;
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  float diffuse = max(dot(n, uLightDir), 0.0);
  // Half-lambert wrap keeps the dark side readable on a small screen.
  float wrap = diffuse * 0.75 + 0.25 * (dot(n, uLightDir) * 0.5 + 0.5);
  vec3 light = uAmbient + uLightColor * wrap * Lightness();
  fragColor = vec4(base.rgb * light, base.a);
}
