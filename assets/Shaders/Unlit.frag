#version 300 es
precision mediump float;

in vec2 vUV;
in vec4 vTint;

uniform vec4 _Color;
uniform sampler2D _MainTex;

out vec4 fragColor;

void main() { fragColor = texture(_MainTex, vUV) * _Color * vTint; }
