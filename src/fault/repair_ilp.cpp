#include "fault/repair_ilp.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "fault/records.h"
#include "fault/repair_graph.h"

namespace {

const char* const kIlpDataFile = "data/ILP_data.txt";
const char* const kIlpFlowFile = "data/ILP_Flow.txt";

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

std::vector<std::vector<std::vector<int>>> DecodeRepairPaths(int F, int S, const std::vector<tagEDGEVEK>& edges,
                                                             const std::vector<double>& value) {
  std::vector<std::vector<std::vector<int>>> paths(static_cast<std::size_t>(F),
                                                   std::vector<std::vector<int>>(static_cast<std::size_t>(S)));
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k)
      paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = DecodeRepairPath(F, S, edges, value, i, k);
  return paths;
}

std::string RepairIlpFlowText(int F, int S, const std::vector<std::vector<std::vector<int>>>& paths) {
  std::string text = "\n\n\n";
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k)
      for (int g : paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)])
        text += FormatRecord("FtsvId:%d, SplitStsvId:%d, EdgeId:%d\n", i, 2 * F + S + k, g);
  return text;
}

int solve_ILP_e2() {
  DropRepairDataRecord();
  RepairGraphHeader h;
  if (ReadRepairGraph(kRepairGraphPlain, &h) != 0) return -1;
  const int F = h.ftsv_num, S = h.stsv_num, E = EdgeNum;
  const long long count = RepairIlpCoefficientCount(F, S, E);
  if (count > kMaxRepairIlpCoefficients) {
    printf("ILP: the repair graph needs %lld coefficients, more than %lld; not solved\n", count,
           kMaxRepairIlpCoefficients);
    FreeRepairGraphMatrices();
    return -1;
  }

  MipSolution sol;
  try {
    sol = SolveMip(BuildRepairIlpModel(F, S, edgeData), RepairIlpControl());
  } catch (const std::bad_alloc&) {
    printf("ILP: failed to allocate the model of the repair graph; not solved\n");
    FreeRepairGraphMatrices();
    return -1;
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
                                          h.layer, h.group_id, F, S, OriEdgeNum, degree);
  HoldRepairDataRecord(kIlpDataFile, record);
  AppendRecord(kIlpFlowFile, RepairIlpFlowText(F, S, DecodeRepairPaths(F, S, edgeData, sol.value)));

  FreeRepairGraphMatrices();
  return degree;
}
