/*
 * Turns a player's text from the command line into a PlayerEntry, checks that it can play, names
 * it and builds it. An entry holds only the choices made in the text; a zero time or depth means
 * none was given, and PlayerName and EntryPlayer then fall back on the shared PlayerSettings.
 */
#include "players.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <tuple>

#include "exact_player.h"
#include "fsf_player.h"
#include "master_player.h"

namespace {

// A whole number of at most six digits within [low, high].
bool SmallNumber(const std::string& text, int low, int high, int& out) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // `out` is written only on success, so a failed try leaves the entry's default.
  if (v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

bool ParsePlayerEntry(const std::string& text, PlayerEntry& entry, std::string& why) {
  entry = PlayerEntry{};
  if (SmallNumber(text, 1, 9, entry.level)) {
    entry.kind = PlayerKind::kExact;
    return true;
  }
  for (const auto& [name, kind, most] :
       {std::tuple<std::string, PlayerKind, int>{"fsf", PlayerKind::kFairyStockfish, 99},
        {"master", PlayerKind::kMaster, 64}}) {
    // The colon is part of the comparison, so "fsfx" is not taken for "fsf".
    if (text != name && text.compare(0, name.size() + 1, name + ":") != 0) continue;
    entry.kind = kind;
    if (text == name) return true;
    const std::string arg = text.substr(name.size() + 1);
    // "master:d12" leaves "d12", which gives depth 12; without the d the number is a time.
    if (!arg.empty() && arg[0] == 'd' && SmallNumber(arg.substr(1), 1, most, entry.depth)) return true;
    if (SmallNumber(arg, 1, 3600000, entry.movetimeMs)) return true;
    why = "\"" + text + "\": " + name + ":MS takes milliseconds (1 to 3600000), " + name +
          ":dN a depth (1 to " + std::to_string(most) + ")";
    return false;
  }
  why = "\"" + text + "\" is no player: a level 1 to 9, or fsf, fsf:MS, fsf:dN, master, master:MS, master:dN";
  return false;
}

bool PlayerCanPlay(const PlayerEntry& entry, const PlayerSettings& settings, std::string& why) {
  if (entry.kind != PlayerKind::kFairyStockfish) return true;
  if (settings.zorper) {
    why = "Fairy-Stockfish cannot play zorper (the wizard's freezing, the joker's and mother's moves)";
    return false;
  }
  // access sets errno when it fails, which supplies the reason in the message.
  if (access(settings.fsfPath.c_str(), X_OK) != 0) {
    why = "cannot run Fairy-Stockfish at \"" + settings.fsfPath + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string PlayerName(const PlayerEntry& entry, const PlayerSettings& settings) {
  if (entry.kind == PlayerKind::kExact) return "level " + std::to_string(entry.level);
  const std::string name = entry.kind == PlayerKind::kMaster ? "master" : "fsf";
  // A depth takes precedence over a time, as in "fsf depth 12".
  if (entry.depth > 0) return name + " depth " + std::to_string(entry.depth);
  return name + " " + std::to_string(entry.movetimeMs > 0 ? entry.movetimeMs : settings.movetimeMs) + " ms";
}

std::string EntryPlayer::Name() const { return PlayerName(entry_, settings_); }

std::unique_ptr<Player> MakePlayer(const PlayerEntry& entry, const PlayerSettings& settings) {
  switch (entry.kind) {
    case PlayerKind::kExact:
      return std::make_unique<ExactPlayer>(entry.level);
    case PlayerKind::kFairyStockfish:
      return std::make_unique<FairyStockfishPlayer>(entry, settings);
    case PlayerKind::kMaster:
      return std::make_unique<MasterPlayer>(entry, settings);
  }
  // Every kind returns above; a new one needs its own case, or its player would be null.
  return nullptr;
}
