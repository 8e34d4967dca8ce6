// Measures what the speaker rendered: bursts of sound between silences, and
// inside each burst the notes told apart by their period. Works on any 16-bit
// mono recording, so the same code checks the offline renderer and a file the
// audio device wrote.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tone {

struct Note {
  int64_t start = 0;  // samples
  int64_t end = 0;
  double hz = 0;
};

struct Burst {
  int64_t start = 0;
  int64_t end = 0;  // one past the last sounding sample
  std::vector<Note> notes;
  double Seconds(int rate) const { return double(end - start) / rate; }
};

// 16-bit native-order samples of a raw file; empty when unreadable.
inline std::vector<int16_t> ReadRaw(const std::string& path) {
  std::vector<int16_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  int16_t buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, sizeof buf[0], 4096, f)) > 0) out.insert(out.end(), buf, buf + got);
  std::fclose(f);
  return out;
}

namespace detail {

inline void SplitNotes(const int16_t* s, Burst& b, int rate, int threshold) {
  std::vector<int64_t> edge;  // rising edges: low to high
  std::vector<int64_t> flip;  // every change of sign
  for (int64_t i = b.start + 1; i < b.end; ++i) {
    const bool rise = s[i - 1] < -threshold && s[i] > threshold;
    if (rise) edge.push_back(i);
    if (rise || (s[i - 1] > threshold && s[i] < -threshold)) flip.push_back(i);
  }
  // A note ends where a period leaves its note's mean by more than the
  // sample quantisation (about one sample) can explain. The period spanning a
  // change of note is a mixture: alone between two notes it is dropped.
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // periods [first, second)
  if (edge.size() >= 2) {
    std::size_t from = 0;
    double sum = 0;
    for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
      const double p = double(edge[i + 1] - edge[i]);
      const std::size_t count = i - from;
      if (count > 0 && std::fabs(p - sum / count) > 1.5) {
        runs.emplace_back(from, i);
        from = i;
        sum = 0;
      }
      sum += p;
    }
    runs.emplace_back(from, edge.size() - 1);
  }
  std::vector<std::pair<std::size_t, std::size_t>> kept;
  for (auto r : runs)
    if (r.second - r.first >= 2 || runs.size() == 1) kept.push_back(r);
  if (kept.size() <= 1) {
    // One note: its pitch from every half period, so that even a note of
    // under two periods is measured.
    if (flip.size() < 2) return;
    Note n;
    n.start = b.start;
    n.end = b.end;
    n.hz = rate * double(flip.size() - 1) / (2.0 * double(flip.back() - flip.front()));
    b.notes.push_back(n);
    return;
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    Note n;
    n.hz = rate * double(kept[k].second - kept[k].first) / double(edge[kept[k].second] - edge[kept[k].first]);
    // Note edges: the burst's ends, and between notes the middle of the join.
    n.start = k == 0 ? b.start : (edge[kept[k - 1].second] + edge[kept[k].first]) / 2;
    n.end = k + 1 == kept.size() ? b.end : (edge[kept[k].second] + edge[kept[k + 1].first]) / 2;
    b.notes.push_back(n);
  }
}

}  // namespace detail

// Bursts: runs of samples louder than `threshold`.
inline std::vector<Burst> FindBursts(const std::vector<int16_t>& s, int rate, int threshold = 1000) {
  std::vector<Burst> out;
  const auto n = static_cast<int64_t>(s.size());
  for (int64_t i = 0; i < n;) {
    if (std::abs(s[i]) <= threshold) {
      ++i;
      continue;
    }
    Burst b;
    b.start = i;
    while (i < n && std::abs(s[i]) > threshold) ++i;
    b.end = i;
    detail::SplitNotes(s.data(), b, rate, threshold);
    out.push_back(b);
  }
  return out;
}

inline bool AllSilent(const std::vector<int16_t>& s, int threshold = 0) {
  for (int16_t v : s)
    if (std::abs(v) > threshold) return false;
  return true;
}

}  // namespace tone
