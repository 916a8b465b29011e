// NavMesh: a tiled Recast bake into a Detour mesh, and the queries on it.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/nav/nav_detour.h"

namespace eng {

// ---- NavBuildInput ------------------------------------------------------------------------

void NavBuildInput::addTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area) {
    // Indices count from the vertices already present: after one box of 8 corners, a triangle gets
    // 8, 9 and 10. Vertices are not shared between calls.
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
    triangleAreas.push_back(area);
}

// The corners are transformed one by one, so toWorld may rotate or scale the box; center and size
// are in the space before that transform.
void NavBuildInput::addBox(const Vec3& center, const Vec3& size, int area, const Mat4& toWorld) {
    Vec3 h = size * 0.5f;
    int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks a side of one axis: i = 5 is binary 101, so +x, -y, +z. kFaces below
        // relies on this numbering.
        Vec3 corner = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        vertices.push_back(Vec3(toWorld * Vec4(corner, 1)));
    }
    // Two triangles per face, as corner numbers (bit 0 x, bit 1 y, bit 2 z).
    static constexpr int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 4, 6}, {0, 6, 2},
                                          {1, 3, 7}, {1, 7, 5}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (const auto& f : kFaces) {
        indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2]});
        // One area per triangle, twelve for a box, keeps the three-indices-per-area ratio that
        // prepare checks.
        triangleAreas.push_back(area);
    }
}

// ---- NavMesh::Impl ------------------------------------------------------------------------

struct NavMesh::Impl {
    // Owned here, and null exactly while there is nothing baked; the queries and empty() go by
    // this pointer.
    dtNavMesh* mesh = nullptr;
    // Allocated once and kept for the life of the object; each successful bake binds it to the new
    // mesh.
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    NavBuildSettings settings;
    int polygons = 0;
    // Polygon flag of each area present in the mesh, 0 for absent areas.
    std::array<unsigned short, kNavAreaCount> areaFlags{};
    // Costs belong to the object and not to a bake: clear() leaves them alone, so they carry over
    // to the next mesh.
    std::array<float, kNavAreaCount> areaCosts;
    // Reused by the queries, which are const to callers.
    mutable dtQueryFilter filter;
    mutable int filterMask = 0;
    // Sized once to the limits passed to Detour, so a path query needs no allocation for them.
    // Because these buffers and the filter are shared, queries on one mesh must not run on several
    // threads at once.
    mutable std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPathPolygons);
    mutable std::vector<float> straight = std::vector<float>(kMaxPathCorners * 3);

    Impl() { areaCosts.fill(1.0f); }
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    // Settings, costs and the query object stay. The query still points at the freed mesh until
    // the next bake binds it again, so nulling `mesh` matters: filterFor then returns null and the
    // queries stop before using it.
    void clear() {
        dtFreeNavMesh(mesh);
        mesh = nullptr;
        polygons = 0;
        areaFlags.fill(0);
    }
    // Translates area bits into polygon flags. If the mesh holds areas 0 and 3 with flags 1 and 2,
    // a mask with only bit 3 gives 2, and a mask with only bit 1 gives 0, since an absent area has
    // no flag.
    unsigned short flagsFor(int areaMask) const {
        unsigned short flags = 0;
        for (int a = 0; a < kNavAreaCount; ++a) {
            // Unsigned on both sides, so that area 31 and a mask with its top bit set are tested
            // without signed shifts.
            if (static_cast<unsigned>(areaMask) & (1u << a)) flags |= areaFlags[a];
        }
        return flags;
    }
    // The shared filter, set for `areaMask`; null when the mask lets nothing through.
    const dtQueryFilter* filterFor(int areaMask) const {
        unsigned short flags = flagsFor(areaMask);
        if (!mesh || flags == 0) return nullptr;
        // Only the flags change per call; the area costs are already in the filter. The returned
        // pointer holds for this mask until the next call, which overwrites the same object.
        filter.setIncludeFlags(flags);
        return &filter;
    }
};

// ---- Baking -------------------------------------------------------------------------------

namespace {

// Keeps Recast's last error line for the bake's message.
class BuildContext : public rcContext {
public:
    // Logging must be on for doLog to be reached at all; timers are switched off since nothing
    // reads them.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        // A later error replaces an earlier one. The length is passed on so the copy doesn't
        // depend on a terminator.
        if (category == RC_LOG_ERROR) lastError.assign(message, static_cast<std::size_t>(length));
    }
};

// The free function is a template argument, so the deleter carries no state and each early return
// in buildTile releases what was allocated so far.
template <class T, void (*Free)(T*)>
struct RecastFree {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, RecastFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// The input checked and turned into Recast's terms: a Recast area per triangle and its
// horizontal bounds, so each tile picks its triangles without touching the others.
struct PreparedInput {
    // This and the four bounds arrays run parallel to the input's triangles, with the same index t
    // in each.
    std::vector<unsigned char> areas;
    std::vector<float> minX, maxX, minZ, maxZ;
    Vec3 bmin{0}, bmax{0};
    std::array<unsigned short, kNavAreaCount> areaFlags{};
};

// Returns false in every case so a caller can report and leave in one statement; a null `error`
// just drops the message.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool checkSettings(const NavBuildSettings& s, std::string* error) {
    // Written as negated comparisons so that NaN, for which each comparison is false, is refused
    // along with bad numbers.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0)) return fail(error, "cell sizes must be above 0");
    if (!(s.agentHeight > 0) || !(s.agentRadius >= 0) || !(s.agentMaxClimb >= 0)) {
        return fail(error, "agent height must be above 0, radius and climb 0 or more");
    }
    if (!(s.agentMaxSlopeDegrees >= 0 && s.agentMaxSlopeDegrees < 90)) {
        return fail(error, "the slope limit must be from 0 to below 90 degrees");
    }
    // With cells of 0.25 metres the smallest tile is 4 metres. This also guarantees that
    // tileCells, the divisor in makeGrid, isn't zero.
    if (!(s.tileSizeMetres >= s.cellSize * 16)) return fail(error, "tiles must be at least 16 cells across");
    return true;
}

bool prepare(const NavBuildInput& in, PreparedInput& out, std::string* error) {
    if (!checkSettings(in.settings, error)) return false;
    std::size_t triangles = in.triangleAreas.size();
    // Checked first because the loop below reads three indices for each area; a single box, for
    // example, must bring 12 areas and 36 indices.
    if (in.indices.size() != triangles * 3) {
        return fail(error, "indices hold " + std::to_string(in.indices.size()) + " entries for " +
                               std::to_string(triangles) + " triangle areas (three per triangle)");
    }
    // The y part of a unit normal is the cosine of the slope, so a limit of 45 degrees asks for
    // more than about 0.707.
    float walkableY = std::cos(in.settings.agentMaxSlopeDegrees * math::kDegToRad);
    out.areas.resize(triangles);
    out.minX.resize(triangles);
    out.maxX.resize(triangles);
    out.minZ.resize(triangles);
    out.maxZ.resize(triangles);
    // Starts inside out so the first vertex sets both ends. Input without triangles leaves it that
    // way, but then nothing is walkable and prepare fails before the bounds are used.
    out.bmin = Vec3(std::numeric_limits<float>::max());
    out.bmax = Vec3(std::numeric_limits<float>::lowest());
    bool used[kNavAreaCount] = {};
    bool anyWalkable = false;
    for (std::size_t t = 0; t < triangles; ++t) {
        int area = in.triangleAreas[t];
        if (area != kNavNotWalkable && (area < 0 || area >= kNavAreaCount)) {
            return fail(error, "triangle " + std::to_string(t) + " has area " + std::to_string(area) +
                                   " (areas are 0 to 31, or -1 for not walkable)");
        }
        const Vec3* v[3];
        for (int k = 0; k < 3; ++k) {
            int i = in.indices[t * 3 + k];
            // Must come before the vertex is addressed; this is the only range check on indices,
            // and buildTile later uses them unchecked.
            if (i < 0 || i >= static_cast<int>(in.vertices.size())) {
                return fail(error, "triangle " + std::to_string(t) + " names vertex " + std::to_string(i) +
                                       " of " + std::to_string(in.vertices.size()));
            }
            v[k] = &in.vertices[static_cast<std::size_t>(i)];
            // Bounds grow only from vertices that a triangle names, so a stray unused vertex
            // doesn't enlarge the grid. Triangles that can't be walked on do count.
            out.bmin = glm::min(out.bmin, *v[k]);
            out.bmax = glm::max(out.bmax, *v[k]);
        }
        out.minX[t] = std::min({v[0]->x, v[1]->x, v[2]->x});
        out.maxX[t] = std::max({v[0]->x, v[1]->x, v[2]->x});
        out.minZ[t] = std::min({v[0]->z, v[1]->z, v[2]->z});
        out.maxZ[t] = std::max({v[0]->z, v[1]->z, v[2]->z});
        // Either winding: a voxel has only a top, so a face down counts like a face up.
        Vec3 n = glm::cross(*v[1] - *v[0], *v[2] - *v[0]);
        float len = glm::length(n);
        // A triangle without surface has length 0; testing that first avoids dividing by it, and
        // the triangle counts as not walkable.
        bool flatEnough = len > 0 && std::abs(n.y) / len > walkableY;
        if (area != kNavNotWalkable && flatEnough) {
            out.areas[t] = detourArea(area);
            // Set only for triangles flat enough to walk on, so an area found solely on steep
            // faces takes none of the scarce polygon flags.
            used[area] = true;
            anyWalkable = true;
        } else {
            // The triangle stays in the input: it is still rasterized, so walls and steep faces
            // block the space they fill.
            out.areas[t] = RC_NULL_AREA;
        }
    }
    if (!anyWalkable) return fail(error, "nothing walkable to bake");
    // Detour filters on 16 polygon flags: each area present takes one.
    int bit = 0;
    for (int a = 0; a < kNavAreaCount; ++a) {
        if (!used[a]) continue;
        if (bit == 16) return fail(error, "more than 16 different areas in one mesh");
        // Flags are handed out in order of area number: areas 0, 3 and 7 get 1, 2 and 4. The
        // mapping is therefore specific to one bake and must travel with its mesh.
        out.areaFlags[a] = static_cast<unsigned short>(1u << bit++);
    }
    return true;
}

struct TileGrid {
    rcConfig base{};  // shared by every tile; bounds and size set per tile
    int tileCells = 0;
    int tilesX = 0, tilesZ = 0;
};

// Turns metres into whole cells, rounding against the agent: height and radius go up, climb goes
// down. With 0.25 metre cells, a height of 1.8 becomes 8 cells, a radius of 0.6 becomes 3 and a
// climb of 0.4 becomes 1.
TileGrid makeGrid(const NavBuildSettings& s, const PreparedInput& prepared) {
    TileGrid g;
    rcConfig& c = g.base;
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.agentMaxSlopeDegrees;
    c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
    c.maxEdgeLen = static_cast<int>(s.maxEdgeLength / c.cs);
    c.maxSimplificationError = 1.3f;
    // Square metres become a count of cells: 1 square metre at 0.25 is 1 / 0.0625 = 16.
    c.minRegionArea = static_cast<int>(s.minRegionArea / (c.cs * c.cs));
    c.mergeRegionArea = 20 * 20;
    c.maxVertsPerPoly = 6;
    c.detailSampleDist = c.cs * 6;
    c.detailSampleMaxError = c.ch;
    // Tiles are a whole number of cells, so the real width can be below the setting: 10.1 metres
    // at 0.25 gives 40 cells, 10 metres. bake and buildTile compute the width from tileCells for
    // that reason.
    g.tileCells = static_cast<int>(s.tileSizeMetres / c.cs);
    c.tileSize = g.tileCells;
    // Each tile is built with a margin of its neighbours' geometry, wide enough for the erosion by
    // the agent's radius; without it, every tile seam would be eroded like a wall. A radius of 2
    // cells gives a border of 5, so a 40-cell tile is voxelized 50 cells wide.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.height = g.tileCells + c.borderSize * 2;
    int gridW = 0, gridH = 0;
    rcCalcGridSize(&prepared.bmin.x, &prepared.bmax.x, c.cs, &gridW, &gridH);
    // Rounds up: 100 cells in tiles of 40 need (100 + 39) / 40 = 3. Bounds narrower than half a
    // cell come back as 0 cells, hence the minimum of one tile.
    g.tilesX = std::max(1, (gridW + g.tileCells - 1) / g.tileCells);
    g.tilesZ = std::max(1, (gridH + g.tileCells - 1) / g.tileCells);
    return g;
}

// One tile's Detour data (owned by the caller, freed with dtFree), or null when the tile has
// nothing walkable. False on a Recast failure.
bool buildTile(const NavBuildInput& in, const PreparedInput& prepared, const TileGrid& grid, int tx, int tz,
               BuildContext& ctx, unsigned char*& data, int& dataSize, std::string* error) {
    // Cleared first, so each early `return true` below reports an empty tile and not a failure.
    data = nullptr;
    dataSize = 0;
    rcConfig cfg = grid.base;
    float tileMetres = static_cast<float>(grid.tileCells) * cfg.cs;
    float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // With tiles of 10 metres and a border of 1.25, tile 1 covers 8.75 to 21.25 metres from the
    // origin, overlapping its neighbours by the border on each side.
    cfg.bmin[0] = prepared.bmin.x + static_cast<float>(tx) * tileMetres - border;
    // The same floor for each tile, so that heights are counted in the same steps on both sides of
    // a seam.
    cfg.bmin[1] = prepared.bmin.y;
    cfg.bmin[2] = prepared.bmin.z + static_cast<float>(tz) * tileMetres - border;
    cfg.bmax[0] = prepared.bmin.x + static_cast<float>(tx + 1) * tileMetres + border;
    cfg.bmax[1] = prepared.bmax.y + in.settings.agentHeight;
    cfg.bmax[2] = prepared.bmin.z + static_cast<float>(tz + 1) * tileMetres + border;

    auto recastFailed = [&](const char* step) {
        return fail(error, std::string("Recast failed to ") + step + " for tile " + std::to_string(tx) + "," +
                               std::to_string(tz) + (ctx.lastError.empty() ? "" : ": " + ctx.lastError));
    };

    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return recastFailed("make the heightfield");
    }
    bool anyTriangle = false;
    for (std::size_t t = 0; t < prepared.areas.size(); ++t) {
        // A triangle that only touches the bordered bounds is kept. One that crosses several tiles
        // is rasterized in each of them.
        if (prepared.maxX[t] < cfg.bmin[0] || prepared.minX[t] > cfg.bmax[0] || prepared.maxZ[t] < cfg.bmin[2] ||
            prepared.minZ[t] > cfg.bmax[2]) {
            continue;
        }
        const int* tri = &in.indices[t * 3];
        // Passing the address of x hands Recast the vertex as three consecutive floats.
        if (!rcRasterizeTriangle(&ctx, &in.vertices[static_cast<std::size_t>(tri[0])].x,
                                 &in.vertices[static_cast<std::size_t>(tri[1])].x,
                                 &in.vertices[static_cast<std::size_t>(tri[2])].x, prepared.areas[t], *solid,
                                 cfg.walkableClimb)) {
            return recastFailed("rasterize triangles");
        }
        anyTriangle = true;
    }
    if (!anyTriangle) return true;
    // The order of the three filters matters: this one can turn a low obstacle's top walkable
    // again, and the two after it then remove ledges and places without headroom, including any it
    // just opened.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return recastFailed("compact the heightfield");
    }
    // The solid heightfield isn't needed once compacted; releasing it here keeps peak memory down
    // for the steps that follow.
    solid.reset();
    // Done before regions are built, so the polygons mark where the agent's centre may go, with
    // its radius already taken off at walls and edges.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return recastFailed("erode the walkable area");
    if (!rcBuildDistanceField(&ctx, *chf)) return recastFailed("build the distance field");
    // The border size makes Recast keep the margin out of the regions, so contours end at the
    // tile's true edge and can meet those of the next tile.
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return recastFailed("build regions");
    }
    ContourSet contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return recastFailed("build contours");
    }
    // Erosion or the region limits can use up all the ground in a tile; that is an empty tile, not
    // an error.
    if (contours->nconts == 0) return true;
    PolyMesh poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) {
        return recastFailed("build polygons");
    }
    PolyMeshDetail detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        return recastFailed("build the detail mesh");
    }
    if (poly->npolys == 0) return true;
    // Detour numbers a tile's vertices in 16 bits and would refuse this tile anyway; testing here
    // gives a message that says what to change.
    if (poly->nverts >= 0xffff) {
        return fail(error, "tile " + std::to_string(tx) + "," + std::to_string(tz) +
                               " has too many vertices: use smaller tiles");
    }
    // Recast leaves the flags to its caller, and a polygon with flag 0 would pass no filter. The
    // stored area is one above the engine's, so 4 is looked up as area 3.
    for (int i = 0; i < poly->npolys; ++i) {
        int area = poly->areas[i] - 1;
        assert(area >= 0 && area < kNavAreaCount && "Recast kept the areas it was given");
        poly->flags[i] = prepared.areaFlags[static_cast<std::size_t>(area)];
    }

    // Zeroed, so the fields not set below, such as the off-mesh connections, mean none.
    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = in.settings.agentHeight;
    params.walkableRadius = in.settings.agentRadius;
    params.walkableClimb = in.settings.agentMaxClimb;
    params.tileX = tx;
    // Detour's second tile axis is called y, but it runs along the world's z.
    params.tileY = tz;
    // Taken from the polygon mesh and not from cfg, whose bounds still include the border.
    std::memcpy(params.bmin, poly->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, poly->bmax, sizeof(params.bmax));
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    // On success the block belongs to the caller, who either hands it to the mesh or frees it with
    // dtFree.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        return fail(error, "Detour refused tile " + std::to_string(tx) + "," + std::to_string(tz));
    }
    return true;
}

// The smallest number of bits that can tell `count` things apart: 1 needs 0, 12 and 16 need 4, 17
// needs 5.
int bitsFor(int count) {
    int bits = 0;
    while ((1 << bits) < count) ++bits;
    return bits;
}

}  // namespace

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

// Builds the new mesh in a local pointer and stores it only after the last step that can fail. The
// old mesh is dropped at the start, so a failed bake leaves this object empty and not with its
// previous mesh.
bool NavMesh::bake(const NavBuildInput& input, std::string* error) {
    impl_->clear();
    PreparedInput prepared;
    if (!prepare(input, prepared, error)) return false;
    TileGrid grid = makeGrid(input.settings, prepared);
    int tileBits = bitsFor(grid.tilesX * grid.tilesZ);
    // Twelve bits allow 4096 tiles and leave 10 for polygons, 1024 per tile. A grid of 60 tiles
    // takes 6 bits, which leaves 16, or 65536 polygons per tile.
    if (tileBits > 12) return fail(error, "the level needs too many tiles: use larger tiles");

    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    params.orig[0] = prepared.bmin.x;
    params.orig[1] = prepared.bmin.y;
    params.orig[2] = prepared.bmin.z;
    params.tileWidth = params.tileHeight = static_cast<float>(grid.tileCells) * input.settings.cellSize;
    params.maxTiles = grid.tilesX * grid.tilesZ;
    // 32-bit references: what the tiles leave of 22 bits numbers polygons, the rest is salt.
    params.maxPolys = 1 << (22 - tileBits);
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        dtFreeNavMesh(mesh);
        return fail(error, "Detour could not make the mesh");
    }
    BuildContext ctx;
    int polygons = 0;
    for (int tz = 0; tz < grid.tilesZ; ++tz) {
        for (int tx = 0; tx < grid.tilesX; ++tx) {
            unsigned char* data = nullptr;
            int size = 0;
            if (!buildTile(input, prepared, grid, tx, tz, ctx, data, size, error)) {
                dtFreeNavMesh(mesh);
                return false;
            }
            // Tiles without walkable ground are simply not added; their slots in the mesh stay
            // unused.
            if (!data) continue;
            dtTileRef ref = 0;
            // With this flag the mesh takes over the data when the call succeeds and frees it with
            // itself. After a failure the data is still ours, hence the dtFree below.
            if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, &ref))) {
                dtFree(data);
                dtFreeNavMesh(mesh);
                return fail(error, "Detour refused a tile");
            }
            polygons += mesh->getTileByRef(ref)->header->polyCount;
        }
    }
    // prepare found flat ground, but strips narrower than the agent vanish in erosion, so only the
    // finished tiles can tell whether anything is left.
    if (polygons == 0) {
        dtFreeNavMesh(mesh);
        return fail(error, "nothing walkable is left once the agent's size is taken off");
    }
    // Binds the long-lived query to the new mesh, and sets how many search nodes findPath may use.
    if (dtStatusFailed(impl_->query->init(mesh, kMaxPathPolygons))) {
        dtFreeNavMesh(mesh);
        return fail(error, "Detour could not make the query");
    }
    impl_->mesh = mesh;
    impl_->polygons = polygons;
    impl_->settings = input.settings;
    impl_->areaFlags = prepared.areaFlags;
    for (int a = 0; a < kNavAreaCount; ++a) impl_->filter.setAreaCost(detourArea(a), impl_->areaCosts[a]);
    return true;
}

void NavMesh::clear() { impl_->clear(); }
bool NavMesh::empty() const { return impl_->mesh == nullptr; }
int NavMesh::polygonCount() const { return impl_->polygons; }
const NavBuildSettings& NavMesh::settings() const { return impl_->settings; }

// Takes effect from the next query without a new bake. The cost is stored twice: in the shared
// filter for this class's queries, and in areaCosts for fillFilter. Area numbers out of range are
// ignored.
void NavMesh::setAreaCost(int area, float cost) {
    if (area < 0 || area >= kNavAreaCount) return;
    impl_->areaCosts[area] = cost;
    impl_->filter.setAreaCost(detourArea(area), cost);
}

float NavMesh::areaCost(int area) const {
    return area >= 0 && area < kNavAreaCount ? impl_->areaCosts[area] : 0.0f;
}

// ---- Queries ------------------------------------------------------------------------------

namespace {

// The polygon nearest a point in straight-line distance (findNearestPoly favours polygons
// the point stands over, which is not what "within a distance" means).
class NearestPolygon final : public dtPolyQuery {
public:
    NearestPolygon(const dtNavMeshQuery& query, const float* point) : query_(query), point_(point) {}
    // Detour may deliver the candidates in several batches, so the best result lives in the
    // members and carries over between calls.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], point_, closest, nullptr))) continue;
            float d = dtVdistSqr(closest, point_);
            // Squared distances order the same way and save a root; on a tie the polygon seen
            // first stays.
            if (d < bestSquared) {
                bestSquared = d;
                best = refs[i];
                dtVcopy(position, closest);
            }
        }
    }
    float bestSquared = std::numeric_limits<float>::max();
    dtPolyRef best = 0;
    float position[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& query_;
    const float* point_;
};

}  // namespace

dtPolyRef NavMeshAccess::nearestPolygon(const NavMesh& mesh, const Vec3& point, float maxDistance, int areaMask,
                                         Vec3& position) {
    const dtQueryFilter* filter = mesh.impl_->filterFor(areaMask);
    // The negated test also refuses a NaN distance. On a return of 0, `position` is left
    // untouched.
    if (!filter || !(maxDistance >= 0)) return 0;
    float extents[3] = {maxDistance, maxDistance, maxDistance};
    NearestPolygon nearest(*mesh.impl_->query, &point.x);
    mesh.impl_->query->queryPolygons(&point.x, extents, filter, &nearest);
    // The search box reaches further at its corners than the sphere meant: with a maximum of 2, a
    // point 1.9 away on both x and z is inside the box but about 2.7 away.
    if (!nearest.best || nearest.bestSquared > maxDistance * maxDistance) return 0;
    position = Vec3(nearest.position[0], nearest.position[1], nearest.position[2]);
    return nearest.best;
}

bool NavMesh::samplePosition(const Vec3& point, const Vec3& halfExtents, int areaMask, NavHit& hit) const {
    const dtQueryFilter* filter = impl_->filterFor(areaMask);
    if (!filter || !(halfExtents.x >= 0 && halfExtents.y >= 0 && halfExtents.z >= 0)) return false;
    NearestPolygon nearest(*impl_->query, &point.x);
    impl_->query->queryPolygons(&point.x, &halfExtents.x, filter, &nearest);
    if (!nearest.best) return false;
    const Vec3 position(nearest.position[0], nearest.position[1], nearest.position[2]);
    const Vec3 offset = glm::abs(position - point);
    // queryPolygons selects by overlapping bounds, so the closest point on a polygon can lie
    // outside the box. With half extents of 1, 3, 1, a point 2.5 below passes, one 1.5 to the side
    // doesn't.
    if (offset.x > halfExtents.x || offset.y > halfExtents.y || offset.z > halfExtents.z) return false;
    return describeHit(nearest.best, point, position, hit);
}

bool NavMesh::samplePosition(const Vec3& point, float maxDistance, int areaMask, NavHit& hit) const {
    Vec3 position;
    dtPolyRef ref = NavMeshAccess::nearestPolygon(*this, point, maxDistance, areaMask, position);
    if (!ref) return false;
    return describeHit(ref, point, position, hit);
}

// Detour's unsafe lookup doesn't validate the reference, so `ref` must come straight from a query
// on the present mesh. It returns true so that the samplePosition overloads can end with it.
bool NavMesh::describeHit(unsigned ref, const Vec3& point, const Vec3& position, NavHit& hit) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    impl_->mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    hit.position = position;
    hit.distance = glm::distance(position, point);
    // Undoes the shift made by detourArea.
    hit.area = poly->getArea() - 1;
    return true;
}

bool NavMesh::calculatePath(const Vec3& from, const Vec3& to, int areaMask, std::vector<Vec3>& corners) const {
    // Emptied before anything can fail, so a false return never leaves corners of an earlier path
    // behind.
    corners.clear();
    const dtQueryFilter* filter = impl_->filterFor(areaMask);
    if (!filter) return false;
    const dtNavMeshQuery& q = *impl_->query;
    const float extents[3] = {kPathEndSearch, kPathEndSearchHeight, kPathEndSearch};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    q.findNearestPoly(&from.x, extents, filter, &startRef, start);
    q.findNearestPoly(&to.x, extents, filter, &endRef, end);
    // The references are tested and not the status, since finding no polygon in the box isn't an
    // error to Detour: it leaves the reference at 0.
    if (!startRef || !endRef) return false;
    int polys = 0;
    dtStatus status = q.findPath(startRef, endRef, start, end, filter, impl_->path.data(), &polys, kMaxPathPolygons);
    // When the goal can't be reached, findPath still succeeds with a path to the polygon nearest
    // to it. Only a last polygon equal to endRef means the whole way was found.
    if (dtStatusFailed(status) || polys == 0 || impl_->path[static_cast<std::size_t>(polys - 1)] != endRef) {
        return false;
    }
    int count = 0;
    // Pulls the polygon corridor tight into the corners where the way bends, including both ends;
    // the flags and polygon references it could also return aren't needed.
    status = q.findStraightPath(start, end, impl_->path.data(), polys, impl_->straight.data(), nullptr, nullptr,
                                &count, kMaxPathCorners);
    // A full buffer would give a path that stops short of the goal, so it is treated as no path.
    if (dtStatusFailed(status) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) return false;
    for (int i = 0; i < count; ++i) {
        // Three floats per corner: corner 2 starts at float 6.
        const float* c = &impl_->straight[static_cast<std::size_t>(i) * 3];
        corners.emplace_back(c[0], c[1], c[2]);
    }
    return true;
}

// ---- Internal access and crowd set-up -----------------------------------------------------

dtNavMesh* NavMeshAccess::detourMesh(const NavMesh& mesh) { return mesh.impl_->mesh; }
const dtNavMeshQuery* NavMeshAccess::query(const NavMesh& mesh) { return mesh.impl_->query; }
unsigned short NavMeshAccess::includeFlags(const NavMesh& mesh, int areaMask) {
    return mesh.impl_->flagsFor(areaMask);
}
// Writes a copy of the costs into the caller's filter, so after setAreaCost or a new bake it has
// to be filled again. A mask that matches nothing gives flags of 0, and such a filter passes no
// polygon.
void NavMeshAccess::fillFilter(const NavMesh& mesh, int areaMask, dtQueryFilter& filter) {
    filter.setIncludeFlags(mesh.impl_->flagsFor(areaMask));
    filter.setExcludeFlags(0);
    for (int a = 0; a < kNavAreaCount; ++a) filter.setAreaCost(detourArea(a), mesh.impl_->areaCosts[a]);
}

namespace {

// Slot of each quality above None; Medium keeps slot 0, the one every agent had before
// agents chose.
constexpr unsigned char avoidanceSlot(NavAvoidance avoidance) {
    // None lands on slot 0 along with Medium; what sets it apart is the update flag that
    // crowdAgentParams takes away.
    switch (avoidance) {
        case NavAvoidance::Low: return 1;
        case NavAvoidance::Good: return 2;
        case NavAvoidance::High: return 3;
        default: return 0;
    }
}

}  // namespace

void configureCrowdAvoidance(dtCrowd& crowd) {
    // Adaptive sampling: divisions, rings and depth, coarse to fine (Detour's own presets).
    struct Preset {
        NavAvoidance quality;
        unsigned char divs, rings, depth;
    };
    constexpr Preset kPresets[] = {{NavAvoidance::Medium, 5, 2, 2},
                                   {NavAvoidance::Low, 5, 2, 1},
                                   {NavAvoidance::Good, 7, 2, 3},
                                   {NavAvoidance::High, 7, 3, 3}};
    // Copied from slot 0 before the loop overwrites that slot, so the fields not set here keep the
    // crowd's own values in all four. The crowd must be initialised before this call.
    dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(0);
    params.velBias = 0.5f;
    for (const Preset& preset : kPresets) {
        params.adaptiveDivs = preset.divs;
        params.adaptiveRings = preset.rings;
        params.adaptiveDepth = preset.depth;
        crowd.setObstacleAvoidanceParams(avoidanceSlot(preset.quality), &params);
    }
}

dtCrowdAgentParams crowdAgentParams(float radius, float height, float speed, float acceleration,
                                    NavAvoidance avoidance, float neighbourRange) {
    dtCrowdAgentParams p{};
    p.radius = radius;
    p.height = height;
    // Negative speeds and accelerations become 0, which leaves the agent standing.
    p.maxSpeed = std::max(0.0f, speed);
    p.maxAcceleration = std::max(0.0f, acceleration);
    // A range of 0 or below means the default: a radius of 0.5 looks for neighbours within 6
    // metres, and the path is optimised over 15.
    p.collisionQueryRange = neighbourRange > 0 ? neighbourRange : radius * 12;
    p.pathOptimizationRange = radius * 30;
    p.separationWeight = 2;
    p.updateFlags = kCrowdUpdateFlags;
    // Without this flag the agent doesn't steer ahead around others, but separation stays on and
    // still pushes neighbours apart.
    if (avoidance == NavAvoidance::None) p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = avoidanceSlot(avoidance);
    // Filter 0 is just the starting value; an agent with a different area mask needs the caller to
    // set the index of its own filter.
    p.queryFilterType = 0;
    return p;
}

}  // namespace eng
