// The players a match is played between, named on the command line:
//   1 .. 9      an exact level: the game's own search, one thread
//   fsf         Fairy-Stockfish over UCI at the match's time a move
//   fsf:MS      ... at MS milliseconds a move
//   fsf:dN      ... searching to depth N
//   master      the master search, one thread, at the match's time a move
//   master:MS   ... at MS milliseconds a move
//   master:dN   ... searching to depth N
#pragma once

#include <memory>
#include <string>

#include "player.h"

enum class PlayerKind { kExact, kFairyStockfish, kMaster };

struct PlayerEntry {
  PlayerKind kind = PlayerKind::kExact;
  int level = 0;       // an exact level
  int movetimeMs = 0;  // Fairy-Stockfish, the master: 0 for the match's time a move
  int depth = 0;       // Fairy-Stockfish, the master: a fixed depth instead of a time
};

// What every player of a match shares.
struct PlayerSettings {
  bool zorper = false;
  int rows = 5;
  int movetimeMs = 1000;
  std::string fsfPath = "/usr/games/fairy-stockfish";
  int fsfHashMb = 64;
};

// A player named by a entry, at no level of the game's: what the engines'
// players have in common.
class EntryPlayer : public Player {
 public:
  EntryPlayer(const PlayerEntry& entry, const PlayerSettings& settings)
      : entry_(entry), settings_(settings) {}
  std::string Name() const override;
  int RecordLevel() const override { return 0; }

 protected:
  // The time a move, in milliseconds: the entry's, or the match's.
  int MovetimeMs() const { return entry_.movetimeMs > 0 ? entry_.movetimeMs : settings_.movetimeMs; }
  PlayerEntry entry_;
  PlayerSettings settings_;
};

// False, with why, when `text` names no player.
bool ParsePlayerEntry(const std::string& text, PlayerEntry& entry, std::string& why);
// False, with why, when the player cannot play these games (Fairy-Stockfish
// cannot play ZORPER, or is not found at its path).
bool PlayerCanPlay(const PlayerEntry& entry, const PlayerSettings& settings, std::string& why);
std::string PlayerName(const PlayerEntry& entry, const PlayerSettings& settings);
std::unique_ptr<Player> MakePlayer(const PlayerEntry& entry, const PlayerSettings& settings);
