// Presentation program: the finished image tone-mapped with the ACES filmic fit,
// gamma-encoded and mixed toward the fade colour (fBlend 0 shows only v3ClearColor).
cbuffer constants
{
    float2 v2Sizes;
    float fBlend;
    float3 v3ClearColor;
};

Texture2D texInput;
SamplerState smp;

struct PSInput
{
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
};

// The quad covers the centred area v2Sizes of the target; the texture coordinate comes from
// the unscaled corner, with v 0 at the top.
PSInput vs_main(float3 position : POSITION0)
{
    PSInput output;
    output.position = float4(position, 1);
    output.position.xy *= v2Sizes;
    output.texCoord = float2(position.x / 2 + 0.5, 1 - (position.y / 2 + 0.5));
    return output;
}

float3 ACESFilm(float3 x)
{
    return saturate((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14));
}

float4 ps_main(PSInput input) : SV_Target0
{
    float4 colour = texInput.Sample(smp, input.texCoord);
    colour.rgb = ACESFilm(colour.rgb);
    colour.rgb = pow(colour.rgb, 1 / 2.2);
    return float4(v3ClearColor + (saturate(colour.rgb) - v3ClearColor) * fBlend, 1);
}
