#include "enemies/bucket_grid.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

// The radius queries widen the search by this much beyond the largest member reach.
constexpr float QUERY_MARGIN_PX = 8.0f;

// Separation tuning. Two members push apart while their centres are closer than 0.8 of their summed radii,
// by (reach - distance) * SEP_STIFFNESS pixels per second.
constexpr float SEP_REACH_FACTOR = 0.8f;
constexpr float SEP_STIFFNESS = 6.0f;
constexpr float SEP_MIN_DIST_SQ = 0.01f; // members closer than 0.1 px have no usable push direction
constexpr float SEP_HEAVY_PUSH = 2.0f;   // factor of pushes from bosses and elites
constexpr float SEP_BOSS_YIELD = 0.2f;   // factor of pushes a boss receives
constexpr float SEP_MAX_PUSH = 1.5f;     // longest push of one frame, pixels

void build_buckets(BucketGrid &r_grid, const Vector2 *p_pos, int32_t p_n, const uint8_t *p_mask,
                   float p_cell) {
    r_grid.cell = p_cell;
    r_grid.members.clear();
    r_grid.member_pos.clear();
    const int32_t n = std::max(p_n, int32_t(0));

    bool any = false;
    int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!p_mask[i]) continue;
        const int32_t gx = r_grid.column_of(p_pos[i].x);
        const int32_t gy = r_grid.row_of(p_pos[i].y);
        if (!any) {
            min_x = max_x = gx;
            min_y = max_y = gy;
            any = true;
            continue;
        }
        min_x = std::min(min_x, gx);
        max_x = std::max(max_x, gx);
        min_y = std::min(min_y, gy);
        max_y = std::max(max_y, gy);
    }
    if (!any) {
        r_grid.grid_w = r_grid.grid_h = 0;
        r_grid.row_count.clear();
        return;
    }
    r_grid.x0 = min_x;
    r_grid.y0 = min_y;
    r_grid.grid_w = std::min(min_x + BUCKET_SPAN_MAX - 1, max_x) - min_x + 1;
    r_grid.grid_h = std::min(min_y + BUCKET_SPAN_MAX - 1, max_y) - min_y + 1;
    const size_t stride = size_t(r_grid.grid_w) + 1;
    r_grid.row_count.assign(size_t(r_grid.grid_h), 0);
    if (r_grid.starts.size() < size_t(r_grid.grid_h) * stride)
        r_grid.starts.resize(size_t(r_grid.grid_h) * stride);
    r_grid.bucket_of.resize(size_t(n));

    const int32_t last_x = r_grid.x0 + r_grid.grid_w - 1;
    const int32_t last_y = r_grid.y0 + r_grid.grid_h - 1;
    int32_t *row_count = r_grid.row_count.data();
    int32_t *starts = r_grid.starts.data();
    int32_t *bucket_of = r_grid.bucket_of.data();
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!p_mask[i]) continue;
        const int32_t gx = std::min(r_grid.column_of(p_pos[i].x), last_x);
        const int32_t gy = std::min(r_grid.row_of(p_pos[i].y), last_y);
        bucket_of[i] = int32_t(size_t(gy - r_grid.y0) * stride + size_t(gx - r_grid.x0));
        ++row_count[gy - r_grid.y0];
        ++total;
    }

    // Count per bucket, then turn the counts into running ends, row by row; each row's last entry is its end.
    for (int32_t row = 0; row < r_grid.grid_h; ++row) {
        if (row_count[row]) std::fill_n(starts + size_t(row) * stride, stride, 0);
    }
    for (int32_t i = 0; i < n; ++i) {
        if (p_mask[i]) ++starts[bucket_of[i]];
    }
    int32_t run = 0;
    for (int32_t row = 0; row < r_grid.grid_h; ++row) {
        if (!row_count[row]) continue;
        int32_t *row_starts = starts + size_t(row) * stride;
        for (int32_t c = 0; c < r_grid.grid_w; ++c) {
            run += row_starts[c];
            row_starts[c] = run;
        }
        row_starts[r_grid.grid_w] = run;
    }

    // Placing from the last member down leaves each bucket's members in ascending order and each entry at its
    // bucket's first member.
    r_grid.members.resize(size_t(total));
    r_grid.member_pos.resize(size_t(total));
    for (int32_t i = n - 1; i >= 0; --i) {
        if (!p_mask[i]) continue;
        const int32_t k = --starts[bucket_of[i]];
        r_grid.members[size_t(k)] = i;
        r_grid.member_pos[size_t(k)] = p_pos[i];
    }
}

void query_buckets(const BucketGrid &p_grid, float p_reach_max, std::vector<int32_t> &r_out,
                   const Vector2 &p_p, float p_r) {
    r_out.clear();
    if (p_grid.grid_w == 0) return;

    const float reach = p_r + p_reach_max + QUERY_MARGIN_PX;
    const int32_t col_lo = std::max(p_grid.column_of(p_p.x - reach), p_grid.x0);
    const int32_t col_hi = std::min(p_grid.column_of(p_p.x + reach), p_grid.x0 + p_grid.grid_w - 1);
    const int32_t row_lo = std::max(p_grid.row_of(p_p.y - reach), p_grid.y0);
    const int32_t row_hi = std::min(p_grid.row_of(p_p.y + reach), p_grid.y0 + p_grid.grid_h - 1);
    if (col_lo > col_hi) return;
    const float reach_sq = reach * reach;

    const Vector2 *member_pos = p_grid.member_pos.data();
    for (int32_t gy = row_lo; gy <= row_hi; ++gy) {
        int32_t begin, end;
        p_grid.row_run(gy, col_lo, col_hi, begin, end);
        for (int32_t k = begin; k < end; ++k) {
            if ((member_pos[k] - p_p).length_squared() <= reach_sq)
                r_out.push_back(p_grid.members[size_t(k)]);
        }
    }
    std::sort(r_out.begin(), r_out.end());
}

int32_t nearest_member(const Vector2 *p_pos, int32_t p_n, const int32_t *p_flags, int32_t p_flags_n,
                       const Vector2 &p_p, float p_max_d) {
    constexpr int32_t EXCLUDED = CrowdQueryFlags::HIDDEN | CrowdQueryFlags::GONE | CrowdQueryFlags::SPAWNING;
    const int32_t n = std::min(p_n, p_flags_n);
    float best = p_max_d * p_max_d;
    int32_t result = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (p_flags[i] & EXCLUDED) continue;
        const float d_sq = (p_pos[i] - p_p).length_squared();
        if (d_sq < best) {
            result = i;
            best = d_sq;
        }
    }
    return result;
}

void separate_members(const BucketGrid &p_grid, const float *p_r, const int32_t *p_flags, int32_t p_n,
                      float p_dt, SeparationScratch &r_scratch, Vector2 *r_push) {
    for (int32_t i = 0; i < p_n; ++i) r_push[i] = Vector2();

    // Radii and flags in the grid's order, beside the positions, so the searches read them in runs.
    const int32_t total = int32_t(p_grid.members.size());
    const int32_t *members = p_grid.members.data();
    r_scratch.r.resize(size_t(total));
    r_scratch.flags.resize(size_t(total));
    float *radius = r_scratch.r.data();
    int32_t *flags = r_scratch.flags.data();
    for (int32_t k = 0; k < total; ++k) {
        radius[k] = p_r[members[k]];
        flags[k] = p_flags[members[k]];
    }

    const Vector2 *member_pos = p_grid.member_pos.data();
    const int32_t first_col = p_grid.x0, last_col = p_grid.x0 + p_grid.grid_w - 1;
    const int32_t first_row = p_grid.y0, last_row = p_grid.y0 + p_grid.grid_h - 1;
    // Members are visited in grid order, so neighbouring members find their neighbours still in the cache.
    for (int32_t self = 0; self < total; ++self) {
        const int32_t flags_i = flags[self];
        if (flags_i & CrowdSepFlags::HIDDEN) continue;
        const Vector2 pos_i = member_pos[self];
        const float r_i = radius[self];
        const int32_t fly_i = flags_i & CrowdSepFlags::FLY;
        const float yield = (flags_i & CrowdSepFlags::BOSS) ? SEP_BOSS_YIELD : 1.0f;

        // Only the 3 x 3 buckets around the member's own cell are searched, whatever the reaches.
        const int32_t gx = p_grid.column_of(pos_i.x);
        const int32_t gy = p_grid.row_of(pos_i.y);
        const int32_t col_lo = std::max(gx - 1, first_col), col_hi = std::min(gx + 1, last_col);
        const int32_t row_lo = std::max(gy - 1, first_row), row_hi = std::min(gy + 1, last_row);
        if (col_lo > col_hi) continue; // beyond the grid's span: no neighbour buckets

        Vector2 acc;
        for (int32_t by = row_lo; by <= row_hi; ++by) {
            int32_t begin, end;
            p_grid.row_run(by, col_lo, col_hi, begin, end);
            for (int32_t k = begin; k < end; ++k) {
                const int32_t flags_j = flags[k];
                if (k == self || (flags_j & CrowdSepFlags::HIDDEN) || (flags_j & CrowdSepFlags::FLY) != fly_i)
                    continue;
                const Vector2 d = pos_i - member_pos[k];
                const float d_sq = d.x * d.x + d.y * d.y;
                if (d_sq <= SEP_MIN_DIST_SQ) continue;
                const float reach = (r_i + radius[k]) * SEP_REACH_FACTOR;
                if (!(d_sq < reach * reach)) continue;

                const float len = std::sqrt(d_sq);
                float push = (reach - len) * SEP_STIFFNESS * p_dt;
                if (flags_j & (CrowdSepFlags::BOSS | CrowdSepFlags::ELITE)) push *= SEP_HEAVY_PUSH;
                push *= yield;
                acc += (d / len) * push;
            }
        }
        const float acc_sq = acc.length_squared();
        if (acc_sq > SEP_MAX_PUSH * SEP_MAX_PUSH) acc = acc / std::sqrt(acc_sq) * SEP_MAX_PUSH;
        r_push[members[self]] = acc;
    }
}

} // namespace oskel
