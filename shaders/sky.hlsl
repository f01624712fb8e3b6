// Sky program: the procedural environment on a sphere around the camera, written into the
// G-buffer with the position's w offset by 9999 to mark sky pixels and a zero normal.
cbuffer constants
{
    float4x4 matWorld;
    float4x4 matView;
    float4x4 matProjection;
    float3 v3CameraPosition;
    float2 v2EnvRotation;
    float fSkyBlur;
    float fSkyBrightness;
};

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
    float3 direction : TEXCOORD0;
    float3 world : TEXCOORD1;
};

struct PSOutput
{
    float4 colour : SV_Target0;
    float4 position : SV_Target1;
    float4 normal : SV_Target2;
    float depth : SV_Target3;
};

// Rotates the pair (a, b) by the angle t.
float2 rotatePair(float2 ab, float t)
{
    float c = cos(t);
    float s = sin(t);
    return float2(ab.x * c - ab.y * s, ab.x * s + ab.y * c);
}

// The procedural environment: four coloured lobes around the rotated direction v.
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
    output.direction = input.position;
    output.world = world.xyz;
    output.position = mul(matProjection, mul(matView, world));
    return output;
}

PSOutput ps_main(PSInput input)
{
    float camDistance = length(v3CameraPosition - input.world);
    float3 colour = SampleIBL(normalize(input.direction), fSkyBlur, fSkyBrightness);
    PSOutput output;
    output.colour = float4(colour, 1);
    output.position = float4(input.world, camDistance + 9999);
    output.normal = float4(0, 0, 0, 1);
    output.depth = camDistance + 9999;
    return output;
}
