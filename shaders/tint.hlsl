// Tint and add: the first image plus the second one multiplied by the tint, per channel.
cbuffer globals
{
    float2 v2TargetSize;  // set for the draw
    float4 v4Tint;
};

Texture2D gInput1;
Texture2D gInput2;
SamplerState smp;
RWTexture2D<float4> gOutputBuffer;

// One texel of the output (`size` texels), where a dispatch thread or a drawn pixel is.
float4 tintedTexel(uint2 id, uint2 size)
{
    float2 uv = float2(id) / float2(size - 1);
    return gInput1.SampleLevel(smp, uv, 0) + gInput2.SampleLevel(smp, uv, 0) * v4Tint;
}

// As a compute pass, one thread per texel.
[numthreads(32, 16, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    gOutputBuffer.GetDimensions(width, height);
    gOutputBuffer[id.xy] = tintedTexel(id.xy, uint2(width, height));
}

// As a full-screen draw into a target of v2TargetSize (which llvmpipe spreads over more of
// its threads than a dispatch): the same texels.
struct PostPixel
{
    float4 position : SV_Position;
};

PostPixel vs_main(float3 position : POSITION0)
{
    PostPixel output;
    output.position = float4(position, 1);
    return output;
}

float4 ps_main(PostPixel input) : SV_Target0
{
    return tintedTexel(uint2(input.position.xy), uint2(v2TargetSize));
}
