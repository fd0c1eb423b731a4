// Gouraud shading with the platform's GradientFill semantics: channels are 16-bit and only
// their high byte reaches the pixel; colours are interpolated linearly at each pixel's
// top-left corner, and a triangle covers the pixels whose centres lie inside it.

#include <algorithm>
#include <cmath>

#include "platform/gfx/CDC.h"

namespace {

struct Channels {
    double r, g, b;
};

Channels Of(const TRIVERTEX& v) { return {double(v.Red), double(v.Green), double(v.Blue)}; }

// Packs 16-bit channels into an opaque pixel by keeping only each high byte, so the low byte never
// affects the result. For example, Red 0x80FF gives 0x80 in bits 16 to 23.
Pixel FromChannels16(unsigned r, unsigned g, unsigned b) {
    return 0xFF000000u | ((r >> 8) << 16) | ((g >> 8) << 8) | (b >> 8);
}

}  // namespace

// Returns FALSE for a null pointer, a missing target, an unknown mode or an out-of-range vertex
// index. Each mesh element is painted as soon as it passes its check, so elements before a bad
// index have already been drawn when FALSE comes back.
BOOL CDC::GradientFill(const TRIVERTEX* v, ULONG count, const void* mesh, ULONG meshCount, ULONG mode) {
    if (!v || !mesh || !m_target) return FALSE;
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
        const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
        for (ULONG m = 0; m < meshCount; ++m) {
            if (rects[m].UpperLeft >= count || rects[m].LowerRight >= count) return FALSE;
            const TRIVERTEX* a = &v[rects[m].UpperLeft];
            const TRIVERTEX* b = &v[rects[m].LowerRight];
            const bool horizontal = mode == GRADIENT_FILL_RECT_H;
            // The colour runs from the vertex that lies at the low end of the gradient axis.
            if ((horizontal ? a->x > b->x : a->y > b->y)) std::swap(a, b);
            // The box is normalized, so either corner order gives the same area; only the colour
            // direction depends on the swap above.
            const RECT d = DevRect({std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y)});
            const int extent = horizontal ? d.right - d.left : d.bottom - d.top;
            // Rectangles with no width or height are skipped, which also keeps extent above zero
            // for the division in lerp.
            if (extent <= 0 || d.right <= d.left || d.bottom <= d.top) continue;
            // Colour at offset i from the low edge of the axis: c0 + (c1 - c0) * i / extent, with
            // integer division. Offset 0 gives exactly a's colour; b's colour belongs to offset
            // extent, one pixel past the rectangle. Example: extent 4, Red 0 to 0xFF00, i = 2
            // gives 0x7F80, so the pixel's red is 0x7F. The long long cast keeps negative
            // differences and large products from wrapping.
            auto colourAt = [&](int i) {
                const auto lerp = [&](COLOR16 c0, COLOR16 c1) {
                    return static_cast<unsigned>(c0 + (static_cast<long long>(c1) - c0) * i / extent);
                };
                const Pixel p = FromChannels16(lerp(a->Red, b->Red), lerp(a->Green, b->Green), lerp(a->Blue, b->Blue));
                return IsMono() ? Map(ColorFromPixel(p)) : p;
            };
            std::vector<Pixel> ramp;
            // Each clip rectangle is painted separately; pixels outside all of them stay
            // untouched.
            for (const RECT& c : ClipRects()) {
                RECT i;
                if (!IntersectRect(&i, &c, &d)) continue;
                if (horizontal) {
                    // Only the visible columns are computed: the rectangle itself may be huge.
                    ramp.resize(i.right - i.left);
                    // Offsets are measured from d.left rather than i.left, so clipping never
                    // shifts the ramp.
                    for (int x = i.left; x < i.right; ++x) ramp[x - i.left] = colourAt(x - d.left);
                }
                // A horizontal gradient copies the same ramp into every row. A vertical gradient
                // fills each row with one colour.
                for (int y = i.top; y < i.bottom; ++y) {
                    Pixel* row = m_target->Row(y);
                    if (horizontal) std::copy(ramp.begin(), ramp.end(), row + i.left);
                    else std::fill(row + i.left, row + i.right, colourAt(y - d.top));
                }
            }
        }
        return TRUE;
    }
    // Only the two rectangle modes and the triangle mode are handled; any other mode fails.
    if (mode != GRADIENT_FILL_TRIANGLE) return FALSE;

    const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG m = 0; m < meshCount; ++m) {
        const GRADIENT_TRIANGLE& t = tris[m];
        if (t.Vertex1 >= count || t.Vertex2 >= count || t.Vertex3 >= count) return FALSE;
        const TRIVERTEX* tv[3] = {&v[t.Vertex1], &v[t.Vertex2], &v[t.Vertex3]};
        double px[3], py[3];
        for (int k = 0; k < 3; ++k) {
            // Vertices are converted to device space as doubles, so the plane and the edge tests
            // both work in device pixels.
            px[k] = DevX(tv[k]->x);
            py[k] = DevY(tv[k]->y);
        }
        // det is twice the signed area of the triangle. Collinear vertices give zero and are
        // skipped without painting, which also avoids dividing by zero in plane.
        const double det = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        if (det == 0) continue;
        // Colour planes c(x, y) = c0 + dx * (x - x0) + dy * (y - y0) per channel.
        const Channels c0 = Of(*tv[0]), c1 = Of(*tv[1]), c2 = Of(*tv[2]);
        // Solves for the slopes that make the plane pass through all three vertex values. This is
        // Cramer's rule on the edge vectors from vertex 0, with det as the common divisor.
        auto plane = [&](double a0, double a1, double a2, double& ddx, double& ddy) {
            ddx = ((a1 - a0) * (py[2] - py[0]) - (a2 - a0) * (py[1] - py[0])) / det;
            ddy = ((a2 - a0) * (px[1] - px[0]) - (a1 - a0) * (px[2] - px[0])) / det;
        };
        double rdx, rdy, gdx, gdy, bdx, bdy;
        plane(c0.r, c1.r, c2.r, rdx, rdy);
        plane(c0.g, c1.g, c2.g, gdx, gdy);
        plane(c0.b, c1.b, c2.b, bdx, bdy);
        // sign normalizes the winding, so clockwise and counter-clockwise vertex orders give the
        // same inside test.
        const double sign = det > 0 ? 1 : -1;

        // The bounding box is rounded outward to whole pixels. It limits the rows and columns
        // before any edge is tested.
        const int yTop = static_cast<int>(std::floor(std::min({py[0], py[1], py[2]})));
        const int yBottom = static_cast<int>(std::ceil(std::max({py[0], py[1], py[2]})));
        const int xLeft = static_cast<int>(std::floor(std::min({px[0], px[1], px[2]})));
        const int xRight = static_cast<int>(std::ceil(std::max({px[0], px[1], px[2]})));
        const RECT bounds{xLeft, yTop, xRight, yBottom};
        for (const RECT& c : ClipRects()) {
            RECT clip;
            if (!IntersectRect(&clip, &c, &bounds)) continue;
            for (int y = clip.top; y < clip.bottom; ++y) {
                const double yc = y + 0.5;
                // lo and hi bound the x range of this row that lies inside all three edges. They
                // start out as effectively unbounded.
                double lo = -1e18, hi = 1e18;
                bool empty = false;
                for (int e = 0; e < 3 && !empty; ++e) {
                    const int a = e, b = (e + 1) % 3;
                    // Inside when sign * cross(b - a, p - a) >= 0, linear in x: k * x + q.
                    const double k = -sign * (py[b] - py[a]);
                    const double q = sign * ((px[b] - px[a]) * (yc - py[a]) + (py[b] - py[a]) * px[a]);
                    if (k > 0) lo = std::max(lo, -q / k);
                    else if (k < 0) hi = std::min(hi, -q / k);
                    else if (q < 0) empty = true;
                }
                if (empty || lo >= hi) continue;
                // Pixel x is covered when lo <= x + 0.5 < hi.
                int x0 = static_cast<int>(std::ceil(lo - 0.5));
                int x1 = static_cast<int>(std::ceil(hi - 0.5));
                x0 = std::max(x0, static_cast<int>(clip.left));
                x1 = std::min(x1, static_cast<int>(clip.right));
                if (x0 >= x1) continue;
                // Fixed point: 8-bit value with 16 fraction bits.
                const double ox = x0 - px[0], oy = y - py[0];
                // Multiplying a 16-bit channel by 256 puts its high byte above bit 16. For
                // example, 0xFF00 becomes 0xFF0000, and shifting right by 16 gives 255.
                constexpr double kScale = 65536.0 / 256.0;
                int r = static_cast<int>((c0.r + rdx * ox + rdy * oy) * kScale);
                int g = static_cast<int>((c0.g + gdx * ox + gdy * oy) * kScale);
                int b = static_cast<int>((c0.b + bdx * ox + bdy * oy) * kScale);
                // These are the per-pixel steps along the row, so the plane is evaluated once per
                // row and then advanced with integer adds.
                const int dr = static_cast<int>(rdx * kScale), dg = static_cast<int>(gdx * kScale),
                          db = static_cast<int>(bdx * kScale);
                Pixel* row = m_target->Row(y);
                for (int x = x0; x < x1; ++x) {
                    // Clamping is needed because corner sampling can extrapolate past the vertex
                    // colours near the edges.
                    const int rr = std::clamp(r >> 16, 0, 255), gg = std::clamp(g >> 16, 0, 255),
                              bb = std::clamp(b >> 16, 0, 255);
                    const Pixel p = 0xFF000000u | (rr << 16) | (gg << 8) | bb;
                    row[x] = IsMono() ? Map(ColorFromPixel(p)) : p;
                    r += dr;
                    g += dg;
                    b += db;
                }
            }
        }
    }
    return TRUE;
}
