// Material program: physically based shading of one spot light with a variance shadow map
// and a procedural environment as image-based light, written into the three G-buffer
// targets (colour, world position with camera distance, normal).
cbuffer constants
{
    float4x4 matWorld;
    float4x4 matView;
    float4x4 matProjection;
    float4x4 matSpotLightView;
    float4x4 matSpotLightProjection;
    float3 v3CameraPosition;
    float3 v3LightPosition;
    float3 v3LightAttenuation;
    float3 v3LightColor;
    float4 v4DiffuseColor;
    bool bUseAlbedoTexture;
    bool bUseNormalMap;
    float fRoughness;
    float fMetallic;
    float fAmbientStrength;
    float2 v2EnvRotation;
    float fShadowLOD;
};

Texture2D texNormalMap;
Texture2D texBRDFLUT;
Texture2D texShadowMap;
SamplerState smpWrap;
SamplerState smpClamp;

static const float PI = acos(-1.0);

struct VSInput
{
    float3 position : POSITION0;
    float3 normal : NORMAL0;
    float2 texCoord : TEXCOORD0;
    float4 colour : COLOR0;
};

struct PSInput
{
    float4 position : SV_Position;
    float3 world : TEXCOORD1;
    float3 normal : NORMAL0;
    float2 texCoord : TEXCOORD0;
    float4 colour : COLOR0;
};

struct PSOutput
{
    float4 colour : SV_Target0;
    float4 position : SV_Target1;
    float4 normal : SV_Target2;
    float depth : SV_Target3;  // the camera distance again, alone, for the passes that read only it
};

// Rotates the pair (a, b) by the angle t.
float2 rotatePair(float2 ab, float t)
{
    float c = cos(t);
    float s = sin(t);
    return float2(ab.x * c - ab.y * s, ab.x * s + ab.y * c);
}

// The procedural environment: four coloured lobes around the rotated direction v. A large
// convolution exponent gives sharp lobes, 1 gives broad diffuse light.
float3 SampleIBL(float3 v, float convolution, float power)
{
    v.xz = rotatePair(v.xz, v2EnvRotation.x);
    v.xy = rotatePair(v.xy, v2EnvRotation.y);
    float3 colour = 0;
    colour += power * 0.90 * float3(0.9, 0.4, 0.6) * pow(saturate(dot(v, normalize(float3(1, -1, 1)))), convolution);
    colour += power * 0.80 * float3(0.3, 0.0, 0.5) * pow(saturate(dot(v, normalize(float3(0, 0, -1)))), convolution);
    colour += power * 1.25 * float3(0.9, 0.7, 1.0) * pow(saturate(dot(v, normalize(float3(0, 1, 0)))), convolution);
    colour += power * 0.20 * float3(0.5, 0.7, 1.0) * pow(saturate(dot(v, normalize(float3(-1, -2, 1)))), convolution);
    return colour;
}

PSInput vs_main(VSInput input)
{
    PSInput output;
    float4 world = mul(matWorld, float4(input.position, 1));
    output.world = world.xyz;
    output.position = mul(matProjection, mul(matView, world));
    output.normal = normalize(mul((float3x3)matWorld, input.normal));
    output.texCoord = input.texCoord;
    output.colour = input.colour;
    return output;
}

// Schlick-GGX geometry term of one direction.
float geometrySchlick(float x, float k)
{
    return x / (x * (1 - k) + k);
}

// Visibility of a receiver at light distance dL from the shadow map's moments.
float shadowFactor(float3 P, float dL)
{
    float4 s = mul(matSpotLightProjection, mul(matSpotLightView, float4(P, 1)));
    float2 uv = saturate(0.5 * s.xy / s.w + 0.5);
    uv.y = 1 - uv.y;
    float2 moments = texShadowMap.SampleLevel(smpClamp, uv, fShadowLOD).xy;
    float variance = max(moments.y - moments.x * moments.x, 0) + 0.0001;
    float delta = moments.x - dL;
    float p = variance / (variance + delta * delta);
    float visibility = max(p, dL <= moments.x ? 1.0 : 0.0);
    // The spot cone: full light inside r 0.8, none from r 1.
    float r = 2 * length(uv - float2(0.5, 0.5));
    float coneLighting = (r - 0.8) / (1 - 0.8);
    return visibility * saturate(1 - coneLighting);
}

PSOutput ps_main(PSInput input)
{
    float3 N = input.normal;
    float roughness = fRoughness;
    float metallic = fMetallic;
    float3 albedo = v4DiffuseColor.rgb;
    float3 P = input.world;

    float3 PtoV = v3CameraPosition - P;
    float camDistance = length(PtoV);
    float3 V = PtoV / camDistance;

    float k = (roughness + 1) * (roughness + 1) / 8;
    float3 F0 = 0.04 + (albedo - 0.04) * metallic;
    float3 lambert = albedo / PI;

    float3 PtoL = v3LightPosition - P;
    float dL = length(PtoL);
    // Guarded so that attenuation factors still all zero give no light rather than infinity.
    float attenuationDivisor = v3LightAttenuation.x + v3LightAttenuation.y * dL + v3LightAttenuation.z * dL * dL;
    float attenuation = attenuationDivisor > 0 ? 1 / attenuationDivisor : 0;
    float3 radiance = attenuation * v3LightColor;

    float3 L = PtoL / dL;
    float3 H = normalize(V + L);
    float NdotV = saturate(dot(N, V));
    float NdotL = saturate(dot(N, L));

    float alpha = roughness * roughness;
    float alpha2 = alpha * alpha;
    float NdotH = dot(N, H);
    float denominator = NdotH * NdotH * (alpha2 - 1) + 1;
    float D = alpha2 / (PI * denominator * denominator);
    float3 F = F0 + (1 - F0) * pow(max(1 - dot(H, L), 0), 5);
    float G = geometrySchlick(NdotL, k) * geometrySchlick(NdotV, k);
    float3 specular = D * F * G / (4 * NdotV * NdotL + 0.0001);
    float3 diffuseWeight = (1 - F) * (1 - metallic);

    float S = 0;
    if (NdotL > 0)
        S = shadowFactor(P, dL);

    float3 Fr = F0 + (max(1 - k, F0) - F0) * pow(saturate(1 - dot(N, V)), 5);
    float2 AB = texBRDFLUT.SampleLevel(smpClamp, float2(roughness, NdotV + 0.01), 0).xy;
    float3 specularEnvironment = SampleIBL(reflect(-V, N), 32 * (1 - roughness) + 1, fAmbientStrength * 4) * (Fr * AB.x + AB.y);
    float3 diffuseEnvironment = (1 - Fr) * (1 - metallic) * SampleIBL(N, 1.0, fAmbientStrength) * albedo;

    float3 colour = diffuseEnvironment + specularEnvironment + (diffuseWeight * lambert + specular) * radiance * NdotL * S;

    PSOutput output;
    output.colour = float4(colour, 1);
    output.position = float4(P, camDistance);
    output.normal = float4(N, 1);
    output.depth = camDistance;
    return output;
}
