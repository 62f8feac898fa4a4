#include "platform/navigation/navigation.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "platform/log/log.h"
#include "platform/scene/scene.h"

namespace engine {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) {}

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR)
      LogLine("navigation: " + std::string(msg, size_t(std::max(len, 0))));
  }
};

struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
struct NavMeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

// The flat top of an upright surface box: the exact height there, which the
// voxelised mesh only approximates to within a cell.
struct FlatTop {
  glm::vec2 corners[4];  // xz, in order around the face
  float y = 0.0f;
};

bool InsideQuad(const FlatTop& top, glm::vec2 p) {
  float sign = 0.0f;
  for (int i = 0; i < 4; ++i) {
    glm::vec2 a = top.corners[i], b = top.corners[(i + 1) % 4];
    float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (std::fabs(c) < 1e-6f) continue;
    if (sign == 0.0f) sign = c;
    if (c * sign < 0.0f) return false;
  }
  return true;
}

struct Mesh {
  Handle<GameObject> root;
  NavBakeSettings settings;
  std::unique_ptr<dtNavMesh, NavMeshDeleter> nav;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::vector<FlatTop> tops;
  std::vector<EntityId> surfaces;  // the surfaces baked in
  glm::vec3 bmin{0.0f}, bmax{0.0f};
};

struct Hit {
  Mesh* mesh = nullptr;
  dtPolyRef ref = 0;
  glm::vec3 point{0.0f};
};

// Box geometry in world space: 8 corners and 6 faces (4 corner indices each,
// wound outwards), with the outward world normal of each face.
struct WorldBox {
  glm::vec3 v[8];
  glm::vec3 normal[6];
  static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  // Local outward normals in the order of kFaces: -x, +x, -y, +y, -z, +z.
  static constexpr float kLocalNormal[6][3] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                               {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
};

WorldBox MakeBox(const Transform& t, glm::vec3 center, glm::vec3 size) {
  WorldBox b;
  const glm::mat4& m = t.localToWorldMatrix();
  const glm::vec3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    glm::vec3 local =
        center + glm::vec3((i & 4) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 1) ? h.z : -h.z);
    b.v[i] = glm::vec3(m * glm::vec4(local, 1.0f));
  }
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (int f = 0; f < 6; ++f) {
    glm::vec3 n = nm * glm::vec3(WorldBox::kLocalNormal[f][0], WorldBox::kLocalNormal[f][1],
                                 WorldBox::kLocalNormal[f][2]);
    float len = glm::length(n);
    b.normal[f] = len > 0.0f ? n / len : glm::vec3(0.0f);
  }
  return b;
}

// An obstacle's footprint: the convex hull of its corners seen from above,
// with its height range. Marked unwalkable as a volume, because a box's
// faces alone leave it hollow and a low floor inside it would look free.
struct Footprint {
  std::vector<float> verts;  // x, y, z triples, y unused
  float minY = 0.0f, maxY = 0.0f;
};

Footprint MakeFootprint(const WorldBox& b) {
  std::vector<glm::vec2> pts;
  Footprint f;
  f.minY = f.maxY = b.v[0].y;
  for (const glm::vec3& v : b.v) {
    pts.push_back({v.x, v.z});
    f.minY = std::min(f.minY, v.y);
    f.maxY = std::max(f.maxY, v.y);
  }
  // Monotone chain hull.
  std::sort(pts.begin(), pts.end(),
            [](glm::vec2 a, glm::vec2 c) { return a.x < c.x || (a.x == c.x && a.y < c.y); });
  auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 c) {
    return (a.x - o.x) * (c.y - o.y) - (a.y - o.y) * (c.x - o.x);
  };
  std::vector<glm::vec2> hull(pts.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 1e-9f) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 1e-9f) --k;
    hull[k++] = pts[i - 1];
  }
  hull.resize(k > 1 ? k - 1 : k);
  for (glm::vec2 h : hull) f.verts.insert(f.verts.end(), {h.x, 0.0f, h.y});
  return f;
}

struct Geometry {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  std::vector<FlatTop> tops;
  std::vector<Footprint> footprints;
  size_t surfaceTris = 0;  // index count of the surfaces, which come first

  void AddBox(const WorldBox& b, bool surface, float walkableCos) {
    const int base = int(verts.size() / 3);
    for (const glm::vec3& p : b.v) verts.insert(verts.end(), {p.x, p.y, p.z});
    for (int f = 0; f < 6; ++f) {
      // Faces looking down add spans under the surface that no agent stands
      // on; leaving them out halves the rasterising work.
      if (b.normal[f].y < -0.01f) continue;
      const int* q = WorldBox::kFaces[f];
      const unsigned char area =
          surface && b.normal[f].y >= walkableCos ? RC_WALKABLE_AREA : RC_NULL_AREA;
      tris.insert(tris.end(), {base + q[0], base + q[1], base + q[2]});
      tris.insert(tris.end(), {base + q[0], base + q[2], base + q[3]});
      areas.push_back(area);
      areas.push_back(area);
      if (surface && b.normal[f].y > 0.9999f) {
        FlatTop top;
        for (int k = 0; k < 4; ++k) top.corners[k] = {b.v[q[k]].x, b.v[q[k]].z};
        top.y = b.v[q[0]].y;
        tops.push_back(top);
      }
    }
  }
};

double g_lastBakeSeconds = 0.0;

// --- The steps of a bake ---

// Records how long the bake that owns it took, however it ends.
struct BakeTimer {
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  ~BakeTimer() {
    g_lastBakeSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};

// The enabled surfaces and obstacles under `root` as triangles; the ids of
// the surfaces go to `surfaces`.
Geometry GatherGeometry(GameObject& root, const NavBakeSettings& s,
                        std::vector<EntityId>& surfaces) {
  const float walkableCos = std::cos(glm::radians(std::clamp(s.agentMaxSlope, 0.0f, 89.0f)));
  Geometry geo;
  for (NavSurface* surf : root.GetComponentsInChildren<NavSurface>()) {
    if (!surf->enabled()) continue;
    geo.AddBox(MakeBox(surf->transform(), surf->center, surf->size), true, walkableCos);
    surfaces.push_back(surf->id());
  }
  geo.surfaceTris = geo.tris.size();
  for (NavObstacle* obs : root.GetComponentsInChildren<NavObstacle>()) {
    if (!obs->enabled()) continue;
    const WorldBox box = MakeBox(obs->transform(), obs->center, obs->size);
    geo.AddBox(box, false, walkableCos);
    geo.footprints.push_back(MakeFootprint(box));
  }
  return geo;
}

// The voxel grid over the geometry; nothing when it would be too large.
std::optional<rcConfig> MakeConfig(const Geometry& geo, const NavBakeSettings& s) {
  const float cs = std::max(s.cellSize, 0.01f);
  const float ch = std::max(s.cellHeight, 0.01f);
  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / ch)));
  cfg.walkableClimb = std::max(0, int(std::floor(s.agentMaxClimb / ch)));
  cfg.walkableRadius = std::max(0, int(std::ceil(s.agentRadius / cs)));
  cfg.maxEdgeLen = int(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 16;
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = 6.0f * cs;
  cfg.detailSampleMaxError = ch;
  rcCalcBounds(geo.verts.data(), int(geo.verts.size() / 3), cfg.bmin, cfg.bmax);
  // Room above the highest surface for the agent's height.
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0 || int64_t(cfg.width) * cfg.height > 16'000'000) {
    LogLine("navigation: bake area too large for its cell size");
    return std::nullopt;
  }
  return cfg;
}

using CompactPtr = std::unique_ptr<rcCompactHeightfield, CompactDeleter>;

// Rasterises the triangles and keeps the spans an agent can stand in.
CompactPtr Voxelise(BuildContext& ctx, const rcConfig& cfg, const Geometry& geo) {
  const int nverts = int(geo.verts.size() / 3);
  const int ntris = int(geo.tris.size() / 3);
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return nullptr;
  if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nverts, geo.tris.data(), geo.areas.data(),
                            ntris, *solid, cfg.walkableClimb))
    return nullptr;
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  CompactPtr chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return nullptr;
  return chf;
}

// Cuts the obstacles out, keeps the agent's radius from every edge and splits
// what is left into regions.
bool MarkWalkableRegions(BuildContext& ctx, const rcConfig& cfg,
                         const std::vector<Footprint>& footprints, const NavBakeSettings& s,
                         rcCompactHeightfield& chf) {
  // Obstacles before erosion, so that agents keep their radius from them too.
  for (const Footprint& f : footprints) {
    if (f.verts.size() < 9) continue;
    rcMarkConvexPolyArea(&ctx, f.verts.data(), int(f.verts.size() / 3),
                         f.minY - s.agentMaxClimb - cfg.ch, f.maxY, RC_NULL_AREA, chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, chf)) return false;
  // Monotone partitioning needs no distance field and is the fastest; its
  // longer polygons do not matter to paths, which are straightened anyway.
  return rcBuildRegionsMonotone(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
}

struct Polygons {
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> mesh;
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail;
};

// The regions' outlines as polygons with their height detail, walkable ones
// flagged; nothing when no polygon came out.
std::optional<Polygons> BuildPolygons(BuildContext& ctx, const rcConfig& cfg,
                                      rcCompactHeightfield& chf) {
  std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return std::nullopt;
  Polygons p;
  p.mesh.reset(rcAllocPolyMesh());
  if (!p.mesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *p.mesh)) return std::nullopt;
  p.detail.reset(rcAllocPolyMeshDetail());
  if (!p.detail || !rcBuildPolyMeshDetail(&ctx, *p.mesh, chf, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *p.detail))
    return std::nullopt;
  rcPolyMesh& pmesh = *p.mesh;
  if (pmesh.npolys == 0) return std::nullopt;
  for (int i = 0; i < pmesh.npolys; ++i)
    pmesh.flags[i] = pmesh.areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  return p;
}

// The polygons as a mesh agents can query, with its bounds.
std::unique_ptr<Mesh> MakeDetourMesh(const Polygons& polys, const rcConfig& cfg,
                                     const NavBakeSettings& s) {
  const rcPolyMesh& pmesh = *polys.mesh;
  const rcPolyMeshDetail& dmesh = *polys.detail;
  dtNavMeshCreateParams params{};
  params.verts = pmesh.verts;
  params.vertCount = pmesh.nverts;
  params.polys = pmesh.polys;
  params.polyAreas = pmesh.areas;
  params.polyFlags = pmesh.flags;
  params.polyCount = pmesh.npolys;
  params.nvp = pmesh.nvp;
  params.detailMeshes = dmesh.meshes;
  params.detailVerts = dmesh.verts;
  params.detailVertsCount = dmesh.nverts;
  params.detailTris = dmesh.tris;
  params.detailTriCount = dmesh.ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh.bmin);
  rcVcopy(params.bmax, pmesh.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    LogLine("navigation: could not build the mesh data");
    return nullptr;
  }
  auto mesh = std::make_unique<Mesh>();
  // Bounds of the polygons themselves, tighter than the voxel grid's.
  mesh->bmin = glm::vec3(1e30f);
  mesh->bmax = glm::vec3(-1e30f);
  for (int i = 0; i < pmesh.nverts; ++i) {
    const unsigned short* v = &pmesh.verts[i * 3];
    const glm::vec3 w(pmesh.bmin[0] + v[0] * pmesh.cs, pmesh.bmin[1] + v[1] * pmesh.ch,
                      pmesh.bmin[2] + v[2] * pmesh.cs);
    mesh->bmin = glm::min(mesh->bmin, w);
    mesh->bmax = glm::max(mesh->bmax, w);
  }
  mesh->bmin.y -= s.agentMaxClimb;
  mesh->bmax.y += s.agentMaxClimb;
  mesh->nav.reset(dtAllocNavMesh());
  if (!mesh->nav || dtStatusFailed(mesh->nav->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return nullptr;
  }
  mesh->query.reset(dtAllocNavMeshQuery());
  if (!mesh->query || dtStatusFailed(mesh->query->init(mesh->nav.get(), 2048))) return nullptr;
  return mesh;
}

}  // namespace

// Owns the baked meshes of the current world and moves its agents.
class NavigationSystem : public FrameSystem {
 public:
  explicit NavigationSystem(World& world) : world_(world) {}
  int order() const override { return 0; }  // after tweens, before animation

  bool Bake(GameObject& root, const NavBakeSettings& s);
  void Clear(const GameObject& root) {
    std::erase_if(meshes_,
                  [&](const std::unique_ptr<Mesh>& m) { return m->root.id() == root.id(); });
  }
  bool HasMesh() const { return !meshes_.empty(); }

  // The nearest mesh point to p within the box of half size `ext`. Measured
  // here against each polygon's own outline: the library's nearest-polygon
  // query can pick a far point on long polygons when the target is off the mesh.
  bool Nearest(glm::vec3 p, glm::vec3 ext, Hit* out, Mesh* only = nullptr) {
    dtQueryFilter filter;
    float best = 1e30f;
    bool found = false;
    const float c[3] = {p.x, p.y, p.z}, e[3] = {ext.x, ext.y, ext.z};
    for (auto& m : meshes_) {
      if (only && m.get() != only) continue;
      // A query box wholly outside the mesh is clamped onto its border by the
      // library and then finds arbitrary polygons there.
      if (glm::any(glm::lessThan(p + ext, m->bmin)) || glm::any(glm::greaterThan(p - ext, m->bmax)))
        continue;
      int count = 0;
      if (dtStatusFailed(m->query->queryPolygons(c, e, &filter, polys_, &count, kMaxQueryPolys)))
        continue;
      for (int i = 0; i < count; ++i) {
        float pt[3];
        bool over = false;
        if (dtStatusFailed(m->query->closestPointOnPoly(polys_[i], c, pt, &over))) continue;
        if (!over && dtStatusFailed(m->query->closestPointOnPolyBoundary(polys_[i], c, pt)))
          continue;
        const glm::vec3 q(pt[0], pt[1], pt[2]);
        const float d = glm::distance(p, q);
        if (d < best) {
          best = d;
          *out = Hit{m.get(), polys_[i], q};
          found = true;
        }
      }
    }
    return found;
  }

  // The surface height at p (x, z), or `fallback` off every mesh.
  float Height(glm::vec3 p, float fallback) {
    Hit hit;
    if (!Nearest(p, {0.5f, 3.0f, 0.5f}, &hit)) return fallback;
    float y = hit.point.y;
    const float pos[3] = {p.x, p.y, p.z};
    float h = 0.0f;
    if (dtStatusSucceed(hit.mesh->query->getPolyHeight(hit.ref, pos, &h))) y = h;
    // The detail mesh blends heights across low steps; the flat top under the
    // point nearest that height is the true one.
    const NavBakeSettings& s = hit.mesh->settings;
    const float tolerance = s.agentMaxClimb + 2.0f * s.cellHeight;
    float best = tolerance;
    float snapped = y;
    for (const FlatTop& top : hit.mesh->tops) {
      const float d = std::fabs(top.y - y);
      if (d <= best && InsideQuad(top, {p.x, p.z})) {
        best = d;
        snapped = top.y;
      }
    }
    return snapped;
  }

  bool Plan(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>* corners) {
    corners->clear();
    Hit start;
    const glm::vec3 startExt(2.0f, 4.0f, 2.0f);
    if (!Nearest(from, startExt, &start) && !(BakeUncovered() && Nearest(from, startExt, &start)))
      return false;
    Hit end;
    bool found = false;
    for (float scale : {1.0f, 10.0f, 100.0f, 1000.0f}) {
      if (Nearest(to, glm::vec3(2.0f, 4.0f, 2.0f) * scale, &end, start.mesh)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
    dtNavMeshQuery& q = *start.mesh->query;
    dtQueryFilter filter;
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    const float sp[3] = {start.point.x, start.point.y, start.point.z};
    float ep[3] = {end.point.x, end.point.y, end.point.z};
    dtStatus st = q.findPath(start.ref, end.ref, sp, ep, &filter, path, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    if (path[n - 1] != end.ref) {
      // Out of reach: end at the point of the last reachable polygon nearest
      // the target.
      float c[3];
      const float target[3] = {to.x, to.y, to.z};
      if (dtStatusSucceed(q.closestPointOnPoly(path[n - 1], target, c, nullptr))) dtVcopy(ep, c);
    }
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int count = 0;
    st = q.findStraightPath(sp, ep, path, n, straight, flags, refs, &count, kMaxCorners);
    if (dtStatusFailed(st) || count == 0) return false;
    for (int i = 0; i < count; ++i) {
      glm::vec3 c(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
      c.y = Height(c, c.y);
      corners->push_back(c);
    }
    return true;
  }

  void SurfaceEnabled() { surfacesChanged_ = true; }

  // Surfaces enabled since the last bake are baked when an agent first finds
  // no mesh, so a level made of data alone works without an explicit Bake: a
  // baked root that gained surfaces is baked again, and surfaces under no
  // baked root are baked under their highest ancestor holding no baked root,
  // so that meshes never overlap.
  bool BakeUncovered() {
    if (!surfacesChanged_) return false;
    surfacesChanged_ = false;
    auto holdsBakedRoot = [&](const Transform* t) {
      for (auto& m : meshes_)
        if (GameObject* r = m->root.get(); r && r->transform().IsChildOf(t)) return true;
      return false;
    };
    std::vector<GameObject*> groups;
    for (NavSurface* surf : world_.FindComponents<NavSurface>()) {
      if (!surf->enabled()) continue;
      bool included = false;
      GameObject* under = nullptr;
      for (auto& m : meshes_) {
        if (std::find(m->surfaces.begin(), m->surfaces.end(), surf->id()) != m->surfaces.end())
          included = true;
        GameObject* r = m->root.get();
        if (r && surf->transform().IsChildOf(&r->transform()) &&
            (!under || r->transform().IsChildOf(&under->transform())))
          under = r;
      }
      if (included) continue;
      GameObject* group = under;
      if (!group) {
        Transform* t = &surf->transform();
        while (t->parent() && !holdsBakedRoot(t->parent())) t = t->parent();
        group = &t->gameObject();
      }
      if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    }
    bool any = false;
    for (GameObject* g : groups) {
      NavBakeSettings settings;
      for (auto& m : meshes_)
        if (m->root.get() == g) settings = m->settings;
      any = Bake(*g, settings) || any;
    }
    return any;
  }

  void Add(NavAgent* a) {
    Handle<NavAgent> h(a);
    if (std::find(agents_.begin(), agents_.end(), h) == agents_.end()) agents_.push_back(h);
  }
  void Remove(NavAgent* a) { std::erase(agents_, Handle<NavAgent>(a)); }

  void OnAnimate(float dt) override {
    const size_t n = agents_.size();
    for (size_t i = 0; i < n && i < agents_.size(); ++i) {
      NavAgent* a = agents_[i].get();
      if (a && a->isActiveAndEnabled()) a->Advance(dt);
    }
    std::erase_if(agents_, [](const Handle<NavAgent>& h) { return !h; });
  }

  void OnEndFrame() override {
    // A mesh goes with its root.
    std::erase_if(meshes_, [](const std::unique_ptr<Mesh>& m) { return !m->root; });
  }

 private:
  static constexpr int kMaxQueryPolys = 4096;
  World& world_;
  bool surfacesChanged_ = false;
  std::vector<std::unique_ptr<Mesh>> meshes_;
  std::vector<Handle<NavAgent>> agents_;
  dtPolyRef polys_[kMaxQueryPolys];
};

bool NavigationSystem::Bake(GameObject& root, const NavBakeSettings& s) {
  const BakeTimer timer;
  Clear(root);
  std::vector<EntityId> surfaces;
  Geometry geo = GatherGeometry(root, s, surfaces);
  if (!geo.surfaceTris) return false;
  std::optional<rcConfig> cfg = MakeConfig(geo, s);
  if (!cfg) return false;
  BuildContext ctx;
  CompactPtr chf = Voxelise(ctx, *cfg, geo);
  if (!chf || !MarkWalkableRegions(ctx, *cfg, geo.footprints, s, *chf)) return false;
  std::optional<Polygons> polys = BuildPolygons(ctx, *cfg, *chf);
  if (!polys) return false;
  std::unique_ptr<Mesh> mesh = MakeDetourMesh(*polys, *cfg, s);
  if (!mesh) return false;
  mesh->root = &root;
  mesh->settings = s;
  mesh->tops = std::move(geo.tops);
  mesh->surfaces = std::move(surfaces);
  meshes_.push_back(std::move(mesh));
  return true;
}

// --- NavSurface, NavObstacle ---

void NavSurface::Reflect(TypeBuilder<NavSurface>& t) {
  t.Field("center", &NavSurface::center).Field("size", &NavSurface::size);
}

void NavSurface::OnEnable() {
  gameObject().world().System<NavigationSystem>().SurfaceEnabled();
}

void NavObstacle::Reflect(TypeBuilder<NavObstacle>& t) {
  t.Field("center", &NavObstacle::center).Field("size", &NavObstacle::size);
}

// --- NavMesh ---

namespace NavMesh {

bool Bake(GameObject& root, const NavBakeSettings& settings) {
  return root.world().System<NavigationSystem>().Bake(root, settings);
}

void Clear(GameObject& root) {
  if (auto* sys = root.world().FindSystem<NavigationSystem>()) sys->Clear(root);
}

bool HasMesh() {
  auto* sys = World::Current().FindSystem<NavigationSystem>();
  return sys && sys->HasMesh();
}

bool SamplePosition(glm::vec3 p, float maxDistance, glm::vec3* out) {
  auto* sys = World::Current().FindSystem<NavigationSystem>();
  Hit hit;
  const float d = std::max(maxDistance, 0.0f);
  if (!sys || !sys->Nearest(p, glm::vec3(d), &hit)) return false;
  if (glm::distance(hit.point, p) > d) return false;
  if (out) *out = {hit.point.x, sys->Height(hit.point, hit.point.y), hit.point.z};
  return true;
}

bool CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>* corners) {
  auto* sys = World::Current().FindSystem<NavigationSystem>();
  std::vector<glm::vec3> tmp;
  if (!sys || !sys->Plan(from, to, &tmp)) return false;
  if (corners) *corners = std::move(tmp);
  return true;
}

double lastBakeSeconds() {
  return g_lastBakeSeconds;
}

}  // namespace NavMesh

// --- NavAgent ---

void NavAgent::Reflect(TypeBuilder<NavAgent>& t) {
  t.Field("speed", &NavAgent::speed)
      .Field("angularSpeed", &NavAgent::angularSpeed)
      .Field("stoppingDistance", &NavAgent::stoppingDistance)
      .Field("baseOffset", &NavAgent::baseOffset)
      .Field("updateRotation", &NavAgent::updateRotation)
      .Field("isStopped", &NavAgent::isStopped);
}

void NavAgent::OnEnable() {
  gameObject().world().System<NavigationSystem>().Add(this);
}

void NavAgent::OnDisable() {
  ResetPath();
  if (auto* sys = gameObject().world().FindSystem<NavigationSystem>()) sys->Remove(this);
}

bool NavAgent::SetDestination(glm::vec3 target) {
  target_ = target;
  return Replan(transform().position() - glm::vec3(0, baseOffset, 0));
}

bool NavAgent::Replan(glm::vec3 from) {
  std::vector<glm::vec3> corners;
  auto* sys = gameObject().world().FindSystem<NavigationSystem>();
  if (!sys || !sys->Plan(from, target_, &corners)) {
    ResetPath();
    return false;
  }
  destination_ = corners.back();
  // The first corner is where the agent stands on the mesh.
  corners_.assign(corners.begin() + 1, corners.end());
  if (corners_.empty()) corners_.push_back(destination_);
  hasPath_ = true;
  wrote_ = false;
  return true;
}

void NavAgent::ResetPath() {
  corners_.clear();
  hasPath_ = false;
  wrote_ = false;
  velocity_ = glm::vec3(0.0f);
}

bool NavAgent::Warp(glm::vec3 position) {
  ResetPath();
  auto* sys = gameObject().world().FindSystem<NavigationSystem>();
  Hit hit;
  const glm::vec3 ext(2.0f, 4.0f, 2.0f);
  if (!sys || !(sys->Nearest(position, ext, &hit) ||
                (sys->BakeUncovered() && sys->Nearest(position, ext, &hit))))
    return false;
  glm::vec3 p = hit.point;
  p.y = sys->Height(p, p.y) + baseOffset;
  transform().SetPosition(p);
  return true;
}

float NavAgent::remainingDistance() const {
  if (!hasPath_ || corners_.empty()) return 0.0f;
  glm::vec3 p = transform().position() - glm::vec3(0, baseOffset, 0);
  float d = glm::distance(p, corners_[0]);
  for (size_t i = 1; i < corners_.size(); ++i) d += glm::distance(corners_[i - 1], corners_[i]);
  return d;
}

void NavAgent::Advance(float dt) {
  velocity_ = glm::vec3(0.0f);
  if (!hasPath_ || isStopped || dt <= 0.0f) return;
  auto* sys = gameObject().world().FindSystem<NavigationSystem>();
  if (!sys) return;
  Transform& t = transform();
  const glm::vec3 start = t.position();
  // Something else moved the object since the last step (a push, a
  // teleport): plan again from where it is now. Height alone is ours to set.
  if (wrote_ &&
      glm::length(glm::vec2(start.x - lastWritten_.x, start.z - lastWritten_.z)) > 1e-3f) {
    if (!Replan(start - glm::vec3(0, baseOffset, 0))) return;
  }
  glm::vec3 p = start - glm::vec3(0, baseOffset, 0);
  float budget = std::min(speed * dt, std::max(0.0f, remainingDistance() - stoppingDistance));
  glm::vec3 heading(0.0f);
  while (budget > 0.0f && !corners_.empty()) {
    const glm::vec3 c = corners_.front();
    const glm::vec3 to = c - p;
    const float d = glm::length(to);
    if (d > 1e-6f) heading = to / d;
    if (d <= budget) {
      p = c;
      budget -= d;
      if (corners_.size() > 1) {
        corners_.erase(corners_.begin());
      } else {
        break;
      }
    } else {
      p += heading * budget;
      budget = 0.0f;
    }
  }
  p.y = sys->Height(p, p.y);
  const glm::vec3 written = p + glm::vec3(0, baseOffset, 0);
  t.SetPosition(written);
  lastWritten_ = written;
  wrote_ = true;
  velocity_ = (written - start) / dt;

  const glm::vec2 flat(heading.x, heading.z);
  if (updateRotation && glm::length(flat) > 1e-4f) {
    const float want = std::atan2(flat.x, flat.y);
    const glm::vec3 fwd = t.forward();
    const float have = std::atan2(fwd.x, fwd.z);
    float diff = std::remainder(want - have, 6.28318530718f);
    const float maxTurn = glm::radians(std::max(angularSpeed, 0.0f)) * dt;
    diff = std::clamp(diff, -maxTurn, maxTurn);
    t.SetRotation(glm::angleAxis(have + diff, glm::vec3(0, 1, 0)));
    // Turning must not read as an outside move next step.
    lastWritten_ = t.position();
  }

  if (remainingDistance() <= stoppingDistance + 1e-4f) {
    corners_.clear();
    hasPath_ = false;
  }
}

}  // namespace engine

QUARRY_COMPONENT_NAMED(engine::NavSurface, NavSurface);
QUARRY_COMPONENT_NAMED(engine::NavObstacle, NavObstacle);
QUARRY_COMPONENT_NAMED(engine::NavAgent, NavAgent);
