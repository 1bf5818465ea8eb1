#version 330 core
// A round spot whose edge softens by uSoftness (0 hard, 1 fully soft), fogged like the surfaces.
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorldPos;
uniform float uSoftness;
uniform vec3 uCameraPosition;
uniform bool uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    if (r > 1.0) discard;
    float edge = 1.0 - smoothstep(1.0 - max(uSoftness, 0.01), 1.0, r);
    vec3 c = vColor.rgb;
    if (uFog) c = mix(c, uFogColor, clamp((length(vWorldPos - uCameraPosition) - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0));
    fragColor = vec4(c, vColor.a * edge);
}
