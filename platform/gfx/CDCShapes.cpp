// Lines, polygons, rectangles, ellipses and arcs.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/gfx/CDC.h"

namespace {

// On/off run lengths of the styled pens, in pixels.
const std::vector<int>& DashPattern(int style) {
    // Each pattern lists alternating on and off runs, starting with an on run. Any style without a
    // pattern gets the empty one, which PenLineDev treats as continuous.
    static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
    }
}

// Row extents of the ellipse inscribed in [l, r) x [t, b) (pixel edges): for each row, the
// first and last pixel whose centre lies inside, or an empty range (first > last).
struct EllipseRows {
    // top is the first computed row (rowFrom), not the top of the ellipse; index i stands for row
    // top + i.
    int top = 0;
    std::vector<int> left, right;
    double cx = 0, cy = 0;  // centre, in continuous coordinates (pixel x spans [x, x + 1))

    // Only rows from rowFrom to rowTo are computed (the visible ones and their neighbours).
    EllipseRows(int l, int t, int r, int b, int rowFrom, int rowTo) : top(rowFrom) {
        // The centre lands on a half pixel when the box size is odd; for example, l = 0 and r = 5
        // give cx = 2.5.
        cx = (l + r) / 2.0;
        cy = (t + b) / 2.0;
        const double a = (r - l) / 2.0, bb = (b - t) / 2.0;
        for (int y = rowFrom; y < rowTo; ++y) {
            // Each row is tested at its vertical centre, scaled so that the ellipse edge lies at
            // 1.
            const double dy = (y + 0.5 - cy) / bb;
            const double q = 1.0 - dy * dy;
            // Rows that miss the ellipse get left 1 and right 0, the empty marker that Empty
            // tests.
            if (q < 0) {
                left.push_back(1);
                right.push_back(0);
                continue;
            }
            const double half = a * std::sqrt(q);
            // Pixel x is kept when its centre x + 0.5 lies within cx ± half; the epsilons let
            // centres exactly on the edge count. Example: l = 0, r = 10, middle row: half = 5, cx
            // = 5, so xl = 0 and xr = 9.
            int xl = static_cast<int>(std::ceil(cx - half - 0.5 - 1e-9));
            int xr = static_cast<int>(std::floor(cx + half - 0.5 + 1e-9));
            if (xl > xr) xl = xr = static_cast<int>(std::floor(cx));  // keep thin ellipses connected
            left.push_back(xl);
            right.push_back(xr);
        }
    }
    int Rows() const { return static_cast<int>(left.size()); }
    // Indices outside the computed rows count as empty, so callers may look at the neighbours of
    // the first and last rows.
    bool Empty(int i) const { return i < 0 || i >= Rows() || left[i] > right[i]; }
};

// Outline pixels of row i: a run at each side reaching over to where the neighbouring rows
// start, so the outline stays connected where the ellipse is flat.
void OutlineRuns(const EllipseRows& e, int i, int& l0, int& l1, int& r0, int& r1) {
    l0 = e.left[i];
    r1 = e.right[i];
    // On the first and last rows of the shape, a neighbour is empty, so l1 = r1 and r0 = l0: each
    // run then spans the whole row.
    if (e.Empty(i - 1) || e.Empty(i + 1)) {
        l1 = r1;
        r0 = l0;
        return;
    }
    // The left run reaches to one pixel before the neighbour whose start lies furthest right, so
    // it meets that row's outline. Example: left[i] = 3, neighbours starting at 5 and 7, gives l1
    // = 6 and draws pixels 3 to 6.
    const int nl = std::max(e.left[i - 1], e.left[i + 1]);
    const int nr = std::min(e.right[i - 1], e.right[i + 1]);
    l1 = std::max(l0, nl - 1);
    r0 = std::min(r1, nr + 1);
    // When the two runs meet or cross, the row is treated as a single run covering all of it.
    if (l1 >= r0) {
        l1 = r1;
        r0 = l0;
    }
}

double Angle(double x, double y, double cx, double cy) {
    // Screen y grows downwards; counter-clockwise on screen is the positive direction.
    return std::atan2(cy - y, x - cx);
}

// Whether angle a lies on the counter-clockwise sweep from start to end.
bool InSweep(double a, double start, double end) {
    constexpr double twoPi = 2 * std::numbers::pi;
    // The sweep is normalized into [0, 2π). Adding 4π keeps the fmod argument positive, because
    // atan2 angles differ by less than 2π.
    double sweep = std::fmod(end - start + 2 * twoPi, twoPi);
    if (sweep < 1e-12) return true;  // same ray: the whole ellipse
    double d = std::fmod(a - start + 2 * twoPi, twoPi);
    // The small tolerance lets pixels on the end ray count as inside the sweep.
    return d <= sweep + 1e-9;
}

}  // namespace

// Stores the new position in logical coordinates and returns the previous one.
POINT CDC::MoveTo(int x, int y) { return std::exchange(m_s.pos, POINT{x, y}); }

// Draws a Bresenham line in device coordinates, including the end point only when includeLast is
// set. The dash counter moves on at every stepped pixel, drawn or not. Gaps are painted with the
// background colour when the background mode is OPAQUE.
void CDC::PenLineDev(int x0, int y0, int x1, int y1, bool includeLast) {
    const CPen& pen = m_s.pen;
    if (!m_target || pen.Style() == PS_NULL) return;
    const Pixel fg = Map(pen.Color()), bg = Map(m_s.bkColor);
    const auto& pattern = DashPattern(pen.Style());
    const int w = pen.Width();
    std::size_t skipped = 0;
    // May shorten the line to the visible area; skipped then holds the number of steps cut off the
    // start.
    if (!ClipLongLine(x0, y0, x1, y1, includeLast, skipped)) return;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // This is the all-octant Bresenham error term: dy is kept negative, so one err works for both
    // axes.
    int err = dx + dy, x = x0, y = y0;
    std::size_t seg = 0;
    // left counts the pixels still remaining in the current run.
    int left = pattern.empty() ? 0 : pattern[0];
    if (!pattern.empty() && skipped) {
        // Keep the dash phase the line would have had without clipping.
        int period = 0;
        for (int run : pattern) period += run;
        // Example: dash {18, 6} has period 24; skipped = 50 gives phase 2, so the line starts with
        // 16 pixels left in the first on run.
        int phase = static_cast<int>(skipped % period);
        while (phase >= left) {
            phase -= left;
            seg = (seg + 1) % pattern.size();
            left = pattern[seg];
        }
        left -= phase;
    }
    for (;;) {
        const bool last = x == x1 && y == y1;
        if (last && !includeLast) break;
        bool on = true;
        if (!pattern.empty()) {
            // The parity of seg is read before the counter steps, so the first run gets its full
            // length.
            on = (seg % 2) == 0;
            if (--left == 0) {
                seg = (seg + 1) % pattern.size();
                left = pattern[seg];
            }
        }
        if (on || m_s.bkMode == OPAQUE) {
            const Pixel p = on ? fg : bg;
            // A wider pen stamps a w × w square at each step. For an even w the square reaches one
            // pixel further up and to the left than down and to the right.
            if (w == 1) PlotDev(x, y, p);
            else for (int k = 0; k < w; ++k) SpanDev(y - w / 2 + k, x - w / 2, x - w / 2 + w, p);
        }
        if (last) break;
        // Both axes are tested on every step, so a diagonal step moves x and y together.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Returns false when nothing can be visible: either the clip is empty or the line misses the
// widened clip box.
bool CDC::ClipLongLine(int& x0, int& y0, int& x1, int& y1, bool& includeLast, std::size_t& skipped) const {
    skipped = 0;
    const RECT clip = ClipBounds();
    if (clip.right <= clip.left) return false;
    const long long steps = std::max(std::llabs(static_cast<long long>(x1) - x0), std::llabs(static_cast<long long>(y1) - y0));
    if (steps <= 4096) return true;  // short lines are stepped as they are
    // Cut the segment to the clip box (widened by the pen) so that far-away parts are not
    // stepped through pixel by pixel.
    const double margin = m_s.pen.Width() + 2;
    // The margin lets a wide pen drawn just outside the clip still reach into it.
    const double bx0 = clip.left - margin, by0 = clip.top - margin, bx1 = clip.right + margin, by1 = clip.bottom + margin;
    double t0 = 0, t1 = 1;
    const double ddx = double(x1) - x0, ddy = double(y1) - y0;
    // These are the Liang–Barsky terms for the left, right, top and bottom edges. t0 becomes the
    // latest entry parameter and t1 the earliest exit.
    const double p[4] = {-ddx, ddx, -ddy, ddy};
    const double q[4] = {x0 - bx0, bx1 - x0, y0 - by0, by1 - y0};
    for (int k = 0; k < 4; ++k) {
        // A line parallel to an edge and outside it can never be visible.
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    const int nx0 = static_cast<int>(std::lround(x0 + t0 * ddx)), ny0 = static_cast<int>(std::lround(y0 + t0 * ddy));
    const int nx1 = static_cast<int>(std::lround(x0 + t1 * ddx)), ny1 = static_cast<int>(std::lround(y0 + t1 * ddy));
    // skipped is counted in major-axis steps, the same unit the Bresenham loop uses, so the dash
    // phase stays in line.
    skipped = static_cast<std::size_t>(std::max(std::llabs(static_cast<long long>(nx0) - x0), std::llabs(static_cast<long long>(ny0) - y0)));
    // When the end is cut away, the new end point is drawn, because it is no longer a shared
    // vertex.
    if (t1 < 1) includeLast = true;  // the real end point lies outside anyway
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

BOOL CDC::LineTo(int x, int y) {
    // The end pixel is left out, so consecutive LineTo calls do not draw their shared points
    // twice.
    PenLineDev(DevX(m_s.pos.x), DevY(m_s.pos.y), DevX(x), DevY(y), false);
    m_s.pos = {x, y};
    return TRUE;
}

BOOL CDC::Polyline(const POINT* pts, int count) {
    // Fewer than two points draw nothing and return FALSE.
    if (!pts || count < 2) return FALSE;
    const POINT saved = m_s.pos;
    MoveTo(pts[0]);
    for (int i = 1; i < count; ++i) LineTo(pts[i]);
    m_s.pos = saved;  // Polyline leaves the current position alone
    return TRUE;
}

BOOL CDC::Polygon(const POINT* pts, int count) {
    if (!pts || count < 2 || !m_target) return FALSE;
    if (m_s.brush.Style() != BS_NULL && count >= 3) {
        // Alternate (even-odd) filling, sampled at the same integer points the outline steps
        // through, so the outline covers the edge of the fill.
        int yMin = INT32_MAX, yMax = INT32_MIN;
        for (int i = 0; i < count; ++i) {
            yMin = std::min(yMin, DevY(pts[i].y));
            yMax = std::max(yMax, DevY(pts[i].y));
        }
        const Pixel p = Map(m_s.brush.Color());
        std::vector<double> xs;
        const RECT clip = ClipBounds();
        // Rows are limited to the clip bounds. Each row is sampled at its integer y, not its
        // centre, to match the outline.
        for (int y = std::max(yMin, int(clip.top)); y <= std::min(yMax, int(clip.bottom) - 1); ++y) {
            const double yc = y;
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const POINT a = pts[i], b = pts[(i + 1) % count];
                const double ay = DevY(a.y), by = DevY(b.y);
                // An edge counts only when one end lies at or above y and the other below it. This
                // skips horizontal edges and counts a vertex shared by two edges once.
                if ((ay <= yc) == (by <= yc)) continue;
                const double ax = DevX(a.x), bx = DevX(b.x);
                xs.push_back(ax + (yc - ay) * (bx - ax) / (by - ay));
            }
            std::sort(xs.begin(), xs.end());
            // The sorted crossings are paired as enter and leave, which gives the alternate rule.
            // Each span covers [ceil(x0), ceil(x1)); for example, crossings 2.0 and 5.3 fill
            // pixels 2 to 5.
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                const int x0 = static_cast<int>(std::ceil(xs[k]));
                const int x1 = static_cast<int>(std::ceil(xs[k + 1]));
                SpanDev(y, x0, x1, p);
            }
        }
    }
    const POINT saved = m_s.pos;
    // Starting at the last point makes the loop close the outline back to the first point.
    MoveTo(pts[count - 1]);
    for (int i = 0; i < count; ++i) LineTo(pts[i]);
    m_s.pos = saved;
    return TRUE;
}

// Rows are limited to the clip bounds. Columns may reach one pixel past each side, and clipping
// them further is left to SpanDev.
void CDC::RopRectDev(const RECT& dev, Pixel p) {
    const RECT clip = ClipBounds();
    const int top = std::max(dev.top, clip.top), bottom = std::min(dev.bottom, clip.bottom);
    const int left = std::max(dev.left, clip.left - 1), right = std::min(dev.right, clip.right + 1);
    for (int y = top; y < bottom; ++y) SpanDev(y, left, right, p);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    if (!m_target) return FALSE;
    const RECT r = DevRect({std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    const CPen& pen = m_s.pen;
    const bool brush = m_s.brush.Style() != BS_NULL;
    if (pen.Style() == PS_NULL) {
        // Without a pen the platform fills one pixel less to the right and bottom.
        if (brush) RopRectDev({r.left, r.top, r.right - 1, r.bottom - 1}, Map(m_s.brush.Color()));
        return TRUE;
    }
    // long long keeps the side lengths from overflowing with extreme coordinates.
    const long long shortSide = std::min(static_cast<long long>(r.right) - r.left, static_cast<long long>(r.bottom) - r.top);
    // The pen width is capped at half the short side, but at least 1. Example: a 10 × 4 rectangle
    // with a width-5 pen gives w = 2.
    const int w = static_cast<int>(std::min<long long>(pen.Width(), std::max<long long>(1, shortSide / 2)));
    if (brush) RopRectDev({r.left + w, r.top + w, r.right - w, r.bottom - w}, Map(m_s.brush.Color()));
    // Solid, inside-frame and wide pens draw the border as four bands: the top and bottom bands
    // span the full width, and the side bands fill between them. max() keeps the bottom and right
    // bands from starting above or left of the opposite band on small rectangles.
    if (pen.Style() == PS_SOLID || pen.Style() == PS_INSIDEFRAME || w > 1) {
        const Pixel p = Map(pen.Color());
        RopRectDev({r.left, r.top, r.right, r.top + w}, p);
        RopRectDev({r.left, std::max(r.top + w, r.bottom - w), r.right, r.bottom}, p);
        RopRectDev({r.left, r.top + w, r.left + w, r.bottom - w}, p);
        RopRectDev({std::max(r.left + w, r.right - w), r.top + w, r.right, r.bottom - w}, p);
    } else {
        // A thin styled pen traces the rim pixels with four lines. Each line leaves out its end
        // pixel, so every corner is drawn once. The dash pattern restarts on each side.
        PenLineDev(r.left, r.top, r.right - 1, r.top, false);
        PenLineDev(r.right - 1, r.top, r.right - 1, r.bottom - 1, false);
        PenLineDev(r.right - 1, r.bottom - 1, r.left, r.bottom - 1, false);
        PenLineDev(r.left, r.bottom - 1, r.left, r.top, false);
    }
    return TRUE;
}

// kind chooses between the full ellipse, the arc (outline only), the pie (a filled sector plus two
// radii) and the chord (a filled segment plus the chord line). The start and end points only give
// directions from the centre.
void CDC::EllipseShape(int kind, int left, int top, int right, int bottom, int xStart, int yStart,
                       int xEnd, int yEnd) {
    if (!m_target) return;
    const RECT d = DevRect({std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    if (d.right - d.left < 1 || d.bottom - d.top < 1) return;
    const RECT clip = ClipBounds();
    if (clip.right <= clip.left) return;
    // Only the visible rows and one row on each side are computed; the extra rows let OutlineRuns
    // see its neighbours. The outer max() keeps rowTo at or above rowFrom, so an ellipse off the
    // clip gives no rows.
    const EllipseRows e(d.left, d.top, d.right, d.bottom, std::max(d.top, clip.top - 1),
                        std::max(std::max(d.top, clip.top - 1), std::min(d.bottom, clip.bottom + 1)));
    const auto visibleRow = [&](int y) { return y >= clip.top && y < clip.bottom; };
    const int xMin = clip.left, xMax = clip.right - 1;
    const double a0 = Angle(DevX(xStart), DevY(yStart), e.cx, e.cy);
    const double a1 = Angle(DevX(xEnd), DevY(yEnd), e.cx, e.cy);
    // Equal start and end points turn an arc, pie or chord into the full ellipse.
    const bool full = kind == kEllipse || (xStart == xEnd && yStart == yEnd);

    // Where the rays through the start and end points meet the ellipse.
    const double ra = (d.right - d.left) / 2.0, rb = (d.bottom - d.top) / 2.0;
    auto onEllipse = [&](double angle) {
        const double ux = std::cos(angle), uy = -std::sin(angle);
        // k is the distance along the ray from the centre to the ellipse, found by solving
        // (k·ux/ra)² + (k·uy/rb)² = 1. The floor of 1e-9 avoids dividing by zero for a flat box.
        const double k = 1.0 / std::sqrt((ux * ux) / std::max(ra * ra, 1e-9) + (uy * uy) / std::max(rb * rb, 1e-9));
        return std::pair<double, double>(e.cx + k * ux, e.cy + k * uy);
    };
    const auto startPoint = onEllipse(a0), endPoint = onEllipse(a1);
    const double sx = startPoint.first, sy = startPoint.second, ex = endPoint.first, ey = endPoint.second;
    // For the chord: the side of the line start-end that holds the middle of the arc.
    const auto mid = onEllipse(a0 + std::fmod(a1 - a0 + 4 * std::numbers::pi, 2 * std::numbers::pi) / 2);
    const double mx = mid.first, my = mid.second;
    auto side = [&](double x, double y) { return (ex - sx) * (y - sy) - (ey - sy) * (x - sx); };
    // A chord fill keeps only the pixel centres on the same side of the chord as the middle of the
    // arc.
    const bool arcSide = side(mx, my) >= 0;

    auto inside = [&](int x, int y) {
        if (full) return true;
        if (kind == kPie) return InSweep(Angle(x + 0.5, y + 0.5, e.cx, e.cy), a0, a1);
        return (side(x + 0.5, y + 0.5) >= 0) == arcSide;  // chord
    };

    if (kind != kArc && m_s.brush.Style() != BS_NULL) {
        const Pixel p = Map(m_s.brush.Color());
        for (int i = 0; i < e.Rows(); ++i) {
            const int y = e.top + i;
            if (e.Empty(i) || !visibleRow(y)) continue;
            // A full ellipse fills each row as one span. Partial shapes test each visible pixel on
            // its own.
            if (full) {
                SpanDev(y, e.left[i], e.right[i] + 1, p);
                continue;
            }
            for (int x = std::max(e.left[i], xMin); x <= std::min(e.right[i], xMax); ++x)
                if (inside(x, y)) PlotDev(x, y, p);
        }
    }
    if (m_s.pen.Style() == PS_NULL) return;
    const Pixel p = Map(m_s.pen.Color());
    const int w = m_s.pen.Width();
    auto plot = [&](int x, int y) {
        // For an arc, pie or chord, outline pixels whose centre angle lies outside the sweep are
        // skipped.
        if (!full && !InSweep(Angle(x + 0.5, y + 0.5, e.cx, e.cy), a0, a1)) return;
        if (w == 1) PlotDev(x, y, p);
        else for (int k = 0; k < w; ++k) SpanDev(y - w / 2 + k, x - w / 2, x - w / 2 + w, p);
    };
    for (int i = 0; i < e.Rows(); ++i) {
        const int y = e.top + i;
        if (e.Empty(i) || !visibleRow(y)) continue;
        int l0, l1, r0, r1;
        OutlineRuns(e, i, l0, l1, r0, r1);
        const int margin = w;  // wide pens reach into the clip from just outside it
        for (int x = std::max(l0, xMin - margin); x <= std::min(l1, xMax + margin); ++x) plot(x, y);
        // The right run starts after the left run, so no pixel is plotted twice when the runs are
        // combined.
        for (int x = std::max({r0, l1 + 1, xMin - margin}); x <= std::min(r1, xMax + margin); ++x) plot(x, y);
    }
    // Points on the ellipse to the pixels that hold them, kept inside the box.
    auto px = [&](double v) { return std::clamp(static_cast<int>(std::floor(v + 1e-6)), int(d.left), int(d.right) - 1); };
    auto py = [&](double v) { return std::clamp(static_cast<int>(std::floor(v + 1e-6)), int(d.top), int(d.bottom) - 1); };
    if (kind == kPie) {
        // Both radii run from the centre pixel to a point on the ellipse and include both of their
        // end pixels.
        PenLineDev(px(e.cx), py(e.cy), px(sx), py(sy), true);
        PenLineDev(px(e.cx), py(e.cy), px(ex), py(ey), true);
    } else if (kind == kChord && !full) {
        PenLineDev(px(sx), py(sy), px(ex), py(ey), true);
    }
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    // The start and end arguments are ignored for kEllipse, so zeros are passed.
    EllipseShape(kEllipse, left, top, right, bottom, 0, 0, 0, 0);
    return TRUE;
}

BOOL CDC::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    EllipseShape(kArc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    return TRUE;
}

BOOL CDC::Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    EllipseShape(kPie, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    return TRUE;
}

BOOL CDC::Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    EllipseShape(kChord, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    return TRUE;
}
