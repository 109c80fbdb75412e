// Files of a whole run, read independently of the program: the bookshelf inputs (blocks by id,
// pads as fractions of the chip, nets as pin names) and the block boxes of "cell.dat".
#ifndef FP_TESTS_COMMON_RUN_FILES_H
#define FP_TESTS_COMMON_RUN_FILES_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/fp_test_util.h"

namespace fptest {

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) v.push_back(line);
  return v;
}

// ---- Input files, read independently of the program ----

struct Block {
  std::string name;
  int w = 0, h = 0;
};

// Blocks by id: the reader numbers them from the last line of the file (id n) to the first (1).
inline std::vector<Block> ReadBlocks(const std::string& path, std::map<std::string, bool>* terminals) {
  std::vector<Block> file;
  std::regex shape(R"(^(\S+)\s+hardrectilinear\s+4\s+\((-?\d+),\s*(-?\d+)\)\s+\((-?\d+),\s*(-?\d+)\)\s+)"
                   R"(\((-?\d+),\s*(-?\d+)\)\s+\((-?\d+),\s*(-?\d+)\))");
  for (const std::string& raw : Lines(ReadFile(path))) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    if (std::regex_search(line, m, shape)) {
      Block b;
      b.name = m[1];
      b.w = std::abs(std::stoi(m[6]) - std::stoi(m[2]));
      b.h = std::abs(std::stoi(m[7]) - std::stoi(m[3]));
      file.push_back(b);
    } else {
      std::istringstream in(line);
      std::string name, kw;
      if (in >> name >> kw && kw == "terminal") (*terminals)[name] = true;
    }
  }
  std::vector<Block> by_id(file.size() + 1);
  for (size_t k = 0; k < file.size(); ++k) by_id[file.size() - k] = file[k];
  return by_id;
}

// Pads as fractions of the chip: position over the largest terminal x and y of the ".pl" file.
inline std::map<std::string, std::pair<double, double>> ReadPads(const std::string& path,
                                                          const std::map<std::string, bool>& terminals) {
  std::map<std::string, std::pair<double, double>> pos;
  int mx = 0, my = 0;
  for (const std::string& line : Lines(ReadFile(path))) {
    std::istringstream in(line);
    std::string name;
    int x, y;
    if (in >> name >> x >> y && terminals.count(name)) {
      pos[name] = {x, y};
      mx = std::max(mx, x);
      my = std::max(my, y);
    }
  }
  for (auto& p : pos) p.second = {mx ? p.second.first / mx : 0.0, my ? p.second.second / my : 0.0};
  return pos;
}

inline std::vector<std::vector<std::string>> ReadNets(const std::string& path) {
  std::vector<std::vector<std::string>> nets;
  for (const std::string& line : Lines(ReadFile(path))) {
    std::istringstream in(line);
    std::string first;
    if (!(in >> first) || first[0] == '#' || first == "UCLA" || first == "NumNets" || first == "NumPins") continue;
    if (first == "NetDegree") {
      nets.emplace_back();
    } else if (!nets.empty()) {
      nets.back().push_back(first);
    }
  }
  return nets;
}

// ---- Output files ----

struct Box {
  double x1, y1, x2, y2;
  int tier;
};

// "cell.dat": per block two empty lines, then the closed rectangle of five corners at height
// 500 per tier.
inline std::vector<Box> ReadCells(const std::string& path, std::string* error) {
  std::vector<Box> boxes;
  const std::string text = ReadFile(path);
  std::istringstream in(text);
  std::string l0, l1, line;
  while (std::getline(in, l0)) {
    if (!std::getline(in, l1) || !l0.empty() || !l1.empty()) {
      *error = "cell.dat: a rectangle does not start with two empty lines";
      return boxes;
    }
    double p[5][3];
    for (int k = 0; k < 5; ++k) {
      if (!std::getline(in, line) || sscanf(line.c_str(), "%lf %lf %lf", &p[k][0], &p[k][1], &p[k][2]) != 3) {
        *error = "cell.dat: a rectangle has fewer than five corners";
        return boxes;
      }
    }
    const bool closed = p[1][0] == p[0][0] && p[2][1] == p[1][1] && p[3][0] == p[2][0] && p[3][1] == p[0][1] &&
                        p[4][0] == p[0][0] && p[4][1] == p[0][1];
    bool flat = true;
    for (int k = 1; k < 5; ++k) flat = flat && p[k][2] == p[0][2];
    if (!closed || !flat || std::fmod(p[0][2], 500.0) != 0.0) {
      *error = "cell.dat: rectangle " + std::to_string(boxes.size() + 1) + " is not a closed box of one tier";
      return boxes;
    }
    boxes.push_back(Box{p[0][0], p[0][1], p[2][0], p[2][1], static_cast<int>(p[0][2] / 500)});
  }
  return boxes;
}

}  // namespace fptest

#endif
