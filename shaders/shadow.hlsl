// Shadow program: the distance from the light to each caster's surface and its square, the
// two moments of the variance shadow map.
cbuffer constants
{
    float4x4 matWorld;
    float4x4 matSpotLightView;
    float4x4 matSpotLightProjection;
    float3 v3LightPosition;
};

struct PSInput
{
    float4 position : SV_Position;
    float3 world : TEXCOORD0;
};

PSInput vs_main(float3 position : POSITION0)
{
    PSInput output;
    float4 world = mul(matWorld, float4(position, 1));
    output.world = world.xyz;
    output.position = mul(matSpotLightProjection, mul(matSpotLightView, world));
    return output;
}

float2 ps_main(PSInput input) : SV_Target0
{
    float d = length(input.world - v3LightPosition);
    return float2(d, d * d);
}
