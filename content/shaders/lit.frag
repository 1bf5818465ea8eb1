#version 330 core
// Fog over the vertex-lit colour. DISSOLVE adds the "AlphaClip" dissolve: object-space noise against
// the clip value, so nothing is clipped at 0 and everything at 1, with a glowing rim at the edge.
in vec4 vShaded;
in vec3 vWorldPos;
#ifdef DISSOLVE
in vec3 vObjectPos;
#endif

uniform float uAlphaClip;
uniform float uClipIntensity;
uniform float uAlpha;
uniform vec3 uFogColor;
uniform vec3 uCameraPosition;
uniform bool uFogEnabled;
uniform float uFogStart;
uniform float uFogEnd;

out vec4 fragColor;

#ifdef DISSOLVE
float hash(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}

float valueNoise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float n000 = hash(i), n100 = hash(i + vec3(1, 0, 0)), n010 = hash(i + vec3(0, 1, 0)),
          n110 = hash(i + vec3(1, 1, 0)), n001 = hash(i + vec3(0, 0, 1)), n101 = hash(i + vec3(1, 0, 1)),
          n011 = hash(i + vec3(0, 1, 1)), n111 = hash(i + vec3(1, 1, 1));
    return mix(mix(mix(n000, n100, f.x), mix(n010, n110, f.x), f.y),
               mix(mix(n001, n101, f.x), mix(n011, n111, f.x), f.y), f.z);
}
#endif

void main() {
    vec3 color = vShaded.rgb;
#ifdef DISSOLVE
    float clip = clamp(uAlphaClip * uClipIntensity, 0.0, 1.0);
    // Noise in [0, 0.999].
    float n = min(valueNoise(vObjectPos * 9.0) * 0.7 + hash(vObjectPos * 31.0) * 0.3, 0.999);
    if (n < clip) discard;
#ifndef OUTLINE
    if (n < clip + 0.05) color = mix(color, vec3(1.0, 0.55, 0.15) * 1.6, 0.8);
#endif
#endif
    float fog = uFogEnabled ? clamp((length(vWorldPos - uCameraPosition) - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0) : 0.0;
    fragColor = vec4(mix(color, uFogColor, fog), vShaded.a * uAlpha);
}
