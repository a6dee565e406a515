// The sun, a sky-and-ground ambient, soft shadows and distance fog.
precision highp float;
precision highp sampler2DShadow;

in vec4 vColor;
in float vFog;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
#endif
#ifdef LIT
in vec3 vNormal;
uniform vec3 uLightDir;  // where the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
#ifdef SHADOW_TAPS
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
#endif
uniform vec3 uFogColor;

out vec4 fragColor;

#ifdef SHADOW_TAPS
float Shadow(float facing)
{
    vec3 p = vShadow;
    // A slope-scaled bias keeps lit faces free of self-shadow stripes.
    float z = min(p.z - (0.0015 + 0.003 * (1.0 - facing)), 1.0);
    // Each tap is already a bilinear 2x2 comparison (the sampler filters linearly).
#if SHADOW_TAPS == 4
    float lit = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, z));
    lit *= 0.25;
#else
    float lit = texture(uShadowMap, vec3(p.xy, z));
#endif
    // Outside the map is in the sun; worked out without a branch, which a
    // software rasteriser pays for on every pixel.
    vec2 inside = step(vec2(0.0), p.xy) * step(p.xy, vec2(1.0));
    lit = mix(1.0, lit, inside.x * inside.y);
    return mix(1.0 - uShadowStrength, 1.0, lit);
}
#endif

void main()
{
    vec4 base = vColor;
#ifdef TEXTURED
    base *= texture(uMainTex, vUv);
#endif
    vec3 color = base.rgb;
#ifdef LIT
    vec3 n = normalize(vNormal);
    float facing = max(dot(n, -uLightDir), 0.0);
    float sun = facing;
#ifdef SHADOW_TAPS
    sun *= Shadow(facing);
#endif
    // Light from the sky above, less from the ground below.
    float sky = 0.65 + 0.35 * n.y;
    color = base.rgb * (uAmbient * sky + uLightColor * sun);
#endif
    fragColor = vec4(mix(color, uFogColor, vFog), base.a);
}
