#include "platform/render/TextureGenerators.h"

#include "platform/scene/Registry.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace gloam {
namespace {

constexpr float kTau = 6.28318530718f;
constexpr int kRowsPerBand = 32;
constexpr int kMaxBands = 8;

uint32_t hash2(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// 0..1, one value per lattice point.
float hashf(int x, int y, uint32_t seed) { return static_cast<float>(hash2(x, y, seed) & 0xFFFFFFu) / 16777216.0f; }

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return smooth(t);
}

float fract(float x) { return x - std::floor(x); }

// The lattice values of the noises one texture uses, each grid hashed once instead of four
// times per pixel and octave. One per thread drawing a texture; the values are the hashes
// themselves, so the pixels come out the same with or without it.
class LatticeCache {
public:
    static constexpr int kLargestPeriod = 1024;

    // Null for grids too large to keep (then the caller hashes).
    const float* grid(int period, uint32_t seed) {
        if (period <= 0 || period > kLargestPeriod) return nullptr;
        size_t slot = (seed * 2654435761u ^ static_cast<uint32_t>(period) * 40503u) & (kSlots - 1);
        for (size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) & (kSlots - 1)) {
            Entry& e = m_entries[slot];
            if (e.period == period && e.seed == seed) return e.values.data();
            if (e.period != 0) continue;
            e.period = period;
            e.seed = seed;
            e.values.resize(static_cast<size_t>(period) * static_cast<size_t>(period));
            for (int y = 0; y < period; ++y)
                for (int x = 0; x < period; ++x) e.values[static_cast<size_t>(y) * period + x] = hashf(x, y, seed);
            return e.values.data();
        }
        return nullptr;  // every slot taken
    }

private:
    static constexpr size_t kSlots = 128;
    struct Entry {
        int period = 0;
        uint32_t seed = 0;
        std::vector<float> values;
    };
    Entry m_entries[kSlots];
};

thread_local LatticeCache* t_lattice = nullptr;

// Value noise with `period` lattice cells across the unit square; it wraps at the square's
// edges, so every texture built from it tiles.
float periodicNoise(float u, float v, int period, uint32_t seed) {
    float x = u * static_cast<float>(period);
    float y = v * static_cast<float>(period);
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    float fx = smooth(x - static_cast<float>(x0));
    float fy = smooth(y - static_cast<float>(y0));
    // Inside the square (every generator's case) a lattice index needs no division.
    auto wrap = [period](int i) {
        if (i >= 0 && i < period) return i;
        if (i == period) return 0;
        return ((i % period) + period) % period;
    };
    const int xa = wrap(x0), xb = wrap(x0 + 1), ya = wrap(y0), yb = wrap(y0 + 1);
    float a, b, c, d;
    if (const float* g = t_lattice ? t_lattice->grid(period, seed) : nullptr) {
        const size_t rowA = static_cast<size_t>(ya) * period, rowB = static_cast<size_t>(yb) * period;
        a = g[rowA + xa];
        b = g[rowA + xb];
        c = g[rowB + xa];
        d = g[rowB + xb];
    } else {
        a = hashf(xa, ya, seed);
        b = hashf(xb, ya, seed);
        c = hashf(xa, yb, seed);
        d = hashf(xb, yb, seed);
    }
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of periodic noise, 0..1.
float fbm(float u, float v, int basePeriod, int octaves, uint32_t seed) {
    float sum = 0, norm = 0, amp = 0.5f;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * periodicNoise(u, v, period, seed + static_cast<uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    return sum / norm;
}

Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

struct Pixel {
    float u, v;  // pixel centre in 0..1, v up
    int x, y;
    uint32_t seed;
    int size;  // pixels a side
};

Vec3 plaster(const Pixel& p) {
    float base = fbm(p.u, p.v, 4, 5, p.seed);
    float stain = fbm(p.u, p.v, 2, 3, p.seed + 7);
    float grain = hashf(p.x, p.y, p.seed ^ 0x51u) - 0.5f;
    Vec3 c = Vec3(0.74f, 0.71f, 0.66f) * (0.82f + 0.18f * base);
    c *= 1.0f - 0.3f * smoothstep(0.55f, 0.8f, stain);
    return c + Vec3(grain * 0.04f);
}

Vec3 brick(const Pixel& p) {
    constexpr int rows = 8, cols = 4;
    float rv = p.v * rows;
    int row = static_cast<int>(std::floor(rv));
    float bu = p.u * cols + ((row & 1) ? 0.5f : 0.0f);
    int col = static_cast<int>(std::floor(bu)) % cols;
    float fu = fract(bu), fv = fract(rv);
    float n = fbm(p.u, p.v, 8, 4, p.seed);
    bool mortar = fu < 0.035f || fv < 0.09f;
    if (mortar) return Vec3(0.52f, 0.50f, 0.47f) * (0.75f + 0.25f * n);
    float tone = hashf(col, row, p.seed + 3);
    Vec3 c = mix(Vec3(0.38f, 0.14f, 0.10f), Vec3(0.55f, 0.24f, 0.16f), tone);
    c *= 0.8f + 0.3f * n;
    // Brick faces darken towards the mortar joints.
    float edge = std::min({fu - 0.035f, 1.0f - fu, (fv - 0.09f) * 0.5f, (1.0f - fv) * 0.5f});
    c *= 0.8f + 0.2f * smoothstep(0.0f, 0.06f, edge);
    return c + Vec3((hashf(p.x, p.y, p.seed) - 0.5f) * 0.05f);
}

Vec3 woodFloor(const Pixel& p) {
    constexpr int planks = 6;
    float pv = p.v * planks;
    int row = static_cast<int>(std::floor(pv));
    float fv = fract(pv);
    float jointAt = hashf(row, 0, p.seed + 11);
    float du = std::abs(fract(p.u - jointAt + 0.5f) - 0.5f);
    if (fv < 0.035f || du < 0.004f) return Vec3(0.07f, 0.04f, 0.02f);
    float warp = fbm(p.u, p.v, 4, 3, p.seed + static_cast<uint32_t>(row) * 17u);
    float rings = 0.5f + 0.5f * std::sin(kTau * (fv * 3.0f + warp * 5.0f));
    float tone = hashf(row, 1, p.seed + 5);
    Vec3 dark(0.22f, 0.12f, 0.06f), light(0.46f, 0.29f, 0.15f);
    Vec3 c = mix(dark, light, 0.55f * rings + 0.45f * tone);
    c *= 0.85f + 0.15f * fbm(p.u, p.v, 16, 2, p.seed + 9);
    return c;
}

Vec3 concreteFloor(const Pixel& p) {
    float n = fbm(p.u, p.v, 4, 5, p.seed);
    float stain = fbm(p.u, p.v, 2, 3, p.seed + 13);
    float speck = hashf(p.x, p.y, p.seed + 21);
    Vec3 c = Vec3(0.42f, 0.41f, 0.39f) * (0.8f + 0.3f * n);
    c *= 1.0f - 0.25f * smoothstep(0.5f, 0.75f, stain);
    if (speck > 0.985f) c *= 0.6f;
    else if (speck < 0.015f) c *= 1.25f;
    // An expansion joint along the texture's edges.
    float edge = std::min({p.u, 1.0f - p.u, p.v, 1.0f - p.v});
    if (edge < 0.005f) c *= 0.45f;
    return c;
}

Vec3 tiles(const Pixel& p) {
    constexpr int count = 4;
    float tu = p.u * count, tv = p.v * count;
    int tx = static_cast<int>(std::floor(tu)), ty = static_cast<int>(std::floor(tv));
    float fu = fract(tu), fv = fract(tv);
    float dirt = fbm(p.u, p.v, 4, 4, p.seed + 2);
    bool grout = fu < 0.05f || fv < 0.05f;
    Vec3 c;
    if (grout) {
        c = Vec3(0.33f, 0.31f, 0.28f) * (0.7f + 0.3f * dirt);
    } else {
        c = Vec3(0.80f, 0.83f, 0.79f) * (0.9f + 0.1f * hashf(tx, ty, p.seed));
        c *= 0.95f + 0.05f * fbm(p.u, p.v, 16, 2, p.seed + 4);
    }
    return c * (1.0f - 0.3f * smoothstep(0.55f, 0.85f, dirt));
}

Vec3 ceiling(const Pixel& p) {
    constexpr int panels = 2;
    float fu = fract(p.u * panels), fv = fract(p.v * panels);
    if (fu < 0.03f || fv < 0.03f) return Vec3(0.70f, 0.70f, 0.67f);
    Vec3 c = Vec3(0.78f, 0.77f, 0.72f) * (0.9f + 0.1f * fbm(p.u, p.v, 8, 3, p.seed));
    if (hashf(p.x, p.y, p.seed + 31) > 0.93f) c *= 0.82f;  // the pinholes of acoustic tiles
    float leak = fbm(p.u, p.v, 2, 4, p.seed + 3);
    c = mix(c, Vec3(0.55f, 0.45f, 0.30f), 0.6f * smoothstep(0.62f, 0.75f, leak));
    return c;
}

Vec3 noise(const Pixel& p) { return Vec3(fbm(p.u, p.v, 8, 5, p.seed)); }

bool inEllipse(float u, float v, float cu, float cv, float ru, float rv) {
    float du = (u - cu) / ru, dv = (v - cv) / rv;
    return du * du + dv * dv <= 1.0f;
}

// Distance from (u, v) to the segment from a to b.
float segmentDistance(float u, float v, float ax, float ay, float bx, float by) {
    const float px = u - ax, py = v - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t);
}

// The canvas of a framed picture, one of ten motifs chosen by the seed: seeds 1 to 10 give
// ten different pictures (1 to 4 the four oldest ones).
Vec3 pictureCanvas(float u, float v, uint32_t seed) {
    switch ((seed - 1u) % 10u) {
        case 0: {  // a moonlit landscape
            Vec3 c = mix(Vec3(0.05f, 0.06f, 0.12f), Vec3(0.25f, 0.28f, 0.38f), v);
            if (inEllipse(u, v, 0.7f, 0.75f, 0.09f, 0.09f)) c = Vec3(0.85f, 0.85f, 0.74f);
            float hill = 0.33f + 0.07f * std::sin(u * 7.0f + static_cast<float>(seed)) + 0.06f * fbm(u, 0.5f, 4, 3, seed);
            if (v < hill) c = Vec3(0.04f, 0.05f, 0.04f);
            return c;
        }
        case 1: {  // a portrait with empty eyes
            float r = std::hypot(u - 0.5f, v - 0.55f);
            Vec3 c = mix(Vec3(0.22f, 0.16f, 0.10f), Vec3(0.08f, 0.06f, 0.05f), std::clamp(r * 1.6f, 0.0f, 1.0f));
            if (inEllipse(u, v, 0.5f, 0.05f, 0.42f, 0.33f)) c = Vec3(0.08f, 0.07f, 0.09f);
            if (inEllipse(u, v, 0.5f, 0.62f, 0.16f, 0.21f)) {
                float shade = 0.75f + 0.25f * (1.0f - std::clamp((u - 0.4f) * 3.0f, 0.0f, 1.0f));
                c = Vec3(0.55f, 0.45f, 0.38f) * shade;
            }
            if (inEllipse(u, v, 0.44f, 0.66f, 0.028f, 0.02f) || inEllipse(u, v, 0.56f, 0.66f, 0.028f, 0.02f))
                c = Vec3(0.01f);
            return c;
        }
        case 2: {  // a house at dusk with one lit window
            Vec3 c = mix(Vec3(0.36f, 0.20f, 0.14f), Vec3(0.10f, 0.08f, 0.13f), v);
            if (v < 0.25f) c = Vec3(0.10f, 0.12f, 0.08f);
            bool body = u > 0.3f && u < 0.7f && v > 0.25f && v < 0.55f;
            bool roof = v >= 0.55f && v < 0.78f && std::abs(u - 0.5f) < 0.23f * (0.78f - v) / 0.23f;
            if (body || roof) c = Vec3(0.06f, 0.05f, 0.05f);
            if (u > 0.45f && u < 0.55f && v > 0.37f && v < 0.47f) c = Vec3(0.92f, 0.76f, 0.36f);
            return c;
        }
        case 3: {  // a grey sea with a lighthouse
            Vec3 c = mix(Vec3(0.30f, 0.33f, 0.38f), Vec3(0.52f, 0.56f, 0.60f), v);
            if (v < 0.45f) {
                float wave = 0.5f + 0.5f * std::sin(v * 90.0f + fbm(u, v, 4, 3, seed) * 12.0f);
                c = mix(Vec3(0.08f, 0.12f, 0.16f), Vec3(0.18f, 0.24f, 0.28f), wave * (1.0f - v * 1.5f));
            }
            if (u > 0.75f && u < 0.78f && v > 0.45f && v < 0.70f) c = Vec3(0.80f, 0.78f, 0.72f);
            if (u > 0.74f && u < 0.79f && v >= 0.70f && v < 0.73f) c = Vec3(0.95f, 0.90f, 0.60f);
            return c;
        }
        case 4: {  // a dead tree in a foggy field
            Vec3 c = mix(Vec3(0.40f, 0.41f, 0.42f), Vec3(0.16f, 0.17f, 0.20f), v);
            c = mix(c, Vec3(0.58f, 0.58f, 0.56f), 0.55f * smoothstep(0.55f, 0.2f, v));
            const float ground = 0.22f + 0.03f * std::sin(u * 5.0f + static_cast<float>(seed));
            if (v < ground) c = Vec3(0.12f, 0.13f, 0.11f) * (0.8f + 0.4f * fbm(u, v, 8, 2, seed));
            const float trunk = std::abs(u - 0.45f - 0.03f * std::sin(v * 9.0f));
            if (v > ground - 0.02f && v < 0.7f && trunk < 0.045f * (1.25f - v)) c = Vec3(0.04f);
            const float branches[][4] = {{0.45f, 0.55f, 0.25f, 0.75f}, {0.46f, 0.62f, 0.7f, 0.82f}, {0.44f, 0.45f, 0.2f, 0.52f},
                                         {0.47f, 0.5f, 0.72f, 0.58f}, {0.45f, 0.68f, 0.4f, 0.88f}};
            for (const auto& b : branches)
                if (segmentDistance(u, v, b[0], b[1], b[2], b[3]) < 0.012f) c = Vec3(0.04f);
            if (inEllipse(u, v, 0.69f, 0.6f, 0.025f, 0.014f) || inEllipse(u, v, 0.71f, 0.615f, 0.01f, 0.01f))
                c = Vec3(0.02f);  // a crow on the branch
            return c;
        }
        case 5: {  // a child in a white dress at the end of a dark corridor
            const float dx = u - 0.5f, dy = v - 0.5f;
            const float depth = std::max(std::abs(dx), std::abs(dy)) * 2.0f;  // 0 far, 1 near
            Vec3 c = Vec3(0.24f, 0.21f, 0.16f) * (0.15f + 0.85f * depth);
            if (dy < -std::abs(dx)) c *= 0.75f + 0.25f * fbm(u, v, 8, 2, seed);  // the floor
            if (std::abs(dx) < 0.09f && std::abs(dy) < 0.13f) c = Vec3(0.10f, 0.10f, 0.09f);  // the far door
            const float dressHalf = 0.016f + (0.54f - v) * 0.2f;
            if (v > 0.38f && v < 0.54f && std::abs(dx) < dressHalf) c = Vec3(0.78f, 0.78f, 0.74f);
            if (inEllipse(u, v, 0.5f, 0.565f, 0.021f, 0.026f)) c = Vec3(0.7f, 0.66f, 0.6f);
            if (inEllipse(u, v, 0.5f, 0.555f, 0.027f, 0.04f) && v > 0.562f) c = Vec3(0.02f);  // long black hair
            return c;
        }
        case 6: {  // a red door ajar in a brick wall
            Vec3 c = Vec3(0.16f, 0.09f, 0.07f) * (0.7f + 0.5f * fbm(u, v, 8, 3, seed));
            if (fract(v * 14.0f) < 0.08f || fract(u * 6.0f + (static_cast<int>(v * 14.0f) & 1) * 0.5f) < 0.04f)
                c = Vec3(0.07f, 0.06f, 0.05f);
            if (u > 0.33f && u < 0.67f && v > 0.08f && v < 0.8f) {
                c = Vec3(0.45f, 0.05f, 0.04f) * (0.75f + 0.35f * fbm(u, v, 16, 2, seed + 3));
                if (std::abs(u - 0.5f) > 0.13f || v > 0.72f || v < 0.14f) c *= 0.8f;  // the panels' rims
                if (u > 0.62f) c = Vec3(0.0f);                                        // the gap, and the dark behind it
                if (inEllipse(u, v, 0.58f, 0.44f, 0.012f, 0.012f)) c = Vec3(0.6f, 0.5f, 0.25f);
            }
            return c;
        }
        case 7: {  // wilted flowers in a vase
            Vec3 c = mix(Vec3(0.10f, 0.08f, 0.06f), Vec3(0.20f, 0.16f, 0.11f), fbm(u, v, 4, 3, seed));
            if (v < 0.28f) c = Vec3(0.28f, 0.17f, 0.09f) * (0.8f + 0.3f * fbm(u, v, 16, 2, seed + 5));
            const float stems[][4] = {{0.5f, 0.5f, 0.38f, 0.78f}, {0.5f, 0.5f, 0.6f, 0.8f}, {0.5f, 0.5f, 0.72f, 0.62f},
                                      {0.5f, 0.5f, 0.28f, 0.6f}};
            for (const auto& s : stems) {
                if (segmentDistance(u, v, s[0], s[1], s[2], s[3]) < 0.007f) c = Vec3(0.18f, 0.2f, 0.08f);
                // Heads that hang down from the stems' ends.
                if (inEllipse(u, v, s[2], s[3] - 0.035f, 0.035f, 0.045f)) c = Vec3(0.32f, 0.05f, 0.06f);
            }
            if (inEllipse(u, v, 0.5f, 0.38f, 0.11f, 0.15f) && v < 0.5f) {
                const float shade = 0.6f + 0.4f * (1.0f - std::clamp((u - 0.42f) * 4.0f, 0.0f, 1.0f));
                c = Vec3(0.35f, 0.42f, 0.45f) * shade;
            }
            if (inEllipse(u, v, 0.3f, 0.27f, 0.03f, 0.012f) || inEllipse(u, v, 0.68f, 0.25f, 0.025f, 0.01f))
                c = Vec3(0.3f, 0.05f, 0.06f);  // fallen petals
            return c;
        }
        case 8: {  // a staring eye
            Vec3 c = Vec3(0.36f, 0.24f, 0.2f) * (0.7f + 0.4f * fbm(u, v, 4, 4, seed));
            const float dx = u - 0.5f, dy = v - 0.5f;
            const float lid = 0.2f * (1.0f - (dx * dx) / (0.42f * 0.42f));
            if (std::abs(dx) < 0.42f && std::abs(dy) < lid) {
                c = Vec3(0.85f, 0.8f, 0.72f);
                if (fbm(u, v, 16, 3, seed + 9) > 0.66f) c = Vec3(0.6f, 0.12f, 0.1f);  // veins
                const float r = std::hypot(dx, dy);
                if (r < 0.14f) c = mix(Vec3(0.25f, 0.3f, 0.12f), Vec3(0.45f, 0.36f, 0.14f), r / 0.14f);
                if (r < 0.065f) c = Vec3(0.01f);
                if (inEllipse(u, v, 0.46f, 0.54f, 0.02f, 0.02f)) c = Vec3(0.95f);
            } else if (std::abs(dx) < 0.44f && std::abs(dy) < lid + 0.025f) {
                c = Vec3(0.12f, 0.06f, 0.05f);  // the lids' rims
            }
            return c;
        }
        default: {  // an empty bed under a moonlit window
            Vec3 c = Vec3(0.07f, 0.09f, 0.14f) * (0.8f + 0.3f * fbm(u, v, 4, 3, seed));
            const bool window = u > 0.55f && u < 0.85f && v > 0.45f && v < 0.85f;
            if (window) {
                c = Vec3(0.55f, 0.62f, 0.72f);
                if (std::abs(u - 0.7f) < 0.012f || std::abs(v - 0.65f) < 0.012f) c = Vec3(0.05f, 0.06f, 0.08f);
            }
            // The window's light on the floor.
            if (v < 0.25f && u > 0.4f + (0.25f - v) * 0.5f && u < 0.75f + (0.25f - v) * 0.5f) c = Vec3(0.25f, 0.3f, 0.38f);
            if (u > 0.12f && u < 0.52f && v > 0.22f && v < 0.34f) c = Vec3(0.62f, 0.62f, 0.6f);  // the mattress
            if (u > 0.12f && u < 0.14f && v > 0.1f && v < 0.46f) c = Vec3(0.15f, 0.15f, 0.16f);  // the bed's head
            if (u > 0.5f && u < 0.52f && v > 0.1f && v < 0.36f) c = Vec3(0.15f, 0.15f, 0.16f);
            return c;
        }
    }
}

Vec3 picture(const Pixel& p) {
    constexpr float frame = 0.09f;
    float edge = std::min({p.u, 1.0f - p.u, p.v, 1.0f - p.v});
    if (edge < frame) {
        // A gilded wooden frame with a bevel: lighter at its middle, darker at both rims.
        float t = edge / frame;
        float bevel = 0.6f + 0.5f * std::sin(t * 3.14159f);
        float grain = 0.85f + 0.15f * fbm(p.u, p.v, 16, 3, p.seed + 40);
        return Vec3(0.42f, 0.30f, 0.11f) * bevel * grain;
    }
    float u = (p.u - frame) / (1.0f - 2 * frame);
    float v = (p.v - frame) / (1.0f - 2 * frame);
    Vec3 c = pictureCanvas(u, v, p.seed);
    float r2 = (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f);
    c *= 1.0f - 0.6f * r2;                                           // old varnish darkens the rim
    c *= Vec3(1.0f, 0.94f, 0.82f);                                   // and yellows everything
    c += Vec3((hashf(p.x / 2, p.y / 2, p.seed + 50) - 0.5f) * 0.05f);  // canvas weave
    return c;
}

// An inventory icon on a dark tile, one of three things chosen by the seed: 1 a key, 2 a
// fuse, 3 a bottle of pills. The thing is drawn in light tones so that the tint gives it
// its colour (brass, iron ...).
Vec3 icon(const Pixel& p) {
    const float u = p.u, v = p.v;
    Vec3 c = Vec3(0.07f, 0.07f, 0.08f);
    const float edge = std::min({u, 1.0f - u, v, 1.0f - v});
    if (edge < 0.04f) return Vec3(0.2f, 0.2f, 0.21f);
    const float shine = 0.75f + 0.25f * (1.0f - v);
    switch ((p.seed - 1u) % 3u) {
        case 0: {  // a key: ring bow, shaft, two teeth
            const float r = std::hypot(u - 0.28f, v - 0.55f);
            const bool bow = r < 0.17f && r > 0.08f;
            const bool shaft = u > 0.42f && u < 0.86f && std::abs(v - 0.55f) < 0.035f;
            const bool teeth = (u > 0.7f && u < 0.76f && v > 0.4f && v < 0.55f) || (u > 0.8f && u < 0.86f && v > 0.43f && v < 0.55f);
            if (bow || shaft || teeth) c = Vec3(0.9f) * shine;
            break;
        }
        case 1: {  // a fuse: a glass body with a wire between two metal caps
            if (u > 0.3f && u < 0.7f && std::abs(v - 0.5f) < 0.12f) {
                c = Vec3(0.45f, 0.5f, 0.55f) * shine;
                if (std::abs(v - 0.5f + 0.02f * std::sin(u * 40.0f)) < 0.012f) c = Vec3(0.85f, 0.7f, 0.4f);
            }
            if ((u > 0.2f && u <= 0.3f) || (u >= 0.7f && u < 0.8f))
                if (std::abs(v - 0.5f) < 0.16f) c = Vec3(0.85f) * shine;
            break;
        }
        default: {  // a bottle of pills with an eye on its label
            if (u > 0.32f && u < 0.68f && v > 0.14f && v < 0.7f) c = Vec3(0.7f, 0.38f, 0.1f) * shine;
            if (u > 0.3f && u < 0.7f && v >= 0.7f && v < 0.83f) c = Vec3(0.9f);
            if (u > 0.34f && u < 0.66f && v > 0.3f && v < 0.52f) {
                c = Vec3(0.85f, 0.83f, 0.78f);
                if (inEllipse(u, v, 0.5f, 0.41f, 0.1f, 0.05f)) c = Vec3(0.15f, 0.2f, 0.45f);
                if (inEllipse(u, v, 0.5f, 0.41f, 0.025f, 0.025f)) c = Vec3(0.02f);
            }
            break;
        }
    }
    return c;
}

// Sheer images: a colour, and a coverage that becomes the alpha.

Vec3 paleGrey(const Pixel&) { return Vec3(0.85f, 0.85f, 0.82f); }

// Motes in a shaft of light: a faint haze that thickens towards the top (v 1, where the lamp
// is), sprinkled with specks.
float dustCover(const Pixel& p) {
    const float haze = 0.1f + 0.25f * fbm(p.u, p.v, 4, 4, p.seed);
    const float height = 0.2f + 0.8f * p.v * p.v;
    const float speck = hashf(p.x, p.y, p.seed + 41);
    const float mote = speck > 0.993f ? 0.9f : speck > 0.985f ? 0.45f : 0.0f;
    return std::min(1.0f, haze * height + mote * (0.4f + 0.6f * p.v));
}

// A web spun out of the top-left corner: threads radiating from it, sagging rings between
// them, thinning towards the far edge and torn in places.
float cobwebCover(const Pixel& p) {
    constexpr int kThreads = 8;
    constexpr int kRings = 9;
    // Threads about a pixel and a half wide at any size.
    const float size = static_cast<float>(p.size);
    const float du = p.u, dv = 1.0f - p.v;
    const float r = std::hypot(du, dv);
    const float angle = std::atan2(dv, du);  // 0 along the top edge, a quarter turn down the left
    float thread = 0;
    float nearest = 10.0f, between = 0.0f;
    for (int k = 0; k < kThreads; ++k) {
        const float at = (k + 0.15f + 0.7f * hashf(k, 0, p.seed)) / kThreads * (kTau * 0.25f);
        const float off = std::abs(angle - at);
        const float distance = r * std::sin(std::min(off, kTau * 0.25f));
        thread = std::max(thread, 1.0f - smoothstep(0.5f, 1.5f, distance * size));
        if (off < nearest) {
            nearest = off;
            between = std::clamp(off * kThreads / (kTau * 0.25f), 0.0f, 1.0f);
        }
    }
    float ring = 0;
    for (int j = 1; j <= kRings; ++j) {
        // Each ring hangs a little between the threads it is strung on.
        const float rj = 0.1f * std::pow(static_cast<float>(j), 1.05f) * (1.0f - 0.06f * std::sin(between * kTau * 0.5f));
        ring = std::max(ring, 1.0f - smoothstep(0.4f, 1.2f, std::abs(r - rj) * size));
    }
    const float torn = smoothstep(0.35f, 0.6f, fbm(p.u, p.v, 4, 3, p.seed + 3));
    const float reach = 1.0f - smoothstep(0.75f, 1.0f, r);
    return std::max(thread, ring * (1.0f - torn)) * reach * 0.85f;
}

Vec3 grime(const Pixel& p) {
    const float n = fbm(p.u, p.v, 8, 4, p.seed + 5);
    return mix(Vec3(0.22f, 0.21f, 0.17f), Vec3(0.4f, 0.38f, 0.31f), n);
}

// The film on an old window: blotches, streaks run down by rain, thicker at the frame.
float grimeCover(const Pixel& p) {
    const float blotch = fbm(p.u, p.v, 4, 5, p.seed);
    const float streak = fbm(p.u, 0.5f, 32, 3, p.seed + 9) * (0.4f + 0.6f * (1.0f - p.v));
    const float edge = std::min({p.u, 1.0f - p.u, p.v, 1.0f - p.v});
    const float frame = 1.0f - smoothstep(0.0f, 0.12f, edge);
    return std::clamp(0.15f + 0.45f * smoothstep(0.35f, 0.8f, blotch) + 0.35f * streak + 0.4f * frame, 0.0f, 0.95f);
}

// Decals: sheer images laid just off a wall or floor. They fade to nothing short of their
// edges, so the border of the quad that carries one never shows.
float decalEdge(const Pixel& p) {
    const float edge = std::min({p.u, 1.0f - p.u, p.v, 1.0f - p.v});
    return smoothstep(0.02f, 0.12f, edge);
}

// How far inside a stain's blotch a point lies: above 0 inside, its ragged edge at 0.
float stainBlotch(const Pixel& p) {
    const float warp = fbm(p.u, p.v, 4, 4, p.seed) - 0.5f;
    const float r = std::hypot(p.u - 0.5f, (p.v - 0.62f) * 1.35f);
    return 0.27f - r - 0.22f * warp;
}

// The drips run down from the blotch: a few thin trails of uneven length, each ending in a
// bead a little wider than itself.
float stainDrips(const Pixel& p) {
    constexpr int kDrips = 5;
    const float size = static_cast<float>(p.size);
    float drip = 0;
    for (int k = 0; k < kDrips; ++k) {
        const float x = 0.3f + 0.4f * hashf(k, 1, p.seed);
        const float width = 0.008f + 0.012f * hashf(k, 2, p.seed);
        const float end = 0.14f + 0.3f * hashf(k, 3, p.seed);
        const float wobble = 0.01f * std::sin(p.v * 40.0f + static_cast<float>(k));
        const float across = std::abs(p.u - x - wobble);
        const float trail = (1.0f - smoothstep(width, width + 1.5f / size, across)) *
                            smoothstep(end, end + 0.02f, p.v) * (1.0f - smoothstep(0.5f, 0.6f, p.v));
        const float bead = 1.0f - smoothstep(width * 1.6f, width * 1.6f + 1.5f / size, std::hypot(across, p.v - end - 0.01f));
        drip = std::max({drip, trail * (0.5f + 0.5f * hashf(k, 4, p.seed)), bead});
    }
    return drip;
}

// Water, rust or worse run down a wall: brown, darkest at the tide line round the blotch.
Vec3 stain(const Pixel& p) {
    const float inside = stainBlotch(p);
    const float tide = 1.0f - smoothstep(0.0f, 0.05f, std::abs(inside - 0.01f));
    const float mottle = fbm(p.u, p.v, 16, 3, p.seed + 13);
    return mix(Vec3(0.42f, 0.3f, 0.18f), Vec3(0.2f, 0.13f, 0.07f), std::clamp(0.35f * mottle + 0.8f * tide, 0.0f, 1.0f));
}

float stainCover(const Pixel& p) {
    const float blotch = smoothstep(-0.01f, 0.03f, stainBlotch(p));
    const float density = 0.45f + 0.5f * fbm(p.u, p.v, 8, 4, p.seed + 17);
    return std::max(blotch * density, stainDrips(p) * 0.75f) * decalEdge(p);
}

// Peeling paint: islands where the paint has lifted off to the bare plaster, each ringed by
// a dark line (the shadow under the lifted edge) and a pale curl of paint outside it.
float peelLevel(const Pixel& p) {
    const float spread = std::hypot(p.u - 0.5f, p.v - 0.5f) + 0.3f * (fbm(p.u, p.v, 3, 3, p.seed + 2) - 0.5f);
    return 0.6f * fbm(p.u, p.v, 6, 5, p.seed) + 0.55f * (1.0f - smoothstep(0.2f, 0.48f, spread));
}

constexpr float kPeeled = 0.66f;

Vec3 peeling(const Pixel& p) {
    const float level = peelLevel(p);
    const Vec3 plasterBare = mix(Vec3(0.5f, 0.45f, 0.37f), Vec3(0.62f, 0.58f, 0.5f), fbm(p.u, p.v, 32, 3, p.seed + 5));
    const Vec3 curl(0.74f, 0.76f, 0.7f);
    const Vec3 shadow(0.08f, 0.07f, 0.06f);
    const float rim = 1.0f - smoothstep(0.0f, 0.018f, std::abs(level - kPeeled));
    const Vec3 base = level > kPeeled ? plasterBare : curl;
    return mix(base, shadow, rim * 0.85f);
}

float peelingCover(const Pixel& p) {
    const float level = peelLevel(p);
    const float lifted = smoothstep(kPeeled - 0.05f, kPeeled - 0.03f, level);
    return lifted * decalEdge(p);
}

uint8_t toByte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

const EnumName kGeneratorNames[] = {
    {"flat", static_cast<int>(TextureGenerator::Flat)},
    {"noise", static_cast<int>(TextureGenerator::Noise)},
    {"plaster", static_cast<int>(TextureGenerator::Plaster)},
    {"brick", static_cast<int>(TextureGenerator::Brick)},
    {"wood_floor", static_cast<int>(TextureGenerator::WoodFloor)},
    {"concrete_floor", static_cast<int>(TextureGenerator::ConcreteFloor)},
    {"tiles", static_cast<int>(TextureGenerator::Tiles)},
    {"ceiling", static_cast<int>(TextureGenerator::Ceiling)},
    {"picture", static_cast<int>(TextureGenerator::Picture)},
    {"icon", static_cast<int>(TextureGenerator::Icon)},
    {"dust", static_cast<int>(TextureGenerator::Dust)},
    {"cobweb", static_cast<int>(TextureGenerator::Cobweb)},
    {"grime", static_cast<int>(TextureGenerator::Grime)},
    {"stain", static_cast<int>(TextureGenerator::Stain)},
    {"peeling", static_cast<int>(TextureGenerator::Peeling)},
};

}  // namespace

std::vector<uint8_t> generateTexture(const TextureRecipe& recipe) {
    const int n = std::clamp(recipe.size, kMinTextureSize, kMaxTextureSize);
    std::vector<uint8_t> out(static_cast<size_t>(n) * n * 4);
    Vec3 (*shade)(const Pixel&) = nullptr;
    float (*cover)(const Pixel&) = nullptr;  // null: opaque
    switch (recipe.generator) {
        case TextureGenerator::Flat: shade = [](const Pixel&) { return Vec3(1.0f); }; break;
        case TextureGenerator::Noise: shade = noise; break;
        case TextureGenerator::Plaster: shade = plaster; break;
        case TextureGenerator::Brick: shade = brick; break;
        case TextureGenerator::WoodFloor: shade = woodFloor; break;
        case TextureGenerator::ConcreteFloor: shade = concreteFloor; break;
        case TextureGenerator::Tiles: shade = tiles; break;
        case TextureGenerator::Ceiling: shade = ceiling; break;
        case TextureGenerator::Picture: shade = picture; break;
        case TextureGenerator::Icon: shade = icon; break;
        case TextureGenerator::Dust: shade = paleGrey, cover = dustCover; break;
        case TextureGenerator::Cobweb: shade = paleGrey, cover = cobwebCover; break;
        case TextureGenerator::Grime: shade = grime, cover = grimeCover; break;
        case TextureGenerator::Stain: shade = stain, cover = stainCover; break;
        case TextureGenerator::Peeling: shade = peeling, cover = peelingCover; break;
    }
    const Vec3 tint(recipe.tint.r, recipe.tint.g, recipe.tint.b);
    const float inv = 1.0f / static_cast<float>(n);
    auto fillRows = [&](int from, int to) {
        LatticeCache lattice;
        t_lattice = &lattice;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < n; ++x) {
                Pixel p{(static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv, x, y, recipe.seed, n};
                Vec3 c = shade(p) * tint;
                uint8_t* px = &out[(static_cast<size_t>(y) * n + x) * 4];
                px[0] = toByte(c.x);
                px[1] = toByte(c.y);
                px[2] = toByte(c.z);
                px[3] = toByte((cover ? cover(p) : 1.0f) * recipe.tint.a);
            }
        t_lattice = nullptr;
    };
    // Every pixel depends on its own position only, so bands of rows can be drawn at once
    // on several cores with the same result.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int bands = std::clamp(n / kRowsPerBand, 1, std::min(kMaxBands, cores));
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(bands));
    int drawnBelow = n;  // rows from here up are drawn by the workers
    for (int b = bands - 1; b >= 1; --b) {
        const int from = n * b / bands;
        try {
            workers.emplace_back(fillRows, from, drawnBelow);
            drawnBelow = from;
        } catch (const std::system_error&) {
            break;  // no more threads: this one draws the rest
        }
    }
    fillRows(0, drawnBelow);
    for (std::thread& w : workers) w.join();
    return out;
}

std::span<const EnumName> textureGeneratorNames() { return kGeneratorNames; }

bool textureGeneratorFromName(std::string_view name, TextureGenerator& out) {
    for (const EnumName& e : kGeneratorNames)
        if (name == e.name) {
            out = static_cast<TextureGenerator>(e.value);
            return true;
        }
    return false;
}

}  // namespace gloam
