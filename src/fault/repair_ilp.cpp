#include "fault/repair_ilp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "fault/records.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"

namespace {

const char* const kIlpDataFile = "data/ILP_data.txt";
const char* const kIlpFlowFile = "data/ILP_Flow.txt";

// Rip-up iterations in a row without improvement that end the heuristic start.
const int kStartIdleIterations = 30;

// The edges leaving and entering every node, merged in id order (an edge adds +1 at its source
// and -1 at its end, as the path-flow rows list them).
struct Incidence {
  std::vector<std::vector<std::pair<int, double>>> at;  // [node]: (edge id, +1 or -1)
  std::vector<std::vector<int>> entering;               // [node]: edge ids
};

Incidence BuildIncidence(int nodes, const std::vector<tagEDGEVEK>& edges) {
  Incidence inc;
  inc.at.resize(static_cast<std::size_t>(nodes));
  inc.entering.resize(static_cast<std::size_t>(nodes));
  for (const tagEDGEVEK& e : edges) {
    inc.at[static_cast<std::size_t>(e.source)].push_back({e.id, 1.0});
    inc.at[static_cast<std::size_t>(e.end)].push_back({e.id, -1.0});
    inc.entering[static_cast<std::size_t>(e.end)].push_back(e.id);
  }
  return inc;
}

}  // namespace

MipControl RepairIlpControl() {
  MipControl control;
  control.fp_heur = true;
  control.tm_lim = kRepairIlpTimeLimitMs;
  return control;
}

long long RepairIlpCoefficientCount(long long F, long long S, long long E) {
  return 5 * E * F * S + F * S * (F + S) + 2 * E + 2 * (F + S);
}

long long RepairIlpRowCount(long long F, long long S, long long E) {
  return 2 * F * S * (F + S) + F * (F + S) + E * F * S + E + 2 * (F + S);
}

long long RepairIlpColumnCount(long long F, long long S, long long E) { return (F * S + 1) * E + 1; }

bool RepairIlpWithinLimits(long long F, long long S, long long E) {
  return RepairIlpCoefficientCount(F, S, E) <= kMaxRepairIlpCoefficients &&
         RepairIlpRowCount(F, S, E) <= kMaxRepairIlpRows && RepairIlpColumnCount(F, S, E) <= kMaxRepairIlpColumns;
}

MipModel BuildRepairIlpModel(int F, int S, const std::vector<tagEDGEVEK>& edges, const RepairIlpForm& form) {
  const int E = static_cast<int>(edges.size());
  const int nodes = 2 * F + 2 * S;
  const int efs = E * F * S;
  const bool flow_model = form.flow >= 1;
  auto x = [&](int i, int k, int g) { return E * (S * i + k) + g + 1; };
  // y(g), or 0 for an edge without a use column.
  auto counted = [&](int g) { return !form.shift_edges_only || g >= F + S; };
  const int first_counted = form.shift_edges_only ? F + S : 0;
  const int ys = std::max(E - first_counted, 0);
  auto y = [&](int g) { return counted(g) ? efs + (g - first_counted) + 1 : 0; };
  auto u = [&](int i, int k) { return efs + ys + S * i + k + 1; };
  const int z = flow_model ? efs + ys + F * S + 1 : efs + ys + 1;  // z, or z1 in the flow model
  auto has_paths = [&](int k) {
    return form.spare_paths.empty() || form.spare_paths[static_cast<std::size_t>(k)] != 0;
  };

  MipModel m;
  const long long nz = RepairIlpCoefficientCount(F, S, E);
  m.ia.reserve(static_cast<std::size_t>(nz) + 1);
  m.ja.reserve(static_cast<std::size_t>(nz) + 1);
  m.ar.reserve(static_cast<std::size_t>(nz) + 1);
  for (int c = 1; c <= efs + ys; ++c) m.AddColumn(kMipBinary, 0.0);
  if (flow_model) {
    for (int c = 1; c <= F * S; ++c) m.AddColumn(kMipBinary, 0.0);
    m.AddColumn(kMipInteger, 1.0);  // z1
    m.AddColumn(kMipInteger, 1.0);  // z2
  } else {
    m.AddColumn(kMipInteger, 1.0);
  }

  const Incidence inc = BuildIncidence(nodes, edges);
  // Path flow: one unit from i's out-node to k's out-node.
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k)
      for (int n = 0; n < nodes; ++n) {
        double rhs = 0.0;
        if (!flow_model && has_paths(k)) {
          if (n == F + S + i) rhs = 1.0;
          else if (n == 2 * F + S + k) rhs = -1.0;
        }
        const int r = m.AddRow(kMipFixed, rhs);
        for (const auto& t : inc.at[static_cast<std::size_t>(n)]) m.Add(r, x(i, k, t.first), t.second);
        if (flow_model) {
          if (n == F + S + i) m.Add(r, u(i, k), -1.0);
          else if (n == 2 * F + S + k) m.Add(r, u(i, k), 1.0);
        }
      }
  // Disjoint paths: the paths of one functional TSV pass every TSV (its split edge) at most once.
  for (int i = 0; i < F; ++i)
    for (int h = 0; h < F + S; ++h) {
      const int r = m.AddRow(kMipUpper, 1.0);
      for (int k = 0; k < S; ++k) m.Add(r, x(i, k, h), 1.0);
    }
  // Path count: every functional TSV has `flow` paths.
  if (flow_model)
    for (int i = 0; i < F; ++i) {
      const int r = m.AddRow(kMipFixed, form.flow);
      for (int k = 0; k < S; ++k) m.Add(r, u(i, k), 1.0);
    }
  // Use link: an edge on some path is used.
  for (int g = first_counted; g < E; ++g)
    for (int i = 0; i < F; ++i)
      for (int k = 0; k < S; ++k) {
        const int r = m.AddRow(kMipUpper, 0.0);
        m.Add(r, x(i, k, g), 1.0);
        m.Add(r, y(g), -1.0);
      }
  // Use needs a path: an edge that no path takes is not used.
  for (int g = first_counted; g < E; ++g) {
    const int r = m.AddRow(kMipLower, 0.0);
    for (int i = 0; i < F; ++i)
      for (int k = 0; k < S; ++k) m.Add(r, x(i, k, g), 1.0);
    m.Add(r, y(g), -1.0);
  }
  // Degree: z bounds the used edges entering every node.
  for (int n = 0; n < nodes; ++n) {
    const std::vector<int>& in = inc.entering[static_cast<std::size_t>(n)];
    if (form.shift_edges_only && std::none_of(in.begin(), in.end(), counted)) continue;
    const int r = m.AddRow(kMipUpper, 0.0);
    for (int g : in)
      if (counted(g)) m.Add(r, y(g), 1.0);
    m.Add(r, z, -1.0);
  }
  // Spares used: z2 counts the spare split edges that some path uses.
  if (flow_model) {
    const int r = m.AddRow(kMipFixed, 0.0);
    for (const tagEDGEVEK& e : edges)
      if (e.type == 4 && counted(e.id)) m.Add(r, y(e.id), 1.0);
    m.Add(r, z + 1, -1.0);
  }
  return m;
}

// The compact model. A solution of the model above, its x columns cleared of cycles, is a set of
// paths: for every functional TSV i, one path to every spare, from i's out-node over shift
// edges and the split edges of the TSVs it passes, no two of i's paths through one TSV (the
// disjoint rows), and z at least the used shift edges entering any in-node and at least 1 (a
// used split edge enters every out-node on a path). On the graph of the file (not split) the
// paths of i are an integral flow of S units from i that sends exactly one unit into every spare
// and at most one through every other functional TSV, and the reverse holds: such a flow splits
// into S paths from i, one per spare, sharing no TSV (a functional TSV passes at most one
// unit, so a path cannot come back to it, and flow into i is not modelled). So the least z over
// the flows f(i,a), arc-use binaries w(a) >= f(i,a) and z >= the w entering every node is the
// optimum of the model above (both are at least 1 once S >= 1: every i sends flow out). The
// compact model has F·A flow columns for A shift edges instead of F·S·E, which is what makes
// it fast; its optimum is a proven lower bound for the model above, and its paths, translated
// into x, y and z, are a solution of the model above with that value.
CompactRepairModel BuildCompactRepairModel(int F, int S, const std::vector<tagEDGEVEK>& edges) {
  CompactRepairModel c;
  for (const tagEDGEVEK& e : edges) {
    if (e.type != 2 && e.type != 3) continue;
    const int tail = e.source - F - S;
    if (tail == e.end) continue;  // a self edge lies on no path
    c.arcs.push_back({tail, e.end});
    c.arc_edge.push_back(e.id);
  }
  const int A = static_cast<int>(c.arcs.size());
  MipModel& m = c.model;
  c.f.assign(static_cast<std::size_t>(F), std::vector<int>(static_cast<std::size_t>(A), 0));
  for (int i = 0; i < F; ++i)
    for (int a = 0; a < A; ++a)
      if (c.arcs[static_cast<std::size_t>(a)].second != i)
        c.f[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)] = m.AddColumn(kMipBinary, 0.0);
  c.w.resize(static_cast<std::size_t>(A));
  for (int a = 0; a < A; ++a) c.w[static_cast<std::size_t>(a)] = m.AddColumn(kMipBinary, 0.0);
  c.z = m.AddColumn(kMipInteger, 1.0);

  std::vector<std::vector<int>> out(static_cast<std::size_t>(F + S)), in(static_cast<std::size_t>(F + S));
  for (int a = 0; a < A; ++a) {
    out[static_cast<std::size_t>(c.arcs[static_cast<std::size_t>(a)].first)].push_back(a);
    in[static_cast<std::size_t>(c.arcs[static_cast<std::size_t>(a)].second)].push_back(a);
  }
  for (int i = 0; i < F; ++i) {
    const std::vector<int>& fi = c.f[static_cast<std::size_t>(i)];
    // f(i,a) in row r; an arc into i has no column for i.
    auto add = [&](int r, int a, double v) {
      if (fi[static_cast<std::size_t>(a)] != 0) m.Add(r, fi[static_cast<std::size_t>(a)], v);
    };
    for (int v = 0; v < F + S; ++v) {
      const std::vector<int>& ins = in[static_cast<std::size_t>(v)];
      const std::vector<int>& outs = out[static_cast<std::size_t>(v)];
      if (v == i) {  // S units leave i
        const int r = m.AddRow(kMipFixed, S);
        for (int a : outs) add(r, a, 1.0);
      } else if (v >= F) {  // one unit into every spare
        const int r = m.AddRow(kMipFixed, 1.0);
        for (int a : ins) add(r, a, 1.0);
      } else if (!ins.empty()) {  // another functional TSV passes what enters it, at most one unit
        const int r = m.AddRow(kMipFixed, 0.0);
        for (int a : ins) add(r, a, 1.0);
        for (int a : outs) add(r, a, -1.0);
        const int cap = m.AddRow(kMipUpper, 1.0);
        for (int a : ins) add(cap, a, 1.0);
      } else if (!outs.empty()) {  // nothing enters it: nothing leaves
        const int r = m.AddRow(kMipFixed, 0.0);
        for (int a : outs) add(r, a, 1.0);
      }
    }
  }
  for (int i = 0; i < F; ++i)
    for (int a = 0; a < A; ++a) {
      const int col = c.f[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)];
      if (col == 0) continue;
      const int r = m.AddRow(kMipUpper, 0.0);
      m.Add(r, col, 1.0);
      m.Add(r, c.w[static_cast<std::size_t>(a)], -1.0);
    }
  for (int v = 0; v < F + S; ++v) {
    const std::vector<int>& ins = in[static_cast<std::size_t>(v)];
    if (ins.empty()) continue;
    const int r = m.AddRow(kMipUpper, 0.0);
    for (int a : ins) m.Add(r, c.w[static_cast<std::size_t>(a)], 1.0);
    m.Add(r, c.z, -1.0);
  }
  return c;
}

RepairPaths CompactRepairPaths(int F, int S, const CompactRepairModel& c, const std::vector<double>& value) {
  RepairPaths paths(static_cast<std::size_t>(F), std::vector<std::vector<int>>(static_cast<std::size_t>(S)));
  if (value.empty()) return paths;
  const int A = static_cast<int>(c.arcs.size());
  for (int i = 0; i < F; ++i) {
    const std::vector<int>& fi = c.f[static_cast<std::size_t>(i)];
    std::vector<std::vector<int>> next(static_cast<std::size_t>(F + S));  // [node]: arcs with flow
    for (int a = 0; a < A; ++a) {
      const int col = fi[static_cast<std::size_t>(a)];
      if (col != 0 && value[static_cast<std::size_t>(col)] > 0.5)
        next[static_cast<std::size_t>(c.arcs[static_cast<std::size_t>(a)].first)].push_back(a);
    }
    for (int first : next[static_cast<std::size_t>(i)]) {
      std::vector<int> path;
      int a = first;
      for (int steps = 0; steps <= F; ++steps) {
        const int head = c.arcs[static_cast<std::size_t>(a)].second;
        path.push_back(c.arc_edge[static_cast<std::size_t>(a)]);
        path.push_back(head);  // the split edge of the node entered has that node's id
        if (head >= F) {
          std::sort(path.begin(), path.end());
          paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(head - F)] = path;
          break;
        }
        const std::vector<int>& on = next[static_cast<std::size_t>(head)];
        if (on.size() != 1) break;
        a = on[0];
      }
    }
  }
  return paths;
}

std::vector<double> RepairIlpSolution(int F, int S, const std::vector<tagEDGEVEK>& edges, const RepairPaths& paths) {
  const int E = static_cast<int>(edges.size());
  const long long efs = static_cast<long long>(E) * F * S;
  std::vector<double> value(static_cast<std::size_t>(efs + E + 2), 0.0);
  std::vector<int> degree(static_cast<std::size_t>(2 * F + 2 * S), 0);
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k)
      for (int g : paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]) {
        value[static_cast<std::size_t>(static_cast<long long>(E) * (S * i + k) + g + 1)] = 1.0;
        double& y = value[static_cast<std::size_t>(efs + g + 1)];
        if (y == 0.0) ++degree[static_cast<std::size_t>(edges[static_cast<std::size_t>(g)].end)];
        y = 1.0;
      }
  value.back() = *std::max_element(degree.begin(), degree.end());
  return value;
}

int RepairDegreeLowerBound(int F, int S, const std::vector<tagEDGEVEK>& edges) {
  if (S == 0) return 0;
  // Every functional TSV's S paths leave it over S distinct shift edges (they enter distinct
  // TSVs, which the disjoint rows allow one path each), so at least F·S shift edges are used.
  // A node v entered by d(v) shift edges (self edges lie on no path) takes at most min(z, d(v))
  // of them; z is at least the least value with sum over v of min(z, d(v)) >= F·S, and at
  // least 1 (a used split edge enters every out-node on a path).
  std::vector<long long> d(static_cast<std::size_t>(F + S), 0);
  for (const tagEDGEVEK& e : edges)
    if ((e.type == 2 || e.type == 3) && e.source - F - S != e.end) ++d[static_cast<std::size_t>(e.end)];
  const long long need = static_cast<long long>(F) * S;
  for (int z = 1; z <= F; ++z) {
    long long room = 0;
    for (long long dv : d) room += std::min<long long>(z, dv);
    if (room >= need) return z;
  }
  return 1;  // no z suffices: there is no solution, and 1 is a bound as good as any
}

namespace {

// The compact model's columns for paths ([i][k], split-graph edge ids in any order): f(i,a) of
// every shift edge on a path of i, w of every used one, z the largest number of used edges
// entering one node. Empty when a path is missing or holds an edge without a column.
std::vector<double> CompactSolution(int F, int S, const CompactRepairModel& c, const RepairPaths& paths,
                                    std::size_t edge_count) {
  std::vector<double> value(static_cast<std::size_t>(c.model.num_cols()) + 1, 0.0);
  std::vector<int> arc_of(edge_count, -1);
  for (std::size_t a = 0; a < c.arcs.size(); ++a) arc_of[static_cast<std::size_t>(c.arc_edge[a])] = static_cast<int>(a);
  std::vector<int> degree(static_cast<std::size_t>(F + S), 0);
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k) {
      const std::vector<int>& path = paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
      if (path.empty()) return {};
      for (int g : path) {
        if (g < F + S) continue;  // a split edge
        const int a = arc_of[static_cast<std::size_t>(g)];
        const int col = a < 0 ? 0 : c.f[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)];
        if (col == 0) return {};
        value[static_cast<std::size_t>(col)] = 1.0;
        double& w = value[static_cast<std::size_t>(c.w[static_cast<std::size_t>(a)])];
        if (w == 0.0) ++degree[static_cast<std::size_t>(c.arcs[static_cast<std::size_t>(a)].second)];
        w = 1.0;
      }
    }
  value[static_cast<std::size_t>(c.z)] = *std::max_element(degree.begin(), degree.end());
  return value;
}

// Heuristic paths as a start: every functional TSV routed in order, then rip-up and re-routing
// of functional TSVs in an order of its own (the run's random stream is left alone), keeping
// the paths of the lowest Degree.
RepairPaths HeuristicStart(int F, int S, const std::vector<tagEDGEVEK>& edges) {
  std::vector<tagEDGEVEK> marks = edges;
  RepairRouter router(F, S, marks, RepairRouteRule{S, 10});
  for (int i = 0; i < F; ++i) router.Route(i);
  RepairPaths best = router.paths();
  int best_degree = router.MaxDegree();
  unsigned state = 12345u;
  for (int idle = 0; idle < kStartIdleIterations; ++idle) {
    state = state * 1103515245u + 12345u;
    const int i = static_cast<int>((state >> 16) % static_cast<unsigned>(F));
    router.RipUp(i);
    router.Route(i);
    if (router.MaxDegree() < best_degree) {
      best_degree = router.MaxDegree();
      best = router.paths();
      idle = -1;
    }
  }
  return best;
}

}  // namespace

MipSolution SolveRepairIlp(int F, int S, const std::vector<tagEDGEVEK>& edges, int tm_lim,
                           const std::function<void(const MipProgress&)>& progress) {
  const auto begin = std::chrono::steady_clock::now();
  // Milliseconds left of the limit (tm_lim <= 0: none).
  const bool limited = tm_lim > 0;
  auto left = [&]() -> long long {
    return tm_lim - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
                        .count();
  };
  // What the progress reports say: the best bound and solution known.
  MipProgress known;
  known.bound = RepairDegreeLowerBound(F, S, edges);
  auto report = [&](const MipProgress& p) {
    if (!progress) return;
    MipProgress q = known;
    q.bound = std::max(q.bound, std::ceil(p.bound - 1e-6));
    if (p.has_incumbent && (!q.has_incumbent || p.incumbent < q.incumbent)) {
      q.has_incumbent = true;
      q.incumbent = p.incumbent;
    }
    progress(q);
  };

  // The model itself, built on first use: a graph whose compact model proves it infeasible
  // never pays for it.
  const CompactRepairModel compact = BuildCompactRepairModel(F, S, edges);
  std::optional<MipModel> built;
  auto model = [&]() -> const MipModel& {
    if (!built) built.emplace(BuildRepairIlpModel(F, S, edges));
    return *built;
  };
  // The best solution known, as the model's columns checked against every row (empty: none).
  std::vector<double> held;
  auto hold = [&](const std::vector<double>& compact_value) {
    std::vector<double> value = RepairIlpSolution(F, S, edges, CompactRepairPaths(F, S, compact, compact_value));
    if (!MipSatisfies(model(), value)) return;
    const double degree = MipObjective(model(), value);
    if (known.has_incumbent && degree > known.incumbent) return;
    held = std::move(value);
    known.has_incumbent = true;
    known.incumbent = degree;
  };
  // The held solution as the answer: optimal when it meets the proven bound.
  auto answer = [&](int mip_status) {
    MipSolution s;
    s.objective = known.incumbent;
    s.stopped_at_bound = known.incumbent <= known.bound;
    s.outcome = s.stopped_at_bound ? kMipOptimal : kMipFeasible;
    s.bound = s.stopped_at_bound ? s.objective : known.bound;
    s.mip_status = mip_status;
    s.value = std::move(held);
    return s;
  };
  // Between two stages, with the clock read once: the held solution when it meets the bound or
  // the limit is spent; no solution (with the GLPK codes of the last stage) when the limit is
  // spent and nothing is held. Otherwise nothing, and *remaining is what is left of the limit
  // (at least 1 ms; 0 without a limit), for the next stage.
  auto checkpoint = [&](const MipSolution& last, long long* remaining) -> std::optional<MipSolution> {
    *remaining = limited ? left() : 0;
    const bool spent = limited && *remaining <= 0;
    if (!held.empty() && (known.incumbent <= known.bound || spent)) return answer(last.mip_status);
    if (!spent) return std::nullopt;
    MipSolution none;
    none.outcome = kMipNoSolution;
    none.intopt_code = last.intopt_code;
    none.mip_status = last.mip_status;
    return none;
  };

  // Heuristic paths: the answer when they meet the bound, else the compact search's start.
  std::vector<double> start = CompactSolution(F, S, compact, HeuristicStart(F, S, edges), edges.size());
  if (!start.empty() && !MipSatisfies(compact.model, start)) start.clear();
  if (!start.empty()) hold(start);
  report(known);
  long long remaining = 0;
  if (std::optional<MipSolution> done = checkpoint(MipSolution(), &remaining)) return std::move(*done);

  // The compact model, with three quarters of what is left; it stops when its solution meets
  // the lower bound.
  MipControl first;
  first.ps_heur = true;  // finds the optimum where the heuristic's paths are one above it
  if (limited) first.tm_lim = static_cast<int>(remaining - remaining / 4);
  first.progress = report;
  first.start = start;
  first.has_stop_bound = true;
  first.stop_bound = known.bound;
  const MipSolution c = SolveMip(compact.model, first);
  if (c.outcome == kMipNoSolution && c.infeasible) return c;  // then the model has no solution either
  if (c.outcome == kMipOptimal || c.outcome == kMipFeasible) {
    known.bound = std::max(known.bound, std::ceil(c.bound - 1e-6));
    // Never above the start's Degree; the start itself has been through hold above.
    if (c.value != start) hold(c.value);
  }
  if (std::optional<MipSolution> done = checkpoint(c, &remaining)) return std::move(*done);
  // The model is built before the clock is read for its search: its build counts against the
  // limit (a graph with no paths held builds it only here).
  if (!built) {
    model();
    if (std::optional<MipSolution> done = checkpoint(c, &remaining)) return std::move(*done);
  }

  // The model itself, from the best paths known; it stops when its solution meets the bound.
  MipControl control = RepairIlpControl();
  control.tm_lim = limited ? static_cast<int>(remaining) : 0;
  control.progress = report;
  control.start = std::move(held);
  control.has_stop_bound = true;
  control.stop_bound = known.bound;
  MipSolution s = SolveMip(model(), control);
  if (s.outcome == kMipFeasible) s.bound = std::max(s.bound, known.bound);
  return s;
}

std::vector<int> DecodeRepairPath(int F, int S, const std::vector<tagEDGEVEK>& edges,
                                  const std::vector<double>& value, int i, int k) {
  const int E = static_cast<int>(edges.size());
  const int nodes = 2 * F + 2 * S;
  std::vector<std::vector<int>> out(static_cast<std::size_t>(nodes));
  for (int g = 0; g < E; ++g) {
    const std::size_t c = static_cast<std::size_t>(E * (S * i + k) + g + 1);
    if (c < value.size() && value[c] > 0.5) out[static_cast<std::size_t>(edges[static_cast<std::size_t>(g)].source)].push_back(g);
  }
  // Depth-first search over the chosen edges; only the start node can have two of them (a
  // cycle through i's own split edge), every other node passes at most one unit.
  const int start = F + S + i, target = 2 * F + S + k;
  std::vector<char> seen(static_cast<std::size_t>(nodes), 0);
  std::vector<int> path;  // edge ids from start to the current node
  std::vector<std::size_t> next;  // per depth: next out-edge to try
  int v = start;
  seen[static_cast<std::size_t>(v)] = 1;
  next.push_back(0);
  while (v != target) {
    std::vector<int>& choices = out[static_cast<std::size_t>(v)];
    std::size_t& n = next.back();
    if (n < choices.size()) {
      const int g = choices[n++];
      const int w = edges[static_cast<std::size_t>(g)].end;
      if (seen[static_cast<std::size_t>(w)]) continue;
      seen[static_cast<std::size_t>(w)] = 1;
      path.push_back(g);
      next.push_back(0);
      v = w;
    } else {
      next.pop_back();
      if (path.empty()) return {};
      v = edges[static_cast<std::size_t>(path.back())].source;
      path.pop_back();
    }
  }
  std::sort(path.begin(), path.end());
  return path;
}

RepairPaths DecodeRepairPaths(int F, int S, const std::vector<tagEDGEVEK>& edges, const std::vector<double>& value) {
  RepairPaths paths(static_cast<std::size_t>(F), std::vector<std::vector<int>>(static_cast<std::size_t>(S)));
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k)
      paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = DecodeRepairPath(F, S, edges, value, i, k);
  return paths;
}

std::string RepairIlpFlowText(int F, int S, const RepairPaths& paths) {
  std::string text = "\n\n\n";
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k)
      for (int g : paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)])
        text += FormatRecord("FtsvId:%d, SplitStsvId:%d, EdgeId:%d\n", i, 2 * F + S + k, g);
  return text;
}

struct RepairIlpWatch::State {
  State(const RepairGraphHeader& h, double after_seconds)
      : header(h),
        begin(std::chrono::steady_clock::now()),
        deadline(begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(after_seconds))) {}

  void Update(const MipProgress& p) {
    std::lock_guard<std::mutex> lock(mutex);
    last = p;
    if (thread.joinable() || no_thread) return;
    try {
      thread = std::thread(&State::Watch, this);
    } catch (...) {
      no_thread = true;  // the solve goes on without its progress line
    }
  }

  // The watch thread's body: nothing it throws may leave the thread (that would end the
  // process), so a line that cannot be made (no memory for its text) is left out.
  void Watch() {
    try {
      WatchAndPrint();
    } catch (...) {
    }
  }

  // Waits for the deadline or the end of the solve; prints the line, after releasing the lock,
  // when the solve did not end in time.
  void WatchAndPrint() {
    MipProgress p;
    double seconds = 0.0;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait_until(lock, deadline, [this] { return done; });
      if (done && finish < deadline) return;  // the solve ended in time
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      p = last;
    }
    const std::string best = p.has_incumbent ? FormatRecord("%d", static_cast<int>(p.incumbent)) : "none yet";
    fputs(RepairProgressLine("ILP", header, seconds,
                             FormatRecord("Degree at least %d, best so far %s", static_cast<int>(p.bound), best.c_str()))
              .c_str(),
          stdout);
    fflush(stdout);
  }

  RepairGraphHeader header;
  std::chrono::steady_clock::time_point begin, deadline, finish;
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  bool no_thread = false;  // the thread could not be started
  MipProgress last;
  std::thread thread;  // started by the first Update
};

RepairIlpWatch::RepairIlpWatch(const RepairGraphHeader& header, double after_seconds)
    : state_(new State(header, after_seconds)) {}

RepairIlpWatch::~RepairIlpWatch() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->done = true;
    state_->finish = std::chrono::steady_clock::now();
  }
  state_->wake.notify_all();
  if (state_->thread.joinable()) state_->thread.join();
}

std::function<void(const MipProgress&)> RepairIlpWatch::Progress() {
  State* state = state_.get();
  return [state](const MipProgress& p) { state->Update(p); };
}

int solve_ILP_e2(const RepairGraphHeader& h, const std::vector<tagEDGEVEK>& edges) {
  DropRepairDataRecord();
  const int F = h.ftsv_num, S = h.stsv_num, E = static_cast<int>(edges.size());
  MipSolution sol;
  if (S == 0) {
    // Nothing to repair: no path is asked for and no edge is used, so the optimum is z = 0,
    // without a model.
    sol.outcome = kMipOptimal;
  } else {
    if (!RepairIlpWithinLimits(F, S, E)) {
      const long long count = RepairIlpCoefficientCount(F, S, E), rows = RepairIlpRowCount(F, S, E),
                      columns = RepairIlpColumnCount(F, S, E);
      printf("ILP: the repair graph needs %lld coefficients, %lld rows and %lld columns, more than %lld, %lld or "
             "%lld; not solved\n",
             count, rows, columns, kMaxRepairIlpCoefficients, kMaxRepairIlpRows, kMaxRepairIlpColumns);
      return -1;
    }
    try {
      RepairIlpWatch watch(h, kRepairIlpReportAfterSeconds);
      sol = SolveRepairIlp(F, S, edges, kRepairIlpTimeLimitMs, watch.Progress());
    } catch (const std::bad_alloc&) {
      printf("ILP: failed to allocate the model of the repair graph; not solved\n");
      return -1;
    }
  }

  int degree = -1;
  if (sol.outcome == kMipOptimal || sol.outcome == kMipFeasible) {
    degree = static_cast<int>(sol.objective);
    if (sol.outcome == kMipFeasible)
      printf("ILP: search stopped before optimality was proven (GLPK status %s); Degree %d recorded\n",
             MipStatusName(sol.mip_status), degree);
  } else {
    printf("ILP: no integer solution of the repair graph (GLPK status %s, glp_intopt code %d)\n",
           MipStatusName(sol.mip_status), sol.intopt_code);
  }
  const std::string record = FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, EdgeNum:%d, Degree:%d, ",
                                          h.layer, h.group_id, F, S, h.edge_num, degree);
  HoldRepairDataRecord(kIlpDataFile, record);
  AppendRecord(kIlpFlowFile, RepairIlpFlowText(F, S, DecodeRepairPaths(F, S, edges, sol.value)));
  return degree;
}

int solve_ILP_e2() {
  DropRepairDataRecord();
  RepairGraphHeader h;
  if (ReadRepairGraph(kRepairGraphPlain, &h) != 0) return -1;
  // The solve needs the split graph's edges only.
  FreeRepairGraphMatrices();
  return solve_ILP_e2(h, edgeData);
}
