#version 330 core
// Lambert shading from one directional light over a sky/ground ambient, linear distance fog, the
// "AlphaClip" dissolve (object-space noise; everything is clipped at 1) and the outline colour pass.
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec3 vObjectPos;

uniform vec4 uBaseColor;
uniform float uAlphaClip;
uniform float uClipIntensity;
uniform float uAlpha;
uniform float uEmission;
uniform bool uOutlinePass;
uniform vec4 uOutlineColor;

uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform bool uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;

out vec4 fragColor;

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

void main() {
    float clip = clamp(uAlphaClip * uClipIntensity, 0.0, 1.0);
    float n = 0.0;
    if (clip > 0.0) {
        // Noise in [0, 0.999]: nothing is clipped at 0, everything at 1.
        n = min(valueNoise(vObjectPos * 9.0) * 0.7 + hash(vObjectPos * 31.0) * 0.3, 0.999);
        if (n < clip) discard;
    }
    if (uOutlinePass) {
        vec3 c = uOutlineColor.rgb;
        if (uFog) c = mix(c, uFogColor, clamp((length(vWorldPos - uCameraPosition) - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0));
        fragColor = vec4(c, uOutlineColor.a * uAlpha);
        return;
    }
    vec4 albedo = vColor * uBaseColor;
    vec3 normal = normalize(vNormal);
    if (!gl_FrontFacing) normal = -normal;
    float diffuse = max(dot(normal, -uLightDirection), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, normal.y * 0.5 + 0.5);
    vec3 lit = albedo.rgb * (ambient + uLightColor * diffuse);
    vec3 color = mix(lit, albedo.rgb, clamp(uEmission, 0.0, 1.0));
    if (clip > 0.0 && n < clip + 0.05) color = mix(color, vec3(1.0, 0.55, 0.15) * 1.6, 0.8);
    if (uFog) {
        float d = length(vWorldPos - uCameraPosition);
        color = mix(color, uFogColor, clamp((d - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0));
    }
    fragColor = vec4(color, albedo.a * uAlpha);
}
