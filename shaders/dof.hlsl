// Depth of field: a Poisson disc scaled by the pixel's distance from the focal plane; a
// sample in front of the pixel counts only as much as its own blur allows, so sharp
// foreground does not bleed into the background behind it.
cbuffer globals
{
    float2 v2TargetSize;  // set for the draw
    float fDOFBlurWidth;
    float fDOFFocalDistance;
};

// The picture with each texel's camera distance in alpha (the anti-aliasing pass puts it
// there): one filtered read gives a sample's colour and its depth.
Texture2D texInput;
SamplerState smp;
RWTexture2D<float4> gOutputBuffer;

static const float widthMultiplier = 0.001;
static const float maxWidth = 0.1;

static const float2 poisson[32] =
{
    float2(0.765049, -0.298278),
    float2(0.3703752, -0.5510928),
    float2(0.7397233, 0.1963606),
    float2(0.9631703, 0.0597415),
    float2(0.3058292, -0.1531571),
    float2(0.5449132, -0.06493016),
    float2(0.7374964, -0.5524386),
    float2(0.3969666, 0.3991965),
    float2(0.1005934, 0.1149167),
    float2(0.6613356, 0.6880853),
    float2(0.8474696, 0.4420295),
    float2(0.2120757, 0.6764852),
    float2(0.07824071, 0.4066002),
    float2(-0.3758405, 0.3607154),
    float2(-0.02451896, 0.8124223),
    float2(-0.1715173, 0.1293031),
    float2(-0.6590942, 0.1762535),
    float2(-0.3230772, -0.1070815),
    float2(-0.523091, 0.7081024),
    float2(-0.6366614, 0.4648632),
    float2(-0.2580664, 0.688525),
    float2(0.3490851, 0.9124466),
    float2(-0.3321458, 0.9335627),
    float2(-0.1182792, -0.2795437),
    float2(0.1650501, -0.4074251),
    float2(0.4539726, -0.8407056),
    float2(0.117203, -0.932584),
    float2(-0.1193839, -0.5295609),
    float2(-0.6119307, -0.1087354),
    float2(-0.6372787, -0.3819547),
    float2(0.4984271, -0.3271379),
    float2(-0.9345228, 0.1344223)
};

float blurWidth(float depth)
{
    return min(fDOFBlurWidth * abs(fDOFFocalDistance - depth) * widthMultiplier, maxWidth);
}

// One texel of the output (`size` texels), where a dispatch thread or a drawn pixel is.
float4 focusedTexel(uint2 id, uint2 size)
{
    float2 uv = float2(id) / float2(size - 1);

    float4 centre = texInput.SampleLevel(smp, uv, 0);
    float centreDepth = centre.a;
    float centreWidth = blurWidth(centreDepth);
    float wC = saturate(centreWidth);
    float3 sum = 0;
    float total = 0;
    [unroll]
    for (int i = 0; i < 32; ++i)
    {
        float4 s = texInput.SampleLevel(smp, uv + centreWidth * poisson[i], 0);
        float wS = saturate(blurWidth(s.a));
        float w = s.a < centreDepth ? min(wC, wS) : wC;
        sum += s.rgb * w;
        total += w;
    }
    // A pixel in the focal plane has no blur and no weights: it shows itself.
    float3 colour = total > 0 ? sum / total : centre.rgb;
    return float4(max(colour, 0), 1);
}

// As a compute pass, one thread per texel.
[numthreads(32, 16, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    gOutputBuffer.GetDimensions(width, height);
    gOutputBuffer[id.xy] = focusedTexel(id.xy, uint2(width, height));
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
    return focusedTexel(uint2(input.position.xy), uint2(v2TargetSize));
}
