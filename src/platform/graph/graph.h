// Graph layer: directed graphs with node and edge payloads, arrays indexed by nodes and
// edges, a small list type and the network algorithms the floorplanner's flow and path code
// calls. The names follow the classic LEDA conventions (global, unqualified).
//
// Storage is our own: nodes, edges, every node's out-edges and in-edges are kept in insertion
// order, and all iteration below visits them in that order. The algorithms copy the graph into
// a LEMON digraph (node and arc ids = our insertion indexes), run there and copy the results
// back, so the result for a given build order is always the same.
//
// Handles (`node`, `edge`) stay valid until the graph is cleared or destroyed. An array
// (`node_array`, `edge_array`) is bound to one graph; it grows on demand for items created after
// it was bound and reads as freshly initialised after that graph's clear(). Misuse that the
// layer can detect (nil handle, a handle of another graph, an unbound array, negative
// capacities, negative Dijkstra costs, results that do not fit int) throws a std::logic_error
// or std::overflow_error with a one-line message.
//
// Do not put `using namespace std;` in a unit that includes this header: `list` would clash.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

class node_struct;
class edge_struct;
typedef node_struct* node;
typedef edge_struct* edge;
// The nil handle.
constexpr std::nullptr_t nil = nullptr;

template <class T> class node_array;
template <class T> class edge_array;

namespace fp_graph {
class graph;
struct access;
template <class T, class Item> class item_array;
}  // namespace fp_graph

// A node handle points to one of these; only the graph layer reads the fields.
class node_struct {
 public:
  node_struct(const node_struct&) = delete;
  node_struct& operator=(const node_struct&) = delete;
  node_struct(int id, const fp_graph::graph* owner) : id_(id), owner_(owner) {}

 private:
  friend struct fp_graph::access;
  friend class fp_graph::graph;
  int id_;
  const fp_graph::graph* owner_;
  edge first_out_ = nullptr;
  edge last_out_ = nullptr;
  edge first_in_ = nullptr;
  edge last_in_ = nullptr;
};

// An edge handle points to one of these; only the graph layer reads the fields.
class edge_struct {
 public:
  edge_struct(const edge_struct&) = delete;
  edge_struct& operator=(const edge_struct&) = delete;
  edge_struct(int id, const fp_graph::graph* owner, node v, node w)
      : id_(id), owner_(owner), source_(v), target_(w) {}

 private:
  friend struct fp_graph::access;
  friend class fp_graph::graph;
  int id_;
  const fp_graph::graph* owner_;
  node source_;
  node target_;
  edge next_out_ = nullptr;
  edge next_in_ = nullptr;
};

namespace fp_graph {

[[noreturn]] void fail(const char* message);

// Internal field access for the arrays, the iteration cursors and the algorithms.
struct access {
  static int id(node v) { return v->id_; }
  static int id(edge e) { return e->id_; }
  static const graph* owner(node v) { return v->owner_; }
  static const graph* owner(edge e) { return e->owner_; }
  static node source(edge e) { return e->source_; }
  static node target(edge e) { return e->target_; }
  static edge first_out(node v) { return v->first_out_; }
  static edge first_in(node v) { return v->first_in_; }
  static edge next_out(edge e) { return e->next_out_; }
  static edge next_in(edge e) { return e->next_in_; }
  static node node_at(const graph& G, int i);
  static edge edge_at(const graph& G, int i);
  static unsigned long generation(const graph& G);
};

// The structure shared by every GRAPH<N, E>: nodes, edges and adjacency in insertion order.
// The algorithms take it by reference, so they accept a graph of any payload types.
class graph {
 public:
  graph(const graph&) = delete;
  graph& operator=(const graph&) = delete;

  int number_of_nodes() const { return static_cast<int>(nodes_.size()); }
  int number_of_edges() const { return static_cast<int>(edges_.size()); }
  node source(edge e) const { return check(e, "source")->source_; }
  node target(edge e) const { return check(e, "target")->target_; }

 protected:
  graph() = default;
  ~graph() = default;

  node add_node() {
    nodes_.emplace_back(static_cast<int>(nodes_.size()), this);
    return &nodes_.back();
  }
  edge add_edge(node v, node w) {
    check(v, "new_edge");
    check(w, "new_edge");
    edges_.emplace_back(static_cast<int>(edges_.size()), this, v, w);
    edge e = &edges_.back();
    if (v->last_out_) v->last_out_->next_out_ = e; else v->first_out_ = e;
    v->last_out_ = e;
    if (w->last_in_) w->last_in_->next_in_ = e; else w->first_in_ = e;
    w->last_in_ = e;
    return e;
  }
  void clear_structure() {
    edges_.clear();
    nodes_.clear();
    ++generation_;
  }
  node check(node v, const char* what) const {
    if (!v) fail_nil(what);
    if (v->owner_ != this) fail_foreign(what);
    return v;
  }
  edge check(edge e, const char* what) const {
    if (!e) fail_nil(what);
    if (e->owner_ != this) fail_foreign(what);
    return e;
  }

 private:
  friend struct access;
  [[noreturn]] static void fail_nil(const char* what);
  [[noreturn]] static void fail_foreign(const char* what);

  std::deque<node_struct> nodes_;  // deque: handles stay valid while the graph grows
  std::deque<edge_struct> edges_;
  unsigned long generation_ = 0;   // counts clear() calls, so bound arrays notice them
};

inline node access::node_at(const graph& G, int i) {
  return const_cast<node>(&G.nodes_[static_cast<std::size_t>(i)]);
}
inline edge access::edge_at(const graph& G, int i) {
  return const_cast<edge>(&G.edges_[static_cast<std::size_t>(i)]);
}
inline unsigned long access::generation(const graph& G) { return G.generation_; }

// Number of nodes (Item = node) or of edges of G, and the item of insertion index i.
template <class Item>
int item_count(const graph& G) {
  if constexpr (std::is_same<Item, node>::value) return G.number_of_nodes();
  else return G.number_of_edges();
}
template <class Item>
Item item_at(const graph& G, int i) {
  if constexpr (std::is_same<Item, node>::value) return access::node_at(G, i);
  else return access::edge_at(G, i);
}

// A T for every node (Item = node) or every edge of one graph, indexed by the item's insertion
// index (default T(), or the given default).
template <class T, class Item>
class item_array {
 public:
  item_array() = default;
  explicit item_array(const graph& G) { init(G); }
  item_array(const graph& G, const T& x) { init(G, x); }
  void init(const graph& G) { init(G, T()); }
  void init(const graph& G, const T& x) {
    g_ = &G;
    gen_ = access::generation(G);
    def_ = x;
    const int n = item_count<Item>(G);
    data_.assign(n > 0 ? static_cast<std::size_t>(n) : std::size_t(0), x);
  }
  bool is_bound_to(const graph& G) const { return g_ == &G; }

  T& operator[](Item it) {
    std::size_t i = index(it);
    if (gen_ != access::generation(*g_)) {  // the graph was cleared: start afresh
      data_.clear();
      gen_ = access::generation(*g_);
    }
    if (i >= data_.size()) data_.resize(i + 1, def_);
    return data_[i];
  }
  const T& operator[](Item it) const {
    std::size_t i = index(it);
    if (gen_ != access::generation(*g_) || i >= data_.size()) return def_;
    return data_[i];
  }

 private:
  std::size_t index(Item it) const {
    if (!g_) fail("graph array: used before it was bound to a graph (init)");
    if (!it) fail("graph array: indexed with nil");
    if (access::owner(it) != g_) fail("graph array: indexed with an item of another graph");
    return static_cast<std::size_t>(access::id(it));
  }

  const graph* g_ = nullptr;
  unsigned long gen_ = 0;
  T def_{};
  std::deque<T> data_;  // deque: also serves T = bool with real references
};

// Cursors behind the forall_* macros. Each fetches the next item before the loop body runs.
// All nodes (Item = node) or all edges of a graph.
template <class Item>
class item_cursor {
 public:
  explicit item_cursor(const graph& G) : g_(&G) {}
  bool next(Item& it) {
    if (i_ < item_count<Item>(*g_)) { it = item_at<Item>(*g_, i_++); return true; }
    it = nullptr;
    return false;
  }
 private:
  const graph* g_;
  int i_ = 0;
};

// The out-edges (Out) or the in-edges of one node.
template <bool Out>
class chain_cursor {
 public:
  explicit chain_cursor(node v) {
    if (!v) fail(Out ? "forall_out_edges: nil node" : "forall_in_edges: nil node");
    cur_ = Out ? access::first_out(v) : access::first_in(v);
  }
  bool next(edge& e) {
    e = cur_;
    if (!cur_) return false;
    cur_ = Out ? access::next_out(cur_) : access::next_in(cur_);
    return true;
  }
 private:
  edge cur_;
};

}  // namespace fp_graph

// Iteration in insertion order. v / e must be declared beforehand; they are nil afterwards.
#define forall_nodes(v, G) for (::fp_graph::item_cursor<node> fp_cursor_((G)); fp_cursor_.next(v);)
#define forall_edges(e, G) for (::fp_graph::item_cursor<edge> fp_cursor_((G)); fp_cursor_.next(e);)
#define forall_out_edges(e, v) for (::fp_graph::chain_cursor<true> fp_cursor_((v)); fp_cursor_.next(e);)
#define forall_in_edges(e, v) for (::fp_graph::chain_cursor<false> fp_cursor_((v)); fp_cursor_.next(e);)

// The two ends of an edge (also available as G.source(e), G.target(e)).
inline node source(edge e) {
  if (!e) fp_graph::fail("source: nil edge");
  return fp_graph::access::source(e);
}
inline node target(edge e) {
  if (!e) fp_graph::fail("target: nil edge");
  return fp_graph::access::target(e);
}

// A directed graph whose nodes carry an N and whose edges carry an E, stored by copy.
template <class N, class E>
class GRAPH : public fp_graph::graph {
 public:
  GRAPH() = default;

  node new_node(const N& x = N()) {
    node_inf_.push_back(x);
    try {
      return add_node();
    } catch (...) {
      node_inf_.pop_back();
      throw;
    }
  }
  edge new_edge(node v, node w, const E& x = E()) {
    check(v, "new_edge");
    check(w, "new_edge");
    edge_inf_.push_back(x);
    try {
      return add_edge(v, w);
    } catch (...) {
      edge_inf_.pop_back();
      throw;
    }
  }

  const N& inf(node v) const { return node_inf_[id(v, "inf")]; }
  const E& inf(edge e) const { return edge_inf_[id(e, "inf")]; }
  N& operator[](node v) { return node_inf_[id(v, "GRAPH[node]")]; }
  const N& operator[](node v) const { return node_inf_[id(v, "GRAPH[node]")]; }
  E& operator[](edge e) { return edge_inf_[id(e, "GRAPH[edge]")]; }
  const E& operator[](edge e) const { return edge_inf_[id(e, "GRAPH[edge]")]; }

  // Removes every node and edge; their handles become invalid.
  void clear() {
    clear_structure();
    edge_inf_.clear();
    node_inf_.clear();
  }

 private:
  std::size_t id(node v, const char* what) const {
    return static_cast<std::size_t>(fp_graph::access::id(check(v, what)));
  }
  std::size_t id(edge e, const char* what) const {
    return static_cast<std::size_t>(fp_graph::access::id(check(e, what)));
  }

  std::deque<N> node_inf_;
  std::deque<E> edge_inf_;
};

// A T for every node of one graph (default T(), or the given default).
template <class T>
class node_array : public fp_graph::item_array<T, node> {
 public:
  using fp_graph::item_array<T, node>::item_array;
};

// A T for every edge of one graph (default T(), or the given default).
template <class T>
class edge_array : public fp_graph::item_array<T, edge> {
 public:
  using fp_graph::item_array<T, edge>::item_array;
};

// Handle of one list element; it follows its element when the list is sorted.
typedef const void* list_item;

// A sequence of values with stable sorting by a three-way compare function.
template <class T>
class list {
 public:
  list() = default;
  list(const list& other) { for (const T* p : other.order_) append(*p); }
  list& operator=(const list& other) {
    if (this != &other) {
      list copy(other);
      store_.swap(copy.store_);
      order_.swap(copy.order_);
    }
    return *this;
  }

  list_item append(const T& x) {
    store_.push_back(x);
    try {
      order_.push_back(&store_.back());
    } catch (...) {
      store_.pop_back();
      throw;
    }
    return order_.back();
  }
  int size() const { return static_cast<int>(order_.size()); }
  bool empty() const { return order_.empty(); }
  void clear() {
    order_.clear();
    store_.clear();
  }

  // The item at position i (0-based); positions follow the current order.
  list_item get_item(int i) const {
    if (i < 0 || i >= size()) throw std::out_of_range("list::get_item: position out of range");
    return order_[static_cast<std::size_t>(i)];
  }
  const T& contents(list_item it) const {
    if (!it) throw std::invalid_argument("list::contents: nil item");
    return *static_cast<const T*>(it);
  }

  // Stable sort: a goes before b when cmp(a, b) < 0.
  template <class Cmp>
  void sort(Cmp cmp) {
    using R = std::decay_t<decltype(cmp(std::declval<const T&>(), std::declval<const T&>()))>;
    static_assert(!std::is_same<R, bool>::value,
                  "list::sort takes a three-way compare (negative, 0, positive), not a bool predicate");
    std::stable_sort(order_.begin(), order_.end(),
                     [&cmp](const T* a, const T* b) { return cmp(*a, *b) < 0; });
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    explicit const_iterator(typename std::vector<const T*>::const_iterator it) : it_(it) {}
    const T& operator*() const { return **it_; }
    const T* operator->() const { return *it_; }
    const_iterator& operator++() { ++it_; return *this; }
    const_iterator operator++(int) { const_iterator old = *this; ++it_; return old; }
    bool operator==(const const_iterator& o) const { return it_ == o.it_; }
    bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
   private:
    typename std::vector<const T*>::const_iterator it_;
  };
  const_iterator begin() const { return const_iterator(order_.begin()); }
  const_iterator end() const { return const_iterator(order_.end()); }

 private:
  std::deque<T> store_;          // the elements; addresses are the items
  std::vector<const T*> order_;  // the list order
};

// ---- Algorithms -------------------------------------------------------------------------
// Every output array is (re)bound to G when it is bound to another graph or to none; every
// node / edge of G gets its value written (BFS: see there).

// Maximum s-t flow of least total cost. Returns the flow value and writes the flow of every
// edge. Capacities must be >= 0. Costs may be any integers whose magnitude is at most
// MIN_COST_FLOW_COST_LIMIT(number of nodes); a larger one throws std::overflow_error. s == t, or
// a nil s or t, gives value 0 and zero flow.
int MIN_COST_MAX_FLOW(const fp_graph::graph& G, node s, node t, const edge_array<int>& cap,
                      const edge_array<int>& cost, edge_array<int>& flow);
int MIN_COST_MAX_FLOW(const fp_graph::graph& G, node s, node t, const edge_array<int>& cap,
                      const edge_array<long long>& cost, edge_array<int>& flow);
// The largest edge cost magnitude that MIN_COST_MAX_FLOW accepts on a graph of node_count
// nodes: (2^63-1)/4 / (node_count+1), so that path sums stay well inside 62 bits.
long long MIN_COST_FLOW_COST_LIMIT(int node_count);

// Maximum s-t flow: returns its value and writes the flow of every edge (same conventions).
int MAX_FLOW(const fp_graph::graph& G, node s, node t, const edge_array<int>& cap,
             edge_array<int>& flow);

// Shortest paths from s with costs >= 0. dist[v] is the distance and pred[v] the last edge of a
// shortest path for every node reached; s and the nodes not reached get dist 0 and pred nil.
void DIJKSTRA(const fp_graph::graph& G, node s, const edge_array<int>& cost,
              node_array<int>& dist, node_array<edge>& pred);
void DIJKSTRA(const fp_graph::graph& G, node s, const edge_array<double>& cost,
              node_array<double>& dist, node_array<edge>& pred);

// Shortest paths from s in an acyclic graph (any costs), same conventions as DIJKSTRA.
// Returns false, with every dist 0 and every pred nil, when G has a cycle.
bool ACYCLIC_SHORTEST_PATH(const fp_graph::graph& G, node s, const edge_array<int>& cost,
                           node_array<int>& dist, node_array<edge>& pred);
bool ACYCLIC_SHORTEST_PATH(const fp_graph::graph& G, node s, const edge_array<double>& cost,
                           node_array<double>& dist, node_array<edge>& pred);

// Breadth-first search from s: every node reached gets its edge count from s; the other
// nodes keep their value (an unbound dist is first bound with -1 everywhere).
void BFS(const fp_graph::graph& G, node s, node_array<int>& dist);

// Minimum spanning tree (a forest on a disconnected graph) with every edge taken as
// undirected (Kruskal; equal costs in edge insertion order). The tree edges by rising cost.
list<edge> MIN_SPANNING_TREE(const fp_graph::graph& G, const edge_array<int>& cost);

// Strongly connected components: returns their number k and gives every node its component
// 0 .. k-1, numbered in the order in which the components first appear among the nodes.
int STRONG_COMPONENTS(const fp_graph::graph& G, node_array<int>& compnum);

// Topological numbering 1 .. n with ord[source] < ord[target] for every edge. Returns false
// for a graph with a cycle, and then every number is 0.
bool TOPSORT(const fp_graph::graph& G, node_array<int>& ord);
